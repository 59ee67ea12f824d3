#include "db/DbConnection.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QTemporaryFile>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <cmath>

#include "db/CopyText.h"
#include "db/DbError.h"
#include "db/Schema.h"
#include "db/ServerConnection.h"
#include "db/SqliteConnection.h"

namespace {

std::function<QString()>& passwordSource() {
  static std::function<QString()> source;
  return source;
}

QString reasonFor(int code, const QString& detail) {
  switch (code) {
    case 5:
    case 6:
      return QStringLiteral("baza danych jest zablokowana przez inny program");
    case 8:
      return QStringLiteral("brak prawa zapisu do bazy danych");
    case 11:
    case 26:
      return QStringLiteral("plik jest uszkodzony albo nie jest bazą danych");
    case 13:
      return QStringLiteral("brak miejsca na dysku");
    case 14:
      return QStringLiteral("nie można otworzyć ani utworzyć pliku");
    case DbError::kConnectionLost:
      return detail.isEmpty() ? QStringLiteral("połączenie z serwerem bazy danych zostało przerwane")
                              : QStringLiteral("brak połączenia z serwerem bazy danych: %1").arg(detail);
    default:
      return detail;
  }
}

// Whether a file can be made in `folder` now. Tried rather than read from
// the permissions: Windows' access lists are not what a file's attributes
// say, and a share may refuse what its permissions allow.
bool folderTakesFiles(const QString& folder) {
  QTemporaryFile probe(folder + QStringLiteral("/.orbanta-XXXXXX"));
  return probe.open();
}

QString unwritableFolderReason(const QString& folder) {
  return QStringLiteral("brak prawa zapisu do bazy danych: w folderze \"%1\" nie można tworzyć plików")
      .arg(QDir::toNativeSeparators(folder));
}

// Why the engine would not open or write a database file that is to be
// written. The engine needs to make its -wal and -shm files beside it; in a
// folder where it cannot, it says "cannot open" on Windows and "read-only"
// on Linux, and so the folder is looked at for both.
QString writingReason(const QString& path, int code, const QString& detail) {
  if (code == 8 || code == 14) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!folderTakesFiles(folder)) return unwritableFolderReason(folder);
  }
  return reasonFor(code, detail);
}

// A refusal to open, already worded for the operator.
class OpenError : public DbError {
 public:
  using DbError::DbError;
};

[[noreturn]] void fail(const QString& path, const QString& reason, int code = 0) {
  const QString shown = dialect::isServerAddress(path) ? dialect::shownAlias(path) : QDir::toNativeSeparators(path);
  throw OpenError(QStringLiteral("Nie można otworzyć bazy danych \"%1\": %2.").arg(shown, reason), code);
}

// Creates `folder` and each missing folder above it, for the owner alone: the
// database they are made for holds children's data.
bool makePrivateFolders(const QString& folder) {
  QStringList missing;
  for (QString f = QDir::cleanPath(folder); !QFileInfo::exists(f);) {
    missing.prepend(f);
    const QString up = QFileInfo(f).path();
    if (up == f) break;
    f = up;
  }
  for (const QString& m : missing) {
    // Another program may make the same folder at the same moment.
    if (!QDir().mkdir(m, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) && !QFileInfo(m).isDir()) return false;
  }
  return QFileInfo(folder).isDir();
}

// A new database file is made readable by its owner alone before the engine
// opens it; the engine gives its -wal, -shm and -journal files the database
// file's own permissions. When another program made it first, that one's
// file is used as it is.
void createPrivateFile(const QString& path) {
  QFile file(path);
  if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner)) file.close();
}

// Whether the file is a database in write-ahead logging (the write version
// in its header).
bool isWalDatabase(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray header = file.read(20);
  return header.size() == 20 && header.startsWith("SQLite format 3") && header.at(18) == 2;
}

void refuseUnusable(const QString& path, schema::State state, int version) {
  if (state == schema::State::Foreign) fail(path, QStringLiteral("plik nie jest bazą danych wyników programu Orbanta"));
  if (state == schema::State::Newer)
    fail(path, QStringLiteral("baza danych pochodzi z nowszej wersji programu (wersja %1)").arg(version));
}

}  // namespace

