#pragma once

#include <QString>

#include "db/DbConnection.h"
#include "db/DbError.h"

// One piece of writing that is kept whole or not at all: a savepoint inside
// the caller's transaction, or a transaction of its own. Undone unless
// commit() is reached.
class WriteUnit {
 public:
  // `savepoint` names the savepoint taken inside an open transaction.
  WriteUnit(DbConnection& db, const char* savepoint) : db_(db), savepoint_(savepoint), nested_(db.inTransaction()) {
    if (nested_)
      db_.execute(QStringLiteral("SAVEPOINT %1").arg(savepoint_));
    else
      db_.begin();
  }
  ~WriteUnit() { undo(); }
  WriteUnit(const WriteUnit&) = delete;
  WriteUnit& operator=(const WriteUnit&) = delete;

  void commit() {
    if (nested_)
      db_.execute(QStringLiteral("RELEASE %1").arg(savepoint_));
    else
      db_.commit();
    done_ = true;
  }

  // Undoes what was written, at once rather than when the unit goes away
  // (so that nothing is held while the operator is told of the failure).
  void undo() {
    if (done_) return;
    done_ = true;
    try {
      if (nested_) {
        db_.execute(QStringLiteral("ROLLBACK TO %1").arg(savepoint_));
        db_.execute(QStringLiteral("RELEASE %1").arg(savepoint_));
      } else {
        db_.rollback();
      }
    } catch (const DbError&) {
      // The engine already ended the transaction (disk full, I/O error);
      // the caller's commit must not claim what was written before.
      if (nested_) db_.markTransactionLost();
    }
  }

 private:
  DbConnection& db_;
  QLatin1String savepoint_;
  bool nested_;
  bool done_ = false;
};
