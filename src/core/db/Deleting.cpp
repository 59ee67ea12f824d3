#include "db/Deleting.h"

#include "db/DbError.h"
#include "db/TDM.h"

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
    for (const ResultTable& t : kResultTables) {
      try {
        dm.Query.exec(QLatin1String(t.deleteSql), id);
      } catch (const DbError&) {
        failed(t.failure);
      }
    }
    try {
      // The statements above may have moved nothing, but make sure the row
      // deleted is the one whose results went.
      if (!dm.PersonTable.gotoBookmark(person)) continue;
      dm.PersonTable.deleteRecord();
    } catch (const DbError&) {
      failed(DeleteFailure::Person);
    }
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
