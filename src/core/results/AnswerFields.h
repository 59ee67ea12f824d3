#pragma once

#include <QString>
#include <array>
#include <cstddef>
#include <span>
#include <variant>

#include "results/Records.h"

// The survey answers of a result: the fields "Pyt1" to "PytN" of its field
// table, in the order of the lines and of the questions on the report page.
// They are read, judged and shown from here, so that the table's lines are
// the one list of them.
namespace survey {

// Whether `name` is "Pyt" followed by a number.
constexpr bool isAnswerName(const char* name) {
  if (name[0] != 'P' || name[1] != 'y' || name[2] != 't' || name[3] == '\0') return false;
  for (const char* c = name + 3; *c != '\0'; ++c)
    if (*c < '0' || *c > '9') return false;
  return true;
}

// The number of answer field `name`: "Pyt7" -> 7.
constexpr int answerNumber(const char* name) {
  int n = 0;
  for (const char* c = name + 3; *c != '\0'; ++c) n = n * 10 + (*c - '0');
  return n;
}

// The answer fields of `Record`, in the field table's order; found when
// compiling, so the line parsers and the judge pay nothing for it.
template <class Record>
constexpr std::span<const RecordField<Record>> findFields() {
  const std::span<const RecordField<Record>> all = recordFields<Record>();
  std::size_t first = 0;
  while (first < all.size() && !isAnswerName(all[first].name)) ++first;
  std::size_t end = first;
  while (end < all.size() && isAnswerName(all[end].name)) ++end;
  return all.subspan(first, end - first);
}

template <class Record>
inline constexpr std::span<const RecordField<Record>> kFields = findFields<Record>();

template <class Record>
constexpr std::span<const RecordField<Record>> fields() {
  return kFields<Record>;
}

template <class Record>
inline constexpr std::size_t kCount = kFields<Record>.size();

// The table holds its answers as the survey asks them: "Pyt1" to "PytN" one
// after the other, texts in consecutive columns, and no other "Pyt" field.
template <class Record>
constexpr bool wellFormed() {
  const auto list = fields<Record>();
  if (list.empty()) return false;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (answerNumber(list[i].name) != static_cast<int>(i) + 1) return false;
    if (list[i].kind() != FieldKind::Text || list[i].column != list[0].column + static_cast<int>(i)) return false;
  }
  std::size_t answersSeen = 0;
  for (const RecordField<Record>& f : recordFields<Record>()) answersSeen += isAnswerName(f.name) ? 1 : 0;
  return answersSeen == list.size();
}
static_assert(wellFormed<TAudimo>() && wellFormed<TVisimo>() && wellFormed<TFonimo>());

// The text of answer field `f` in `r`.
template <class Record>
const QString& value(const Record& r, const RecordField<Record>& f) {
  return r.*std::get<QString Record::*>(f.member);
}

// The members holding the answers, in order.
template <class Record>
inline constexpr std::array<QString Record::*, kCount<Record>> kMembers = [] {
  std::array<QString Record::*, kCount<Record>> out{};
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = std::get<QString Record::*>(kFields<Record>[i].member);
  return out;
}();

// The places a parser writes the answers to, in order.
template <class Record>
std::array<QString*, kCount<Record>> places(Record& r) {
  std::array<QString*, kCount<Record>> out{};
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = &(r.*kMembers<Record>[i]);
  return out;
}

}  // namespace survey
