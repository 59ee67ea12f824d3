#pragma once

#include <QSqlError>
#include <QString>
#include <QStringList>
#include <optional>

// The database engines the alias may name, and the few statements that
// differ between them. Everything else the program runs is the same text
// on both engines; the schema's statements per engine are frozen with its
// steps (SchemaSteps.h).
namespace dialect {

enum class Engine {
  SQLite,      // a file on the station
  PostgreSQL,  // a server shared by several stations
};

// A "postgresql://" (or "postgres://") address names a server; anything
// else is a file path.
bool isServerAddress(const QString& alias);
inline Engine engineOf(const QString& alias) { return isServerAddress(alias) ? Engine::PostgreSQL : Engine::SQLite; }
// Why a name that is no server address cannot be taken for a database file
// (an SQLite URI "file:...", ":memory:", a name of the program's resources,
// an address of another kind); empty for a file path. The engine would keep
// such a database nowhere or somewhere other than the file named.
QString refusedFileName(const QString& alias);

// The parts of postgresql://user@host:port/dbname?key=value&... as the
// server driver takes them. The password never comes from the address.
struct ServerAddress {
  QString host;      // empty: the default socket; a path: a socket folder
  int port = -1;     // -1: the default
  QString database;  // empty: the user's name
  QString user;      // empty: the user of the station
  QString options;   // libpq settings, "key=value;key=value"
  QString shown;     // shownAlias() of the address
};
// Answers nothing, with the reason in *error, for an address that cannot be
// used: not parseable, carrying a password, with an unknown setting, a value
// that could smuggle in another setting, or a wait without end. The reason
// names the setting, never its value.
std::optional<ServerAddress> parseServerAddress(const QString& address, QString* error);
// The address for messages: without its password and its settings (any of
// whose values might be a secret put in the wrong place); a file path as it is.
QString shownAlias(const QString& alias);

// The names of the tables; one column.
QString tableNamesSql(Engine e);
// The names of a table's columns (one value bound: the table); one column.
QString columnNamesSql(Engine e);

// Statements run once after the connection is opened. `lockWaitMs` is how
// long a write waits for another program's lock.
QStringList sessionSetup(Engine e, int lockWaitMs, bool readOnly);
// Statements run after the schema is known, for the connection's lifetime.
QStringList afterOpen(Engine e);
// How a writing transaction holds the database's write lock.
enum class WriteLock {
  Exclusive,  // alone: every other writer waits
  // Beside other batch imports on a server, each of which locks the person
  // of every result it stores (personLockSql); every other writer waits. A
  // file has one writer at a time, so there it is Exclusive.
  Shared,
};

// Starts a writing transaction holding the database's write lock, so
// writers of several programs take turns and never deadlock each other.
QStringList beginWrite(Engine e, WriteLock lock = WriteLock::Exclusive);

// The lock of one person (one value bound: the Id) for the rest of a shared
// writing transaction: its numbers, counters and journal rows are written by
// one station at a time. Answers true when taken; with `wait` it waits for
// the station holding it and answers nothing. Empty on a file.
QString personLockSql(Engine e, bool wait);
// Waits for the locks of `count` persons (their Ids bound) for the rest of a
// shared writing transaction, taken one after the other in the order of
// their keys, so two transactions taking several persons this way never
// wait for each other in a circle. Empty on a file.
QString personLocksSql(Engine e, int count);
// Tries the locks of `count` persons (their Ids bound), waiting for none;
// answers the Ids whose locks were taken, one a row. Empty on a file.
QString personTryLocksSql(Engine e, int count);

// A value that changes when another connection has written into the
// database: SQLite's data version of the file, the server's count of
// writing transactions (the sum of the table "changes"'s sixteen rows).
QString othersWritesMarkSql(Engine e);

// A statement that fails when the transaction can no longer be committed;
// empty when COMMIT itself says so. The server answers COMMIT of a
// transaction an error has spoiled by undoing it, without an error.
QString commitCheck(Engine e);

// Database errors in the program's own codes (those of DbError).
int errorCode(Engine e, const QSqlError& error);

}  // namespace dialect