QVariant textValue(const QString& text) { return text.isNull() ? QVariant(QString::fromLatin1("")) : QVariant(text); }

std::optional<qlonglong> wholeNumber(const QVariant& stored) {
  if (stored.isNull()) return std::nullopt;
  bool ok = false;
  qlonglong n = 0;
  switch (stored.typeId()) {
    case QMetaType::LongLong:
      return stored.toLongLong();
    case QMetaType::Double: {
      // A real stays one unless it has no fraction: converting would round it.
      const double d = stored.toDouble();
      if (!std::isfinite(d) || std::floor(d) != d || std::abs(d) >= 9.0e18) return std::nullopt;
      return static_cast<qlonglong>(d);
    }
    case QMetaType::QString:
      n = stored.toString().trimmed().toLongLong(&ok);
      break;
    default:
      n = stored.toLongLong(&ok);
      break;
  }
  return ok ? std::optional<qlonglong>(n) : std::nullopt;
}

void DbConnection::setServerPasswordSource(std::function<QString()> source) { passwordSource() = std::move(source); }

DbConnection::DbConnection(const QString& path, int busyTimeoutMs, Access access)
    : path_(dialect::shownAlias(path)), engine_(dialect::engineOf(path)) {
  if (engine_ == dialect::Engine::PostgreSQL)
    openServer(path, busyTimeoutMs);
  else
    openFile(busyTimeoutMs, access, false);
  try {
    open(access);
    if (engine_ == dialect::Engine::SQLite) rememberFiles();
    return;
  } catch (const DbError& e) {
    closeQuietly();
    if (!readableOnlyUnchanging(e, access)) throw;
  } catch (...) {
    closeQuietly();
    throw;
  }
  openFile(busyTimeoutMs, access, true);
  try {
    open(access);
    rememberFiles();
  } catch (...) {
    closeQuietly();
    throw;
  }
}

void DbConnection::closeQuietly() {
  // Nothing made here is removed: another program may have opened the
  // same new file meanwhile and be writing into it. An empty file left by
  // a failed first open is taken as a new database next time.
  link_.reset();
}

bool DbConnection::readableOnlyUnchanging(const DbError& e, Access access) const {
  // Reading a database in write-ahead logging needs its -shm file, which the
  // engine makes beside the database. In a folder that cannot be written (a
  // copy on a read-only share) it cannot, and a reader is refused, though
  // without a -wal file the database file holds everything.
  if (engine_ != dialect::Engine::SQLite || access != Access::ReadOnly) return false;
  if (e.engineCode() != 8 && e.engineCode() != 14) return false;
  if (QFileInfo::exists(path_ + QStringLiteral("-shm")) || !isWalDatabase(path_)) return false;
  const QFileInfo wal(path_ + QStringLiteral("-wal"));
  if (wal.exists() && wal.size() > 0)
    fail(path_,
         QStringLiteral("jej ostatnie zmiany są w pliku \"%1\", którego nie da się odczytać bez pliku \"%2\", a "
                        "tego nie można utworzyć w jej folderze; skopiuj bazę danych razem z plikiem -wal do folderu "
                        "z prawem zapisu albo otwórz ją raz programem tam, gdzie wolno pisać (zmiany trafią wtedy do "
                        "pliku bazy danych)")
             .arg(QDir::toNativeSeparators(wal.filePath()), QDir::toNativeSeparators(path_ + QStringLiteral("-shm"))),
         e.engineCode());
  return true;
}

