#pragma once

#include <QString>
#include <memory>

#include "db/DbConnection.h"
#include "db/TTable.h"
#include "results/Records.h"
#include "results/ScreeningSystem.h"

class BackgroundCounter;

// The data module of the windows: the table objects the grids show over
// one connection to the results database (reached through the alias
// "ORBANTA"), the login flag and the record slots of the report in progress.
// Storing, exporting and importing take the connection alone.
class TDM {
 public:
  // Opens (and on first use creates) the database at `databasePath`.
  // Throws std::runtime_error (DbError) with a readable message when it
  // cannot; nothing on disk is changed then.
  explicit TDM(const QString& databasePath);
  TDM(const QString& databasePath, int busyTimeoutMs, DbConnection::Access access = DbConnection::Access::ReadWrite);
  // The tables over a connection opened already (`busyTimeoutMs` its wait).
  explicit TDM(std::unique_ptr<DbConnection> db, int busyTimeoutMs = DbConnection::kDefaultBusyTimeoutMs);
  ~TDM();
  TDM(const TDM&) = delete;
  TDM& operator=(const TDM&) = delete;

 private:
  std::unique_ptr<DbConnection> db_;  // first: the tables below use it
  // Counts a server's searches on a connection of its own; outlives the tables.
  std::unique_ptr<BackgroundCounter> counter_;

 public:
  bool loginFlag = false;

  // Record slots; the action that fills a slot replaces what it finds there.
  std::unique_ptr<TPerson> currentPerson;
  std::unique_ptr<TAudimo> currentAudimo;
  std::unique_ptr<TVisimo> currentVisimo;
  std::unique_ptr<TFonimo> currentFonimo;

  // The person table, and the three result tables each showing the results
  // of PersonTable's current row.
  TTable PersonTable;
  TTable AudimoTable;
  TTable VisimoTable;
  TTable FonimoTable;

  // Groups many stores into one durable commit (a batch import). A store made
  // outside such a group is committed on its own before it answers.
  void beginTransaction(dialect::WriteLock lock = dialect::WriteLock::Exclusive) { db_->begin(lock); }
  void commitTransaction() { db_->commit(); }
  void rollbackTransaction() { db_->rollback(); }
  bool inTransaction() const { return db_->inTransaction(); }

  QString databasePath() const { return db_->path(); }
  DbConnection& connection() { return *db_; }
  // The table object of "person", "audimo", "visimo" or "fonimo"; nullptr otherwise.
  TTable* table(const QString& name);
  // The result table object of a system.
  TTable& resultTable(screening::System system);
};
