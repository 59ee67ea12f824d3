#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "results/FloatText.h"
#include "results/RecordFields.h"

// Records turned into "field -> value text" maps, so a whole parse can be
// compared at once and every field that was not meant to change is checked.
using FieldMap = std::map<std::string, std::string>;
using Fields = std::vector<std::pair<std::string, std::string>>;

template <class Record>
FieldMap fieldMap(const Record& record) {
  FieldMap map;
  forEachField(record, [&](const char* name, const auto& value) {
    using T = std::decay_t<decltype(value)>;
    if constexpr (std::is_same_v<T, QString>) {
      map[name] = value.toStdString();
    } else if constexpr (std::is_same_v<T, float>) {
      map[name] = floatText(value).toStdString();
    } else {
      map[name] = std::to_string(value);
    }
  });
  return map;
}

// Person and result fields in one map; no field name is shared between a
// person and a result record.
template <class Result>
FieldMap fieldMap(const TPerson& person, const Result& result) {
  FieldMap map = fieldMap(person);
  map.merge(fieldMap(result));
  return map;
}

// `base` with `changes` written over it.
inline FieldMap withFields(FieldMap base, const Fields& changes) {
  for (const auto& [name, value] : changes) base[name] = value;
  return base;
}
