#include "db/Dialect.h"

#include <QFileInfo>

#include <QUrl>
#include <QUrlQuery>

#include "db/DbError.h"

namespace dialect {
namespace {

// An arbitrary number that names the write lock among the server's advisory locks.
constexpr qint64 kWriteLockKey = 0x4F524241;
// The class of the persons' locks, the first of their two keys.
constexpr qint32 kPersonLockClass = 0x4F524250;

bool isAsciiLetter(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

#ifdef Q_OS_WIN
// CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0-9 and LPT0-9 (also with ¹²³), in any case.
bool isDeviceName(const QString& name) {
  for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
    if (name.compare(QLatin1String(device), Qt::CaseInsensitive) == 0) return true;
  if (name.size() != 4) return false;
  const QString kind = name.left(3);
  const bool port = kind.compare(QLatin1String("COM"), Qt::CaseInsensitive) == 0 ||
                    kind.compare(QLatin1String("LPT"), Qt::CaseInsensitive) == 0;
  return port && (isAsciiDigit(name[3]) || name[3] == u'¹' || name[3] == u'²' || name[3] == u'³');
}
#endif

bool startsWithScheme(const QString& text, const char* scheme) {
  return text.startsWith(QLatin1String(scheme), Qt::CaseInsensitive);
}

// The libpq settings an address may carry; passwords and the password
// command are not among them.
const char* const kAllowedSettings[] = {
    "sslmode",  "sslrootcert",      "sslcert",  "sslkey",     "sslcrl",          "connect_timeout",     "host",
    "hostaddr", "application_name", "passfile", "keepalives", "keepalives_idle", "target_session_attrs"};

bool allowedSetting(const QString& key) {
  for (const char* k : kAllowedSettings)
    if (key == QLatin1String(k)) return true;
  return false;
}

// A key may be named in a message only when it looks like a setting's name:
// a text typed in the key's place may be a secret.
QString keyForMessage(const QString& key) {
  // Checked by hand, as startsWithAnyScheme() says why.
  bool name = !key.isEmpty() && key.size() <= 41 && !isAsciiDigit(key[0]);
  for (const QChar c : key) name = name && (isAsciiLetter(c) || isAsciiDigit(c) || c == u'_');
  return name ? QStringLiteral(" \"%1\"").arg(key) : QString();
}

// Whether the text begins with a URL scheme and "://" ("https://").
// Written out rather than as a regular expression: this runs on worker
// threads too, and a regular expression's per-thread matching stack keeps a
// MinGW build of the program from ending once a worker thread has used it.
bool startsWithAnyScheme(const QString& text) {
  const qsizetype end = text.indexOf(QLatin1String("://"));
  if (end < 2 || !isAsciiLetter(text[0])) return false;
  for (qsizetype i = 1; i < end; ++i)
    if (!isAsciiLetter(text[i]) && !isAsciiDigit(text[i]) && text[i] != u'+' && text[i] != u'.' && text[i] != u'-')
      return false;
  return true;
}

// The driver joins the settings into one libpq connection text unquoted, so a
// space, quote or backslash in a value would start another setting there
// (a password, a user, a host). Such values are refused, never passed on.
bool safeValue(const QString& value) {
  for (const QChar c : value)
    if (c.isSpace() || c.category() == QChar::Other_Control || c == QLatin1Char('\'') || c == QLatin1Char('"') ||
        c == QLatin1Char('\\') || c == QLatin1Char(';'))
      return false;
  return true;
}

// libpq waits for ever with 0; a server that does not answer is reported in
// at most five minutes.
constexpr int kLongestConnectTimeout = 300;

QString addressHead(const QString& alias) {
  // The address without its settings: their values may hold what must not
  // be shown (a password given where it does not belong). A password typed
  // with "/", "?" or "#" in it is cut out as well, however the rest reads.
  QString head = alias.section(QLatin1Char('?'), 0, 0).section(QLatin1Char('#'), 0, 0);
  const qsizetype start = head.indexOf(QLatin1String("://"));
  if (start < 0) return head;
  const qsizetype authorityStart = start + 3;
  const qsizetype colon = head.indexOf(QLatin1Char(':'), authorityStart);
  const qsizetype at = head.lastIndexOf(QLatin1Char('@'));
  if (at < authorityStart) {
    // The user's part may run on past the cut: only the user is shown.
    if (alias.indexOf(QLatin1Char('@'), head.size()) >= 0 && colon >= 0) head.truncate(colon);
    return head;
  }
  if (colon >= 0 && colon < at) head.remove(colon, at - colon);
  return head;
}

}  // namespace

bool isServerAddress(const QString& alias) {
  return startsWithScheme(alias, "postgresql://") || startsWithScheme(alias, "postgres://");
}

QString refusedFileName(const QString& alias) {
  if (alias.trimmed().isEmpty()) return QStringLiteral("nie podano pliku bazy danych");
  // ":memory:" is SQLite's database in memory; a name beginning with ":" is
  // one of the program's built-in resources to Qt's file classes.
  if (alias.startsWith(QLatin1Char(':')) || startsWithScheme(alias, "file:") || startsWithAnyScheme(alias))
    return QStringLiteral(
        "to nie jest ścieżka pliku ani adres serwera; bazę danych podaje się jako ścieżkę pliku "
        "albo adres postgresql://");
#ifdef Q_OS_WIN
  // CON, NUL, AUX, COM1 ... name a device on Windows, with any extension
  // ("aux.sqlite") and in any folder: opening one blocks or writes nowhere.
  const QString base = QFileInfo(alias).fileName().trimmed();
  if (isDeviceName(base.section(QLatin1Char('.'), 0, 0)))
    return QStringLiteral("\"%1\" to nazwa urządzenia systemu Windows, a nie pliku").arg(base);
#endif
  return {};
}

std::optional<ServerAddress> parseServerAddress(const QString& address, QString* error) {
  const QUrl url(address, QUrl::StrictMode);
  if (!url.isValid() || !isServerAddress(address)) {
    *error = QStringLiteral("adres serwera bazy danych jest niepoprawny");
    return std::nullopt;
  }
  if (!url.password().isEmpty()) {
    *error = QStringLiteral(
        "adres serwera nie może zawierać hasła; hasło podaje się w pliku ~/.pgpass albo w kluczu "
        "Database/PASSWORD ustawień programu");
    return std::nullopt;
  }
  ServerAddress a;
  a.host = url.host();
  a.port = url.port(-1);
  a.user = url.userName();
  a.database = url.path().mid(1);
  if (a.database.contains(QLatin1Char('/'))) {
    *error = QStringLiteral("adres serwera bazy danych jest niepoprawny");
    return std::nullopt;
  }
  QStringList options;
  const QUrlQuery query(url);
  for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
    if (key.compare(QLatin1String("password"), Qt::CaseInsensitive) == 0 ||
        key.compare(QLatin1String("sslpassword"), Qt::CaseInsensitive) == 0) {
      *error =
          QStringLiteral(
              "adres serwera nie może zawierać hasła (ustawienie \"%1\"); hasło podaje się w pliku ~/.pgpass albo w "
              "kluczu Database/PASSWORD ustawień programu")
              .arg(key.toLower());
      return std::nullopt;
    }
    if (!allowedSetting(key)) {
      *error = QStringLiteral("nieznane ustawienie%1 w adresie serwera bazy danych").arg(keyForMessage(key));
      return std::nullopt;
    }
    if (!safeValue(value)) {
      *error = QStringLiteral(
                   "niedozwolony znak w ustawieniu \"%1\" adresu serwera (spacja, cudzysłów, apostrof, ukośnik "
                   "wsteczny, średnik)")
                   .arg(key);
      return std::nullopt;
    }
    if (key == QLatin1String("connect_timeout")) {
      bool ok = false;
      const int seconds = value.toInt(&ok);
      if (!ok || seconds < 1 || seconds > kLongestConnectTimeout) {
        *error = QStringLiteral("ustawienie \"connect_timeout\" adresu serwera musi być liczbą sekund od 1 do %1")
                     .arg(kLongestConnectTimeout);
        return std::nullopt;
      }
    }
    if (key == QLatin1String("host"))
      a.host = value;
    else
      options << key + QLatin1Char('=') + value;
  }
  a.options = options.join(QLatin1Char(';'));
  a.shown = addressHead(address);
  return a;
}

QString shownAlias(const QString& alias) { return isServerAddress(alias) ? addressHead(alias) : alias; }

QString tableNamesSql(Engine e) {
  if (e == Engine::PostgreSQL)
    return QStringLiteral(
        "SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema() "
        "AND table_type = 'BASE TABLE'");
  return QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'");
}

QString columnNamesSql(Engine e) {
  if (e == Engine::PostgreSQL)
    return QStringLiteral(
        "SELECT column_name FROM information_schema.columns WHERE table_schema = current_schema() "
        "AND table_name = ?");
  return QStringLiteral("SELECT name FROM pragma_table_info(?)");
}

QStringList sessionSetup(Engine e, int lockWaitMs, bool readOnly) {
  if (e == Engine::PostgreSQL) {
    QStringList out{QStringLiteral("SET client_encoding = 'UTF8'"),
                    QStringLiteral("SET lock_timeout = %1").arg(lockWaitMs)};
    if (readOnly) out << QStringLiteral("SET default_transaction_read_only = on");
    return out;
  }
  return {// FULL synchronisation makes every commit durable before it returns.
          QStringLiteral("PRAGMA synchronous=FULL"),
          // The per-file savepoints of a batch keep their undo data in memory.
          QStringLiteral("PRAGMA temp_store=MEMORY"),
          // A large page cache keeps the indexes of a big database in memory,
          // so storing does not slow down as the tables grow.
          QStringLiteral("PRAGMA cache_size=-65536")};
}

QStringList afterOpen(Engine e) {
  // Write-ahead logging lets the browsing read while an import writes; the
  // server does that by itself.
  // Copying the log into the database costs two disk syncs; doing it per
  // 32 MB of log rather than per 4 MB spares a batch most of them.
  if (e == Engine::SQLite)
    return {QStringLiteral("PRAGMA journal_mode=WAL"), QStringLiteral("PRAGMA wal_autocheckpoint=8000")};
  return {};
}

QStringList beginWrite(Engine e, WriteLock lock) {
  if (e == Engine::PostgreSQL) {
    const QString take = lock == WriteLock::Shared ? QStringLiteral("SELECT pg_advisory_xact_lock_shared(%1)")
                                                   : QStringLiteral("SELECT pg_advisory_xact_lock(%1)");
    return {QStringLiteral("BEGIN"), take.arg(kWriteLockKey)};
  }
  // Take the write lock at once, so a locked database is found before any work.
  return {QStringLiteral("BEGIN IMMEDIATE")};
}

QString personLockSql(Engine e, bool wait) {
  if (e != Engine::PostgreSQL) return {};
  // Two 32-bit keys: a space of their own among the server's advisory locks,
  // apart from the write lock's one 64-bit key.
  const QString take = wait ? QStringLiteral("SELECT pg_advisory_xact_lock(%1, hashtext(?))")
                            : QStringLiteral("SELECT pg_try_advisory_xact_lock(%1, hashtext(?))");
  return take.arg(kPersonLockClass);
}

QString personLocksSql(Engine e, int count) {
  if (e != Engine::PostgreSQL || count < 1) return {};
  QStringList rows{QStringLiteral("(CAST(? AS text))")};
  for (int i = 1; i < count; ++i) rows << QStringLiteral("(?)");
  // The keys are sorted in a subquery whose rows the outer query reads in
  // their order; OFFSET 0 keeps the server from moving the locks into it.
  return QStringLiteral(
             "SELECT COUNT(pg_advisory_xact_lock(%1, s.h)) FROM (SELECT DISTINCT hashtext(v.id) AS h "
             "FROM (VALUES %2) AS v (id) ORDER BY h OFFSET 0) s")
      .arg(kPersonLockClass)
      .arg(rows.join(QStringLiteral(", ")));
}

QString personTryLocksSql(Engine e, int count) {
  if (e != Engine::PostgreSQL || count < 1) return {};
  QStringList rows{QStringLiteral("(CAST(? AS text))")};
  for (int i = 1; i < count; ++i) rows << QStringLiteral("(?)");
  return QStringLiteral("SELECT v.id FROM (VALUES %2) AS v (id) WHERE pg_try_advisory_xact_lock(%1, hashtext(v.id))")
      .arg(kPersonLockClass)
      .arg(rows.join(QStringLiteral(", ")));
}

QString othersWritesMarkSql(Engine e) {
  if (e == Engine::PostgreSQL) return QStringLiteral("SELECT SUM(n)::bigint FROM changes");
  return QStringLiteral("PRAGMA data_version");
}

QString commitCheck(Engine e) { return e == Engine::PostgreSQL ? QStringLiteral("SELECT 1") : QString(); }

int errorCode(Engine e, const QSqlError& error) {
  const QString native = error.nativeErrorCode();
  if (e == Engine::SQLite) {
    bool ok = false;
    const int code = native.toInt(&ok);
    return ok ? (code & 0xff) : 0;  // extended codes carry the primary code in the low byte
  }
  // The server's SQLSTATE; a failure without one is the connection's own.
  if (native.isEmpty()) return DbError::kConnectionLost;
  if (native == QLatin1String("40001") || native == QLatin1String("40P01")) return DbError::kAborted;
  if (native == QLatin1String("55P03")) return DbError::kBusy;  // lock not available
  if (native == QLatin1String("25006")) return DbError::kReadOnly;
  if (native == QLatin1String("53100")) return DbError::kFull;  // disk full
  // Out of memory, too many connections, the lock table full (53200, 53300,
  // 53400): said as the server's own words, not as a full disk.
  if (native.startsWith(QLatin1String("53"))) return DbError::kNoResources;
  if (native.startsWith(QLatin1String("08")) || native.startsWith(QLatin1String("57P")))
    return DbError::kConnectionLost;  // connection failure, server shut down
  if (native.startsWith(QLatin1String("58")) || native == QLatin1String("XX001") || native == QLatin1String("XX002"))
    return DbError::kIoError;  // system error, data corrupted
  if (native == QLatin1String("42501") || native.startsWith(QLatin1String("28")))
    return DbError::kReadOnly;  // no privilege, authorisation refused
  return 0;
}

}  // namespace dialect
