#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

// The connection of one database engine under DbConnection: it runs a
// statement with its values bound in order and hands over the rows in the
// value types DbConnection.h lists, the same on every engine.
class EngineConnection {
 public:
  struct Failure {
    int code = 0;  // the program's code of the failure (DbError's)
    QString text;  // the engine's own words
  };
  using RowSink = std::function<void(const QVariantList&)>;

  EngineConnection() = default;
  virtual ~EngineConnection() = default;
  EngineConnection(const EngineConnection&) = delete;
  EngineConnection& operator=(const EngineConnection&) = delete;

  // Connects; answers the failure, or nothing.
  virtual std::optional<Failure> connect() = 0;
  // Runs `sql` with `values` bound in order, handing each row to `row` when
  // given. `changes` receives the number of rows written. Answers the
  // failure, or nothing; a row sink's exception passes through.
  virtual std::optional<Failure> run(const QString& sql, const QVariantList& values, const RowSink* row,
                                     int* changes) = 0;

  // Whether copyIn() can take rows: the server's COPY, reached where the
  // build has the server's client library.
  virtual bool canCopy() const { return false; }
  // Sends rows into `columns` of `table` in one COPY, `text` holding them in
  // its text form (CopyText.h). Answers the failure, or nothing.
  virtual std::optional<Failure> copyIn(const QString& table, const QStringList& columns, const QByteArray& text) {
    Q_UNUSED(table);
    Q_UNUSED(columns);
    Q_UNUSED(text);
    return Failure{0, QStringLiteral("to połączenie nie przyjmuje wierszy poleceniem COPY")};
  }
};
