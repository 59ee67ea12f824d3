#pragma once

#include <QHash>
#include <QString>
#include <memory>

#include "db/EngineConnection.h"

struct sqlite3;

// A database file opened through SQLite's own interface, which runs every
// statement the program sends to a file. Storing a result runs a few short
// statements with some forty bound values per file; through Qt's SQLite
// driver every bound value cost a formatted placeholder name and a UTF-16
// copy, which made the import spend more time in the layer than in the
// engine. Prepared statements are kept for the connection's lifetime.
class SqliteConnection : public EngineConnection {
 public:
  struct Settings {
    QString name;           // the file's path, or a "file:" URI when `uri`
    bool uri = false;       // `name` is a URI (with its parameters)
    bool readOnly = false;  // never creates or writes the file
    int busyTimeoutMs = 0;  // how long a statement waits for another program's lock
  };

  explicit SqliteConnection(Settings settings) : settings_(std::move(settings)) {}
  ~SqliteConnection() override;

  std::optional<Failure> connect() override;
  std::optional<Failure> run(const QString& sql, const QVariantList& values, const RowSink* row, int* changes) override;

 private:
  class Statement;
  std::shared_ptr<Statement> statement(const QString& sql, Failure* failure);

  Settings settings_;
  sqlite3* db_ = nullptr;
  QHash<QString, std::shared_ptr<Statement>> cache_;
};