void DbConnection::openFile(int busyTimeoutMs, Access access, bool unchanging) {
  const QString& path = path_;
  if (const QString refused = dialect::refusedFileName(path); !refused.isEmpty()) fail(path, refused);
  const QFileInfo info(path);
  if (info.isDir()) fail(path, QStringLiteral("w tym miejscu jest folder, a nie plik"));
  const bool existed = info.exists();
  if (existed && !info.isFile()) fail(path, QStringLiteral("to nie jest zwykły plik"));
  if (access == Access::ReadOnly && !existed) fail(path, QStringLiteral("nie ma takiego pliku"));
  if (access == Access::ReadOnly && info.size() == 0)
    fail(path, QStringLiteral("plik jest pusty: baza danych nie została jeszcze utworzona"));

  const QString folder = info.absolutePath();
  const QFileInfo folderInfo(folder);
  if (!existed) {
    if (folderInfo.exists() && !folderInfo.isDir())
      fail(path, QStringLiteral("\"%1\" nie jest folderem").arg(QDir::toNativeSeparators(folder)));
    if (!makePrivateFolders(folder))
      fail(path, QStringLiteral("nie można utworzyć folderu \"%1\"").arg(QDir::toNativeSeparators(folder)));
    createPrivateFile(path);
    if (!QFileInfo::exists(path) && !folderTakesFiles(folder)) fail(path, unwritableFolderReason(folder), 8);
  } else if (access == Access::ReadWrite && !info.isWritable()) {
    fail(path, reasonFor(8, {}), 8);
  } else if (access == Access::ReadWrite && !folderInfo.isWritable()) {
    fail(path, unwritableFolderReason(folder), 8);
  }

  lockWaitMs_ = busyTimeoutMs;
  SqliteConnection::Settings settings;
  settings.readOnly = access == Access::ReadOnly;
  settings.busyTimeoutMs = busyTimeoutMs;
  if (unchanging) {
    // Read without the -shm file, as a file nobody changes meanwhile.
    settings.name =
        QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded) + QStringLiteral("?immutable=1");
    settings.uri = true;
  } else {
    settings.name = path;
  }
  link_ = std::make_unique<SqliteConnection>(std::move(settings));
}

void DbConnection::openServer(const QString& given, int busyTimeoutMs) {
  QString error;
  const std::optional<dialect::ServerAddress> address = dialect::parseServerAddress(given, &error);
  if (!address) fail(path_, error);
  path_ = address->shown;
  if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
    fail(path_, QStringLiteral("brak sterownika serwera PostgreSQL (pakiet libqt6sql6-psql)"));
  ServerConnection::Settings settings;
  settings.host = address->host;
  settings.port = address->port;
  settings.database = address->database;
  settings.user = address->user;
  // Given to the driver in memory only; libpq's password file, when it has
  // an entry, is used when this is empty.
  if (passwordSource()) settings.password = passwordSource()();
  settings.options = address->options;
  // A server that does not answer is reported instead of waited for.
  if (!settings.options.contains(QLatin1String("connect_timeout=")))
    settings.options +=
        (settings.options.isEmpty() ? QString() : QStringLiteral(";")) + QStringLiteral("connect_timeout=10");
  // The server's notices (an upgrade's "does not exist, skipping") are not
  // the operator's business; libpq would print them on standard error.
  if (!settings.options.contains(QLatin1String("options=")))
    settings.options += QStringLiteral(";options='-c client_min_messages=warning'");
  link_ = std::make_unique<ServerConnection>(settings);
  // Stations take turns writing into the server as a matter of course; a
  // write waits for another's group of stores far longer than for a file.
  lockWaitMs_ = std::max(busyTimeoutMs, 30000);
}

void DbConnection::open(Access access) {
  const bool writingFile = engine_ == dialect::Engine::SQLite && access == Access::ReadWrite;
  const auto reason = [&](int code, const QString& detail) {
    return writingFile ? writingReason(path_, code, detail) : reasonFor(code, detail);
  };
  if (const std::optional<EngineConnection::Failure> f = link_->connect()) {
    // The server's own words say best why it cannot be reached.
    fail(path_, engine_ == dialect::Engine::PostgreSQL ? f->text : reason(f->code, f->text), f->code);
  }
  try {
    for (const QString& sql : dialect::sessionSetup(engine_, lockWaitMs_, access == Access::ReadOnly)) execute(sql);

    // Read before writing anything: a file that is not ours, corrupt or
    // locked is refused untouched.
    int version = 0;
    schema::State state = schema::inspect(*this, &version);
    // The tables and the version are read one after the other: another
    // program's upgrade committed in between looks like foreign tables, so
    // that verdict is only trusted when read again (under the write lock
    // when writing).
    if (state == schema::State::Foreign && access == Access::ReadOnly) state = schema::inspect(*this, &version);
    if (state != schema::State::Foreign || access == Access::ReadOnly) refuseUnusable(path_, state, version);
    schemaVersion_ = version;
    if (access == Access::ReadOnly) {
      // Read as it is; an older version lacks only what later versions added.
      if (state == schema::State::Empty) fail(path_, QStringLiteral("baza danych nie ma jeszcze tabel"));
      return;
    }
    if (state != schema::State::Current) {
      // Creating or upgrading happens under the write lock, and the state is
      // read again there: of several programs opening a new database at the
      // same moment exactly one creates the tables, the others find them.
      begin();
      try {
        state = schema::inspect(*this, &version);
        refuseUnusable(path_, state, version);
        schema::bringUpToDate(*this, state, version);
        commit();
        schemaVersion_ = schema::kVersion;
      } catch (...) {
        try {
          rollback();
        } catch (const DbError&) {
          // the first failure is the one worth reporting
        }
        throw;
      }
    }
    for (const QString& sql : dialect::afterOpen(engine_)) selectWaitingForOthers(sql);
  } catch (const OpenError&) {
    throw;
  } catch (const DbError& e) {
    fail(path_, reason(e.engineCode(), e.message()), e.engineCode());
  }
}

