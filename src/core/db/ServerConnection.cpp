#include "db/ServerConnection.h"

#include <QCoreApplication>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <atomic>

#include "db/Dialect.h"

#ifdef ORBANTA_HAVE_LIBPQ
#include <libpq-fe.h>
#endif

namespace {

std::atomic<int> connectionCounter{0};

// The server's message without its severity word and trailing spaces.
QString serverReason(const QSqlError& e) {
  QString text = e.databaseText().trimmed();
  if (text.isEmpty()) text = e.driverText().trimmed();
  for (const char* prefix : {"ERROR:", "FATAL:", "BŁĄD:"})
    if (text.startsWith(QString::fromUtf8(prefix))) text = text.mid(qsizetype(qstrlen(prefix))).trimmed();
  text.replace(QLatin1Char('\n'), QLatin1Char(' '));
  while (text.endsWith(QLatin1Char('.'))) text.chop(1);
  return text;
}

// A value of the driver in the types DbConnection.h lists.
QVariant commonValue(const QVariant& v) {
  if (v.isNull()) return QVariant(QMetaType::fromType<QString>());
  switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
      return QVariant(v.toLongLong());
    case QMetaType::Float:
    case QMetaType::Double:
      return QVariant(v.toDouble());
    case QMetaType::QString:
    case QMetaType::QByteArray:
      return v;
    default:
      // Days and times as the text the file engine keeps them in.
      return QVariant(v.toString());
  }
}

// Qt makes its list of SQL drivers when first asked, owned by the thread
// that asks. Servers are opened on worker threads (a window's sending, its
// database preparation), so the list would belong to a thread that ends
// long before the program; the Windows build then could hang at its exit.
// Made on the main thread as the application starts.
void listSqlDriversOnTheMainThread() { QSqlDatabase::drivers(); }

#ifdef ORBANTA_HAVE_LIBPQ
// The driver's own connection, as Qt hands it out for what the driver does
// not offer itself.
PGconn* nativeConnection(const QSqlDatabase& db) {
  const QVariant handle = db.driver() != nullptr ? db.driver()->handle() : QVariant();
  // Named after the struct behind the typedef by Qt 6, after the typedef by Qt 5.
  if (!handle.isValid() || (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0))
    return nullptr;
  return *static_cast<PGconn* const*>(handle.constData());
}

QSqlError errorOf(PGconn* conn, const PGresult* result) {
  const char* message = result != nullptr ? PQresultErrorMessage(result) : "";
  if (message == nullptr || *message == '\0') message = PQerrorMessage(conn);
  const char* state = result != nullptr ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  return QSqlError(QString(), QString::fromUtf8(message), QSqlError::StatementError,
                   state != nullptr ? QString::fromLatin1(state) : QString());
}
#endif

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(listSqlDriversOnTheMainThread)

ServerConnection::ServerConnection(const Settings& settings)
    : connectionName_(QStringLiteral("orbanta-%1").arg(++connectionCounter)) {
  db_ = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName_);
  if (!settings.host.isEmpty()) db_.setHostName(settings.host);
  if (settings.port > 0) db_.setPort(settings.port);
  if (!settings.database.isEmpty()) db_.setDatabaseName(settings.database);
  if (!settings.user.isEmpty()) db_.setUserName(settings.user);
  // Given to the driver in memory only.
  if (!settings.password.isEmpty()) db_.setPassword(settings.password);
  db_.setConnectOptions(settings.options);
}

ServerConnection::~ServerConnection() {
  statements_.clear();
  db_.close();
  db_ = QSqlDatabase();
  QSqlDatabase::removeDatabase(connectionName_);
}

EngineConnection::Failure ServerConnection::failureOf(const QSqlError& error) const {
  return {dialect::errorCode(dialect::Engine::PostgreSQL, error), serverReason(error)};
}

std::optional<EngineConnection::Failure> ServerConnection::connect() {
  if (db_.open()) return std::nullopt;
  return failureOf(db_.lastError());
}

std::shared_ptr<QSqlQuery> ServerConnection::prepared(const QString& sql, Failure* failure) {
  auto it = statements_.find(sql);
  if (it == statements_.end()) {
    // Statements are built from a few fixed shapes; a runaway number of
    // filter shapes is bounded by starting the cache afresh.
    if (statements_.size() > 256) statements_.clear();
    auto q = std::make_shared<QSqlQuery>(db_);
    q->setForwardOnly(true);
    if (!q->prepare(sql)) {
      *failure = failureOf(q->lastError());
      return nullptr;
    }
    it = statements_.insert(sql, q);
  }
  // Shared, so a statement stays alive while in use even if the cache is
  // started afresh meanwhile (a row sink may prepare other statements).
  return *it;
}

