#pragma once

#include <QString>
#include <cstdint>
#include <span>
#include <variant>

// How a field is held, and so how it is stored: text, a whole number or a
// decimal score.
enum class FieldKind { Text, Integer, Float };

// One field of a record: its name in the result files and tables, the member
// that holds it, its place among its table's columns (counted from 0), and
// whether a report page reads it back from the table (the person number of
// the screening program and the speech test's separate parts it does not).
template <class Record>
struct RecordField {
  using Member = std::variant<QString Record::*, std::int32_t Record::*, float Record::*>;

  const char* name;
  Member member;
  int column;
  bool reported = true;

  constexpr FieldKind kind() const { return static_cast<FieldKind>(member.index()); }
};
