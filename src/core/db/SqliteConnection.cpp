#include "db/SqliteConnection.h"

#include <sqlite3.h>

class SqliteConnection::Statement {
 public:
  explicit Statement(sqlite3_stmt* s) : stmt(s) {}
  ~Statement() { sqlite3_finalize(stmt); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt* stmt;
};

namespace {

// Extended codes carry the primary code in their low byte.
EngineConnection::Failure failureOf(sqlite3* db, int rc) {
  return {rc & 0xff, QString::fromUtf8(db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc))};
}

int bind(sqlite3_stmt* s, int i, const QVariant& v) {
  if (v.isNull()) return sqlite3_bind_null(s, i);
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool:
      return sqlite3_bind_int64(s, i, v.toLongLong());
    case QMetaType::ULongLong:
      return sqlite3_bind_int64(s, i, static_cast<sqlite3_int64>(v.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
      return sqlite3_bind_double(s, i, v.toDouble());
    case QMetaType::QByteArray: {
      const QByteArray b = v.toByteArray();
      return sqlite3_bind_blob64(s, i, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
    }
    default: {
      const QByteArray t = v.toString().toUtf8();
      return sqlite3_bind_text64(s, i, t.constData(), sqlite3_uint64(t.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
  }
}

// A value in the types DbConnection.h lists, by what the engine holds:
// whatever a column is declared as, a whole number is a qlonglong.
QVariant columnValue(sqlite3_stmt* s, int i) {
  switch (sqlite3_column_type(s, i)) {
    case SQLITE_INTEGER:
      return QVariant(qlonglong(sqlite3_column_int64(s, i)));
    case SQLITE_FLOAT:
      return QVariant(sqlite3_column_double(s, i));
    case SQLITE_BLOB: {
      const auto* data = static_cast<const char*>(sqlite3_column_blob(s, i));
      return QVariant(QByteArray(data, sqlite3_column_bytes(s, i)));
    }
    case SQLITE_NULL:
      return QVariant(QMetaType::fromType<QString>());
    default: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
      return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(s, i)));
    }
  }
}

}  // namespace

SqliteConnection::~SqliteConnection() {
  cache_.clear();
  // Any statement still held elsewhere is finalised with its last holder;
  // the engine closes the connection then.
  sqlite3_close_v2(db_);
}

std::optional<EngineConnection::Failure> SqliteConnection::connect() {
  int flags = settings_.readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  // One thread uses a connection at a time; each thread opens its own.
  flags |= SQLITE_OPEN_PRIVATECACHE | SQLITE_OPEN_NOMUTEX;
  if (settings_.uri) flags |= SQLITE_OPEN_URI;
  const int rc = sqlite3_open_v2(settings_.name.toUtf8().constData(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    const Failure f = failureOf(db_, rc);
    sqlite3_close_v2(db_);
    db_ = nullptr;
    return f;
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, settings_.busyTimeoutMs);
  return std::nullopt;
}

std::shared_ptr<SqliteConnection::Statement> SqliteConnection::statement(const QString& sql, Failure* failure) {
  auto it = cache_.find(sql);
  // A statement still in use (a row sink running another query of the same
  // text) is left alone; this use gets one of its own.
  if (it != cache_.end() && it->use_count() == 1) return *it;
  // Statements are built from a few fixed shapes; a runaway number of filter
  // shapes is bounded by starting the cache afresh.
  if (cache_.size() > 256) cache_.clear();
  const QByteArray text = sql.toUtf8();
  sqlite3_stmt* s = nullptr;
  const int rc = sqlite3_prepare_v3(db_, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &s, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(s);
    *failure = failureOf(db_, rc);
    return nullptr;
  }
  auto made = std::make_shared<Statement>(s);
  if (it == cache_.end()) cache_.insert(sql, made);
  return made;
}

std::optional<EngineConnection::Failure> SqliteConnection::run(const QString& sql, const QVariantList& values,
                                                               const RowSink* row, int* changes) {
  if (db_ == nullptr) return Failure{SQLITE_MISUSE, QStringLiteral("no connection")};
  Failure failure;
  const std::shared_ptr<Statement> held = statement(sql, &failure);
  if (!held) return failure;
  sqlite3_stmt* s = held->stmt;
  // Whatever happens below, the statement is left reset for its next use,
  // so an unfinished read never holds back another program's commit.
  struct Reset {
    sqlite3_stmt* s;
    ~Reset() {
      sqlite3_reset(s);
      sqlite3_clear_bindings(s);
    }
  } reset{s};

  for (int i = 0; i < values.size(); ++i) {
    const int rc = bind(s, i + 1, values[i]);
    if (rc != SQLITE_OK) return failureOf(db_, rc);
  }
  const int columns = sqlite3_column_count(s);
  QVariantList current;
  current.resize(columns);
  for (;;) {
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) return failureOf(db_, rc);
    if (row != nullptr && *row) {
      for (int i = 0; i < columns; ++i) current[i] = columnValue(s, i);
      (*row)(current);
    }
  }
  if (changes != nullptr) *changes = sqlite3_changes(db_);
  return std::nullopt;
}
