#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <utility>
#include <variant>

#include "results/Records.h"
#include "results/ScreeningSystem.h"
#include "school/Choice.h"

class DbConnection;

namespace school {

using System = screening::System;
using screening::kSystems;

// "hearing", "vision", "speech": the names orbanta-cli takes.
QString systemKey(System system);
// "słuch", "wzrok", "mowa": the names lists and tables show.
QString systemWord(System system);
// The system of a name orbanta-cli takes; nullopt for any other text.
std::optional<System> systemOfKey(const QString& key);

// One stored result with its person.
struct Examination {
  TPerson person;
  screening::AnyResult result;  // the record of the result's system

  System system() const { return screening::systemOf(result); }
  std::int32_t nr() const;
  const QString& dataBad() const;
};

// Calls `f` with the record of the examination's system.
template <class E, class F>
decltype(auto) withResult(E& e, F&& f) {
  return std::visit(std::forward<F>(f), e.result);
}

// Writes one stored value of the "person" table, or of the examination's
// result table, into the examination's records, as forEachResult reads it.
void setStoredValue(Examination& e, bool personTable, const QString& field, const QVariant& value);

// The result table of a system: "audimo", "visimo", "fonimo".
QString tableName(System system);

// Hands over the chosen children's results of one system, child by child in
// the person grid's order and each child's by number, holding none of them.
// `latestOnly`: only each child's last result within the dates.
void forEachResult(DbConnection& db, const Choice& choice, System system, bool latestOnly,
                   const std::function<void(const Examination&)>& take);

// The same choice for reading several systems: a choice of up to 20,000
// children by their fields (a school, a province, a search) made by their
// Ids, found with one read of the person rows, so that each system's results
// are then read by key. No index serves every field a choice may name, and
// reading all person rows once per system costs three times as much. Any
// other choice is answered as it is.
Choice chosenOnce(DbConnection& db, const Choice& choice);

}  // namespace school
