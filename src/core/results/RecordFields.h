#pragma once

#include "results/Records.h"

// The fields of a record by name, in the record's order, for code that
// writes records out field by field. `visit(name, value)` is called once per
// field with a const QString&, std::int32_t or float.
template <class Record, class Visit>
void forEachField(const Record& r, Visit&& visit) {
  for (const RecordField<Record>& f : recordFields<Record>())
    std::visit([&](auto member) { visit(f.name, r.*member); }, f.member);
}

// The same with each field writable.
template <class Record, class Visit>
void forEachField(Record& r, Visit&& visit) {
  for (const RecordField<Record>& f : recordFields<Record>())
    std::visit([&](auto member) { visit(f.name, r.*member); }, f.member);
}
