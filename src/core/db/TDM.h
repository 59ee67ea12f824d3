#pragma once

#include <QString>
#include <memory>

#include "db/DbConnection.h"
#include "db/TQuery.h"
#include "db/TTable.h"
#include "results/Records.h"
#include "results/ScreeningSystem.h"

class BackgroundCounter;

// The data module: the only owner of everything that reaches the results
// database (reached through the alias "ORBANTA"), the login flag and the
// record slots of the import or report in progress.
class TDM {
 public:
  // How long a write waits for another program to release the database.
  static constexpr int kDefaultBusyTimeoutMs = 2000;
  // How long a command-line import and a sending wait for another program's
  // commit on a file: a batch or another station's work takes longer than a
  // moment, and nobody waits at a box meanwhile.
  static constexpr int kWriterWaitMs = 30000;

  // Opens (and on first use creates) the database at `databasePath`.
  // Throws std::runtime_error (DbError) with a readable message when it
  // cannot; nothing on disk is changed then.
  explicit TDM(const QString& databasePath);
  TDM(const QString& databasePath, int busyTimeoutMs, DbConnection::Access access = DbConnection::Access::ReadWrite);
  ~TDM();
  TDM(const TDM&) = delete;
  TDM& operator=(const TDM&) = delete;

 private:
  DbConnection db_;  // first: the tables below use it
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
  TQuery Query;

  // Groups many stores into one durable commit (a batch import). A store made
  // outside such a group is committed on its own before it answers.
  void beginTransaction(dialect::WriteLock lock = dialect::WriteLock::Exclusive) { db_.begin(lock); }
  void commitTransaction() { db_.commit(); }
  void rollbackTransaction() { db_.rollback(); }
  bool inTransaction() const { return db_.inTransaction(); }

  QString databasePath() const { return db_.path(); }
  DbConnection& connection() { return db_; }
  // The table object of "person", "audimo", "visimo" or "fonimo"; nullptr otherwise.
  TTable* table(const QString& name);
  // The result table object of a system.
  TTable& resultTable(screening::System system);
};
