#pragma once

#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <memory>

#include "db/EngineConnection.h"

class QSqlError;
class QSqlQuery;

// A PostgreSQL server reached through Qt's driver. The driver hands back
// values in the types of the server's columns (a 4-byte integer as int, a
// NULL as a null value of the column's type); they are turned into the types
// DbConnection.h lists, as the file engine gives them.
class ServerConnection : public EngineConnection {
 public:
  struct Settings {
    QString host;      // empty: the default socket
    int port = -1;     // -1: the default
    QString database;  // empty: the user's name
    QString user;      // empty: the user of the station
    QString password;  // empty: libpq's password file decides
    QString options;   // libpq settings, "key=value;key=value"
  };

  explicit ServerConnection(const Settings& settings);
  ~ServerConnection() override;

  std::optional<Failure> connect() override;
  std::optional<Failure> run(const QString& sql, const QVariantList& values, const RowSink* row, int* changes) override;
  bool canCopy() const override;
  std::optional<Failure> copyIn(const QString& table, const QStringList& columns, const QByteArray& text) override;

 private:
  std::shared_ptr<QSqlQuery> prepared(const QString& sql, Failure* failure);
  Failure failureOf(const QSqlError& error) const;
  // The statement with each value written in as the driver writes a bound
  // value into the EXECUTE of a prepared statement (a quoted literal of its
  // own escaping); none when its marks cannot be matched with the values.
  std::optional<QString> withValuesWrittenIn(const QString& sql, const QVariantList& values) const;

  QString connectionName_;
  QSqlDatabase db_;
  QHash<QString, std::shared_ptr<QSqlQuery>> statements_;
  QSet<QString> metOnce_;  // statements run once, not prepared yet
};