std::optional<QString> ServerConnection::withValuesWrittenIn(const QString& sql, const QVariantList& values) const {
  const QSqlDriver* driver = db_.driver();
  QString out;
  out.reserve(sql.size() + 16 * values.size());
  auto writeLiteral = [driver, &out](const QVariant& v) {
    if (v.isNull()) {
      out += QLatin1String("NULL");
      return;
    }
    // Quoted even when a number: the server then gives the literal the type
    // its place asks for, as it types a parameter of a prepared statement.
    if (v.typeId() != QMetaType::QByteArray) {
      const QString text = v.toString();
      // With no quote and no backslash in it, the driver's literal is the
      // text in quotes: nothing in it can end the literal or escape.
      if (!text.contains(QLatin1Char('\'')) && !text.contains(QLatin1Char('\\'))) {
        out += QLatin1Char('\'');
        out += text;
        out += QLatin1Char('\'');
        return;
      }
      QSqlField field(QString(), QMetaType::fromType<QString>());
      field.setValue(text);
      out += driver->formatValue(field);
      return;
    }
    QSqlField field(QString(), v.metaType());
    field.setValue(v);
    out += driver->formatValue(field);
  };
  qsizetype next = 0;
  qsizetype copied = 0;  // sql before this is in `out`
  QChar quote;           // the quote of the literal or name being passed over
  for (qsizetype i = 0; i < sql.size(); ++i) {
    const QChar c = sql[i];
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
    } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      quote = c;
    } else if (c == QLatin1Char('$') || c == QLatin1Char('\\') ||
               (c == QLatin1Char('-') && sql.mid(i, 2) == QStringLiteral("--")) ||
               (c == QLatin1Char('/') && sql.mid(i, 2) == QStringLiteral("/*"))) {
      return std::nullopt;  // dollar quotes, escapes and comments: left to the prepared form
    } else if (c == QLatin1Char('?')) {
      if (next == values.size()) return std::nullopt;
      out += QStringView(sql).mid(copied, i - copied);
      writeLiteral(values[next++]);
      copied = i + 1;
    }
  }
  if (!quote.isNull() || next != values.size()) return std::nullopt;
  out += QStringView(sql).mid(copied);
  return out;
}

std::optional<EngineConnection::Failure> ServerConnection::run(const QString& sql, const QVariantList& values,
                                                               const RowSink* row, int* changes) {
  std::shared_ptr<QSqlQuery> q;
  bool ok = false;
  std::optional<QString> once;
  // A statement of many values (a group's look-ups by hundreds of Ids) is
  // sent with its values written in too: the driver binds a prepared
  // statement's values one by one at a cost that grows with their number,
  // and a long IN list is best planned for its own values each time rather
  // than once for any.
  constexpr qsizetype kManyValues = 100;
  if (!values.isEmpty() && ((!statements_.contains(sql) && !metOnce_.contains(sql)) || values.size() >= kManyValues))
    once = withValuesWrittenIn(sql, values);
  if (values.isEmpty() || once) {
    // The server prepares only reading and writing statements, not those
    // that define tables or steer transactions; without values there is
    // nothing to bind, so the text is sent as it is. A statement met for the
    // first time is sent with its values written in, in one round trip;
    // preparing it would take one more, worth it only for a statement that
    // comes again (most of a window's statements run once per opening).
    if (once && values.size() < kManyValues) {
      if (metOnce_.size() > 1024) metOnce_.clear();
      metOnce_.insert(sql);
    }
    q = std::make_shared<QSqlQuery>(db_);
    q->setForwardOnly(true);
    ok = q->exec(once ? *once : sql);
  } else {
    Failure failure;
    q = prepared(sql, &failure);
    if (!q) return failure;
    for (int i = 0; i < values.size(); ++i) q->bindValue(i, values[i]);
    ok = q->exec();
  }
  // An unfinished read would keep its transaction open and hold back commits.
  struct Finish {
    QSqlQuery& q;
    ~Finish() { q.finish(); }
  } finish{*q};
  if (!ok) return failureOf(q->lastError());
  if (changes != nullptr) *changes = q->numRowsAffected();
  if (row == nullptr || !*row) return std::nullopt;
  const int columns = q->record().count();
  QVariantList current;
  current.resize(columns);
  while (q->next()) {
    for (int i = 0; i < columns; ++i) current[i] = commonValue(q->value(i));
    (*row)(current);
  }
  if (const QSqlError e = q->lastError(); e.isValid()) return failureOf(e);
  return std::nullopt;
}

bool ServerConnection::canCopy() const {
#ifdef ORBANTA_HAVE_LIBPQ
  return nativeConnection(db_) != nullptr;
#else
  return false;
#endif
}

std::optional<EngineConnection::Failure> ServerConnection::copyIn(const QString& table, const QStringList& columns,
                                                                  const QByteArray& text) {
#ifdef ORBANTA_HAVE_LIBPQ
  PGconn* conn = nativeConnection(db_);
  if (conn == nullptr) return EngineConnection::copyIn(table, columns, text);
  // The names are the program's own; only the rows come from outside, and
  // they go as data, never as part of the statement.
  const QByteArray sql =
      QStringLiteral("COPY %1 (%2) FROM STDIN").arg(table, columns.join(QStringLiteral(", "))).toUtf8();
  PGresult* started = PQexec(conn, sql.constData());
  if (PQresultStatus(started) != PGRES_COPY_IN) {
    const Failure failure = failureOf(errorOf(conn, started));
    PQclear(started);
    while (PGresult* rest = PQgetResult(conn)) PQclear(rest);
    return failure;
  }
  PQclear(started);
  // In pieces, so that the client library never copies the whole text.
  constexpr qsizetype kPiece = 1 << 20;
  bool sent = true;
  for (qsizetype at = 0; sent && at < text.size(); at += kPiece)
    sent = PQputCopyData(conn, text.constData() + at, static_cast<int>(std::min(kPiece, text.size() - at))) == 1;
  std::optional<Failure> failure;
  if (PQputCopyEnd(conn, sent ? nullptr : "sending stopped") != 1) failure = failureOf(errorOf(conn, nullptr));
  // Every result is read, so that the connection is free for the next
  // statement; a COPY still open (its end never reached the server) would
  // answer itself again and again.
  while (PGresult* result = PQgetResult(conn)) {
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && !failure) failure = failureOf(errorOf(conn, result));
    PQclear(result);
    if (status == PGRES_COPY_IN || PQstatus(conn) == CONNECTION_BAD) break;
  }
  if (!sent && !failure) failure = failureOf(errorOf(conn, nullptr));
  return failure;
#else
  return EngineConnection::copyIn(table, columns, text);
#endif
}
