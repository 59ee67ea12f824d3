#pragma once

#include <QCommandLineOption>
#include <QString>
#include <memory>

#include "CommandLine.h"
#include "db/DbConnection.h"

// "--database FILE" of the commands that work on a database.
class DatabaseOption {
 public:
  // What most commands take: a file or a server.
  static QString anyDatabase();
  explicit DatabaseOption(CommandLine& line, const QString& description = anyDatabase());
  // The file named, empty when none is (the alias's is then taken). False
  // with the reason in *error for an empty name.
  bool read(QString* database, QString* error) const;

 private:
  const CommandLine& line_;
  QCommandLineOption option_;
};

// Opens the given database file, or the one the alias "ORBANTA" names when
// `database` is empty (either created with its tables when missing). Prints
// the reason to standard error and answers null when it cannot be opened.
std::unique_ptr<DbConnection> openDatabase(const QString& database, const char* command,
                                           int busyTimeoutMs = DbConnection::kDefaultBusyTimeoutMs);

// The same for a command that only reads: the database must exist and is
// opened read-only, never created, upgraded or written. One of a schema
// version older than `oldest` lacks what the command reads: it is refused,
// saying how to upgrade it...
std::unique_ptr<DbConnection> openDatabaseForReading(const QString& database, const char* command, int oldest = 1,
                                                     int busyTimeoutMs = DbConnection::kDefaultBusyTimeoutMs);
// ...except for a command that reads what only the current version keeps:
// a database of an older version is then upgraded first, as the program
// does on opening it.
std::unique_ptr<DbConnection> openCurrentDatabaseForReading(const QString& database, const char* command,
                                                            int busyTimeoutMs = DbConnection::kDefaultBusyTimeoutMs);
