#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

// Statements run straight on the SQLite connection that Qt's driver opened.
// Storing a result runs a few short statements with some forty bound values
// per file; through QSqlQuery every bound value costs a formatted placeholder
// name and a UTF-16 copy, which made the import spend more time in the layer
// than in the engine. Same connection, same transactions, bound values only.
class SqliteNative {
 public:
  struct Failure {
    int code = 0;  // the engine's primary result code
    QString text;
  };

  explicit SqliteNative(sqlite3* handle) : db_(handle) {}
  ~SqliteNative();
  SqliteNative(const SqliteNative&) = delete;
  SqliteNative& operator=(const SqliteNative&) = delete;

  // The connection of a Qt database handle, when it is SQLite's; null otherwise.
  static sqlite3* handleOf(const QVariant& driverHandle);

  // Runs `sql` with `values` bound in order, handing each row to `row` when
  // given (values as Qt's SQLite driver gives them). `changes` receives the
  // number of rows written. Answers the failure, or nothing.
  std::optional<Failure> run(const QString& sql, const QVariantList& values,
                             const std::function<void(const QVariantList&)>* row = nullptr, int* changes = nullptr);

 private:
  class Statement;
  std::shared_ptr<Statement> statement(const QString& sql, Failure* failure);

  sqlite3* db_;
  QHash<QString, std::shared_ptr<Statement>> cache_;
};
