#pragma once

#include <QString>
#include <QVariant>

class DbConnection;

// The data module's statement object: one statement at a time, its one
// parameter always bound, never pasted into the text.
class TQuery {
 public:
  explicit TQuery(DbConnection& db) : db_(db) {}

  // Replaces the statement, binds `parameter` to its "?" and runs it;
  // answers the number of rows changed. Throws DbError on failure.
  int exec(const QString& sql, const QVariant& parameter);
  const QString& sql() const { return sql_; }

 private:
  DbConnection& db_;
  QString sql_;
};
