/*
 * Reads a SQLite file into memory in one pass and lets go of it before returning. The read goes
 * through a Qt connection made for this one call. Integrity verdict, table list, person rows and
 * result rows follow in that order, and the first query that fails ends the read with its SQL and
 * the engine's message in the error text.
 */
#include "DatabaseSnapshot.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <atomic>

namespace {

// Qt keeps connections in a process-wide registry by name, so each read takes a new number and
// cannot replace a connection still registered.
std::atomic<int> counter{0};

bool readAll(QSqlDatabase& db, const QString& sql, QList<QVariantMap>* rows, QString* error) {
  QSqlQuery q(db);
  q.setForwardOnly(true);
  if (!q.exec(sql)) {
    *error = sql + QStringLiteral(": ") + q.lastError().text();
    return false;
  }
  while (q.next()) {
    QVariantMap row;
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i) row.insert(r.fieldName(i), r.value(i));
    rows->append(row);
  }
  return true;
}

bool readInto(QSqlDatabase& db, DatabaseSnapshot* out, QString* error) {
  QList<QVariantMap> rows;
  if (!readAll(db, QStringLiteral("PRAGMA integrity_check"), &rows, error)) return false;
  QStringList verdict;
  for (const QVariantMap& r : rows) verdict << r.first().toString();
  out->integrity = verdict.join(QLatin1Char('\n'));

  rows.clear();
  if (!readAll(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"), &rows, error)) return false;
  QStringList tables;
  for (const QVariantMap& r : rows) tables << r.first().toString();
  if (!tables.contains(QStringLiteral("person"))) return true;  // killed before the tables were made

  rows.clear();
  if (!readAll(db, QStringLiteral("SELECT * FROM person"), &rows, error)) return false;
  for (const QVariantMap& r : rows) out->persons.insert(r.value(QStringLiteral("Id")).toString(), r);
  for (const char* table : {"audimo", "visimo", "fonimo"}) {
    // The reference creates the table's entry before the query runs, so an empty table still has a
    // list, with no rows.
    QList<QVariantMap>& list = out->results[QLatin1String(table)];
    if (!readAll(db, QStringLiteral("SELECT * FROM %1").arg(QLatin1String(table)), &list, error)) return false;
  }
  return true;
}

}  // namespace

bool DatabaseSnapshot::read(const QString& path, DatabaseSnapshot* out, QString* error) {
  *out = DatabaseSnapshot();
  // This must come before the open, because SQLite would create a missing file.
  if (!QFileInfo::exists(path)) {
    out->integrity = QStringLiteral("ok");
    return true;
  }
  const QString name = QStringLiteral("crash-check-%1").arg(++counter);
  bool ok = false;
  {
    // The handle lives in its own block: removeDatabase() below must run after the last
    // QSqlDatabase copy is gone, or Qt warns that the connection is still in use.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path);
    if (!db.open()) {
      *error = db.lastError().text();
    } else {
      ok = readInto(db, out, error);
      db.close();
    }
  }
  QSqlDatabase::removeDatabase(name);
  return ok;
}