void DbConnection::rememberFiles() {
  // The engine opens the write-ahead log and its index with the first read.
  selectValue(QStringLiteral("PRAGMA user_version"));
  opened_.remember(path_);
}

bool DbConnection::emptyLogOfMovedFile() {
  if (engine_ != dialect::Engine::SQLite || inTransaction_) return false;
  endRead();
  try {
    // Answers busy (1) when another connection of this program still reads the log.
    const QList<QVariantList> rows = select(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    return !rows.isEmpty() && !rows.first().isEmpty() && rows.first().first().toInt() == 0;
  } catch (const DbError&) {
    return false;
  }
}

void DbConnection::selectWaitingForOthers(const QString& sql) {
  // Switching a new file to write-ahead logging upgrades a read lock to a
  // write lock inside one statement; the engine reports another program's
  // lock at once then instead of waiting for it, so the wait is done here.
  QElapsedTimer waited;
  waited.start();
  for (int pause = 5;; pause = std::min(pause * 2, 100)) {
    try {
      selectValue(sql);
      return;
    } catch (const DbError& e) {
      if (engine_ != dialect::Engine::SQLite || e.engineCode() != DbError::kBusy || waited.elapsed() >= lockWaitMs_)
        throw;
    }
    QThread::msleep(static_cast<unsigned long>(pause));
  }
}

DbConnection::~DbConnection() {
  listeners_.clear();
  if (inTransaction_) {
    try {
      rollback();
    } catch (const DbError&) {
      // closing the connection discards the transaction all the same
    }
  }
  link_.reset();
}

void DbConnection::run(const QString& sql, const QVariantList& values, const EngineConnection::RowSink* row,
                       int* changes) {
  ++statementsRun_;
  if (const std::optional<EngineConnection::Failure> f = link_->run(sql, values, row, changes))
    throw DbError(QStringLiteral("Błąd bazy danych: %1").arg(reasonFor(f->code, f->text)), f->code);
}

QList<QVariantList> DbConnection::select(const QString& sql, const QVariantList& values) {
  QList<QVariantList> rows;
  const EngineConnection::RowSink collect = [&](const QVariantList& r) { rows.append(r); };
  run(sql, values, &collect, nullptr);
  return rows;
}

void DbConnection::forEachRow(const QString& sql, const QVariantList& values,
                              const std::function<void(const QVariantList&)>& row) {
  run(sql, values, &row, nullptr);
}

QVariant DbConnection::selectValue(const QString& sql, const QVariantList& values) {
  const QList<QVariantList> rows = select(sql, values);
  if (rows.isEmpty() || rows.first().isEmpty()) return {};
  return rows.first().first();
}

int DbConnection::execute(const QString& sql, const QVariantList& values) {
  int changes = 0;
  run(sql, values, nullptr, &changes);
  return changes;
}

bool DbConnection::canCopyRows() const { return link_->canCopy(); }

void DbConnection::copyRows(const QString& table, const QStringList& columns, const std::vector<QVariantList>& rows) {
  if (rows.empty()) return;
  ++statementsRun_;
  if (const std::optional<EngineConnection::Failure> f = link_->copyIn(table, columns, copytext::rows(rows)))
    throw DbError(QStringLiteral("Błąd bazy danych: %1").arg(reasonFor(f->code, f->text)), f->code);
}

DbConnection::ReadTogether::ReadTogether(DbConnection& db) : db_(db) {
  if (db_.readScopes_++ > 0 || db_.inTransaction_ || db_.engine_ != dialect::Engine::SQLite) return;
  try {
    db_.execute(QStringLiteral("BEGIN"));
    db_.readOpen_ = true;
  } catch (const DbError&) {
    // Read statement by statement, as without the scope.
  }
}

DbConnection::ReadTogether::~ReadTogether() {
  if (--db_.readScopes_ == 0) db_.endRead();
}

void DbConnection::endRead() {
  if (!readOpen_) return;
  readOpen_ = false;
  try {
    execute(QStringLiteral("COMMIT"));
  } catch (const DbError&) {
    try {
      execute(QStringLiteral("ROLLBACK"));
    } catch (const DbError&) {
      // Nothing was written; the engine ends the transaction with the connection.
    }
  }
}

void DbConnection::begin(dialect::WriteLock lock) {
  if (inTransaction_) throw DbError(QStringLiteral("Transakcja jest już rozpoczęta."));
  endRead();
  const QStringList steps = dialect::beginWrite(engine_, lock);
  execute(steps.first());
  try {
    for (qsizetype i = 1; i < steps.size(); ++i) selectValue(steps[i]);
  } catch (const DbError&) {
    endLostTransaction();
    throw;
  }
  inTransaction_ = true;
  transactionLost_ = false;
  shared_ = lock == dialect::WriteLock::Shared && engine_ == dialect::Engine::PostgreSQL;
}

void DbConnection::commit() {
  if (!inTransaction_) throw DbError(QStringLiteral("Brak rozpoczętej transakcji."));
  if (transactionLost_) {
    inTransaction_ = false;
    transactionLost_ = false;
    endLostTransaction();
    changed();
    throw DbError(QStringLiteral("Transakcja została wycofana przez bazę danych; nic z niej nie zapisano."));
  }
  if (const QString check = dialect::commitCheck(engine_); !check.isEmpty()) selectValue(check);
  execute(QStringLiteral("COMMIT"));
  inTransaction_ = false;
  if (notifyPending_) notify();
}

void DbConnection::rollback() {
  if (!inTransaction_) return;
  inTransaction_ = false;
  if (transactionLost_) {
    transactionLost_ = false;
    endLostTransaction();
    changed();
    return;
  }
  try {
    execute(QStringLiteral("ROLLBACK"));
  } catch (const DbError&) {
    changed();
    throw;
  }
  changed();
}

void DbConnection::endLostTransaction() {
  // Whatever the engine still holds of it is undone, so the connection never
  // keeps the write lock; "no transaction is active" is the usual answer.
  try {
    execute(QStringLiteral("ROLLBACK"));
  } catch (const DbError&) {
    // nothing was left to undo
  }
}

bool DbConnection::noticeOthersWrites() {
  QVariant mark;
  try {
    mark = selectValue(dialect::othersWritesMarkSql(engine_));
  } catch (const DbError&) {
    // Unknown: told anyway, the tables read afresh say what is there.
  }
  if (mark.isValid() && mark == othersMark_) return false;
  othersMark_ = mark;
  changed();
  return true;
}

void DbConnection::notify() {
  // Inside a transaction the listeners hear of its writes once, at its end:
  // a window showing the tables need not redraw for every file of a batch.
  if (inTransaction_) {
    notifyPending_ = true;
    return;
  }
  notifyPending_ = false;
  // A listener may add or remove listeners; walk a copy, skipping those
  // removed meanwhile.
  const auto listeners = listeners_;
  for (const auto& listener : listeners) {
    const bool stillThere =
        std::any_of(listeners_.cbegin(), listeners_.cend(), [&](const auto& l) { return l.first == listener.first; });
    if (stillThere) listener.second();
  }
}

int DbConnection::addListener(std::function<void()> listener) {
  listeners_.emplace_back(++nextListenerId_, std::move(listener));
  return nextListenerId_;
}

void DbConnection::removeListener(int id) {
  std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}
