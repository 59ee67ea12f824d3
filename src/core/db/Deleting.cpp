#include "db/Deleting.h"

#include <optional>

#include "db/DbConnection.h"
#include "db/DbError.h"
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
std::optional<DeleteFailure> deletePerson(DbConnection& db, const QString& id) {
  std::optional<WriteUnit> unit;
  try {
    unit.emplace(db, "orbanta_delete");
  } catch (const DbError&) {
    return DeleteFailure::Person;
  }
  for (const ResultTable& t : kResultTables) {
    try {
      db.execute(QLatin1String(t.deleteSql), {id});
    } catch (const DbError&) {
      // A result left without its person would hide from every window, and
      // its file, imported again, would be taken for one stored already.
      unit->undo();
      return t.failure;
    }
  }
  try {
    // A row another program deleted meanwhile leaves only its results to go.
    db.execute(QStringLiteral("DELETE FROM person WHERE Id = ?"), {id});
    unit->commit();
  } catch (const DbError&) {
    unit->undo();
    return DeleteFailure::Person;
  }
  return std::nullopt;
}

}  // namespace

void deletePersons(DbConnection& db, const QStringList& ids, const std::function<void(DeleteFailure)>& failed) {
  bool deleted = false;
  for (const QString& id : ids) {
    try {
      if (db.select(QStringLiteral("SELECT 1 FROM person WHERE Id = ?"), {id}).isEmpty()) continue;
    } catch (const DbError&) {
      failed(DeleteFailure::Person);
      continue;
    }
    // Told once the unit is undone, so no lock is held while a box is open.
    if (const std::optional<DeleteFailure> failure = deletePerson(db, id))
      failed(*failure);
    else
      deleted = true;
  }
  if (deleted) db.changed();
}

void deleteResults(DbConnection& db, screening::System system, const QList<ResultKey>& rows,
                   const std::function<void()>& failed) {
  const QString sql =
      QStringLiteral("DELETE FROM %1 WHERE Id = ? AND Nr = ?").arg(QLatin1String(screening::describe(system).table));
  bool deleted = false;
  for (const ResultKey& row : rows) {
    try {
      WriteUnit unit(db, "orbanta_delete");
      const bool gone = db.execute(sql, {row.id, row.nr}) > 0;
      unit.commit();
      deleted = deleted || gone;
    } catch (const DbError&) {
      failed();
    }
  }
  if (deleted) db.changed();
}
