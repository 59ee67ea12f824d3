#pragma once

#include <QString>
#include <memory>

#include "db/DbConnection.h"

// The data module of the windows: the window thread's connection to the
// results database (reached through the alias "ORBANTA") and the login flag.
// The grids' models, storing,
// loading, deleting, exporting and importing take the connection alone.
class TDM {
 public:
  // Opens (and on first use creates) the database at `databasePath`.
  // Throws std::runtime_error (DbError) with a readable message when it
  // cannot; nothing on disk is changed then.
  explicit TDM(const QString& databasePath);
  TDM(const QString& databasePath, int busyTimeoutMs, DbConnection::Access access = DbConnection::Access::ReadWrite);
  // Over a connection opened already (`busyTimeoutMs` its wait).
  explicit TDM(std::unique_ptr<DbConnection> db, int busyTimeoutMs = DbConnection::kDefaultBusyTimeoutMs);
  ~TDM();
  TDM(const TDM&) = delete;
  TDM& operator=(const TDM&) = delete;

 private:
  std::unique_ptr<DbConnection> db_;

 public:
  bool loginFlag = false;

  // Groups many stores into one durable commit (a batch import). A store made
  // outside such a group is committed on its own before it answers.
  void beginTransaction(dialect::WriteLock lock = dialect::WriteLock::Exclusive) { db_->begin(lock); }
  void commitTransaction() { db_->commit(); }
  void rollbackTransaction() { db_->rollback(); }
  bool inTransaction() const { return db_->inTransaction(); }

  QString databasePath() const { return db_->path(); }
  DbConnection& connection() { return *db_; }
};
