#pragma once

#include <QString>
#include <cstdint>
#include <span>
#include <variant>

// How a field is held, and so how it is stored: text, a whole number or a
// decimal score.
enum class FieldKind { Text, Integer, Float };

// One field of a record: its name in the result files and tables, the member
// that holds it, its place among its table's columns (counted from 0),
// whether a report page reads it back from the table (the person number of
// the screening program and the speech test's separate parts it does not),
// and its caption: the column title the windows and the spreadsheets show,
// where it is not the name itself.
template <class Record>
struct RecordField {
  using Member = std::variant<QString Record::*, std::int32_t Record::*, float Record::*>;

  const char* name;
  Member member;
  int column;
  bool reported = true;
  const char8_t* caption = nullptr;

  constexpr FieldKind kind() const { return static_cast<FieldKind>(member.index()); }
  QString title() const {
    return caption != nullptr ? QString::fromUtf8(reinterpret_cast<const char*>(caption)) : QString::fromLatin1(name);
  }
};
