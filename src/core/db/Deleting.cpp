#include "db/Deleting.h"

#include <optional>

#include "db/DbError.h"
#include "db/TDM.h"
#include "db/WriteUnit.h"

namespace {

struct ResultTable {
  const char* deleteSql;
  DeleteFailure failure;
};

// The order in which a person's results are deleted.
const ResultTable kResultTables[] = {
    {"DELETE FROM audimo WHERE Id = ?", DeleteFailure::AudimoResults},
    {"DELETE FROM fonimo WHERE Id = ?", DeleteFailure::FonimoResults},
    {"DELETE FROM visimo WHERE Id = ?", DeleteFailure::VisimoResults},
};

// Deletes the person's results and row in one unit of work; answers the part
// that failed, when one did, with nothing of the person deleted.
std::optional<DeleteFailure> deletePerson(TDM& dm, const TBookmark& person, const QString& id) {
  std::optional<WriteUnit> unit;
  try {
    unit.emplace(dm.connection(), "orbanta_delete");
  } catch (const DbError&) {
    return DeleteFailure::Person;
  }
  for (const ResultTable& t : kResultTables) {
    try {
      dm.connection().execute(QLatin1String(t.deleteSql), {id});
      dm.connection().changed();
    } catch (const DbError&) {
      // A result left without its person would hide from every window, and
      // its file, imported again, would be taken for one stored already.
      unit->undo();
      return t.failure;
    }
  }
  try {
    // The statements above may have moved nothing, but make sure the row
    // deleted is the one whose results went. A row another program deleted
    // meanwhile leaves only its results to go.
    if (dm.PersonTable.gotoBookmark(person)) dm.PersonTable.deleteRecord();
    unit->commit();
  } catch (const DbError&) {
    unit->undo();
    return DeleteFailure::Person;
  }
  return std::nullopt;
}

}  // namespace

void deletePersons(TDM& dm, const QList<TBookmark>& persons, const std::function<void(DeleteFailure)>& failed) {
  for (const TBookmark& person : persons) {
    QString id;
    try {
      if (!dm.PersonTable.gotoBookmark(person)) continue;
      id = dm.PersonTable.fieldText(QStringLiteral("Id"));
    } catch (const DbError&) {
      failed(DeleteFailure::Person);
      continue;
    }
    // Told once the unit is undone, so no lock is held while a box is open.
    if (const std::optional<DeleteFailure> failure = deletePerson(dm, person, id)) failed(*failure);
  }
}

void deleteRows(TTable& table, const QList<TBookmark>& rows, const std::function<void()>& failed) {
  for (const TBookmark& row : rows) {
    try {
      if (!table.gotoBookmark(row)) continue;
      table.deleteRecord();
    } catch (const DbError&) {
      failed();
    }
  }
}
