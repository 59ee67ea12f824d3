/*
 * Gives tests a connection of their own through Qt's SQL classes, to SQLite by default or to
 * PostgreSQL when the path is such an address. Each object registers a uniquely named connection
 * and takes it off Qt's list when destroyed. The statement methods differ in how they report
 * trouble: run, rows and value record a test failure, while tryExec and tryValue hand the outcome
 * to the caller. snapshotFolder needs no connection; it turns a folder tree into text that can be
 * compared before and after an action.
 */
#include "RawDb.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>
#include <QUrlQuery>
#include <atomic>

namespace {
// Qt's connection names are shared by the whole process and a second use of a name replaces the
// first connection. The counter is atomic because tests also make a RawDb in other threads.
std::atomic<int> counter{0};
}

RawDb::RawDb(const QString& path) : name_(QStringLiteral("raw-%1").arg(++counter)) {
  if (path.startsWith(QLatin1String("postgresql://"))) {
    // A database on the test server, reached as the address says.
    const QUrl url(path);
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
    // A host in the query part names the server's socket folder and wins over the host in the
    // address itself.
    const QString socket = QUrlQuery(url).queryItemValue(QStringLiteral("host"));
    db_.setHostName(socket.isEmpty() ? url.host() : socket);
    db_.setPort(url.port(5432));
    db_.setUserName(url.userName());
    // The path begins with a slash that is not part of the name: "/results" gives "results".
    db_.setDatabaseName(url.path().mid(1));
    EXPECT_TRUE(db_.open()) << db_.lastError().text().toStdString();
    return;
  }
  db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
  db_.setDatabaseName(path);
  // Waits at most 50 ms for a lock, so a test that meets one gets its answer quickly.
  db_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=50"));
  EXPECT_TRUE(db_.open()) << db_.lastError().text().toStdString();
}

RawDb::~RawDb() {
  db_.close();
  // Qt wants no handle left when a connection is removed, so the member is emptied first.
  db_ = QSqlDatabase();
  QSqlDatabase::removeDatabase(name_);
}

bool RawDb::tryExec(const QString& sql, const QVariantList& values) {
  QSqlQuery q(db_);
  // Without values the text goes as it is: the server prepares no DDL.
  if (values.isEmpty()) return q.exec(sql);
  if (!q.prepare(sql)) return false;
  for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
  return q.exec();
}

void RawDb::run(const QString& sql, const QVariantList& values) {
  QSqlQuery q(db_);
  // The && skips binding and running when prepare fails, and q then still holds the error reported
  // below.
  const bool ok = values.isEmpty() ? q.exec(sql) : (q.prepare(sql) && [&] {
    for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
    return q.exec();
  }());
  EXPECT_TRUE(ok) << sql.toStdString() << ": " << q.lastError().text().toStdString();
}

QList<QVariantList> RawDb::rows(const QString& sql, const QVariantList& values) {
  QSqlQuery q(db_);
  // Has to be set before the statement runs. Rows are read once from first to last, so the driver
  // need not keep them.
  q.setForwardOnly(true);
  if (values.isEmpty()) {
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
  } else {
    EXPECT_TRUE(q.prepare(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
    EXPECT_TRUE(q.exec()) << sql.toStdString() << ": " << q.lastError().text().toStdString();
  }
  QList<QVariantList> out;
  while (q.next()) {
    QVariantList row;
    for (int i = 0; i < q.record().count(); ++i) row << q.value(i);
    out << row;
  }
  return out;
}

QVariant RawDb::value(const QString& sql, const QVariantList& values) {
  const QList<QVariantList> r = rows(sql, values);
  // No row gives an invalid QVariant, whose toInt() is 0, so a caller expecting 0 cannot tell the
  // two apart.
  return r.isEmpty() ? QVariant() : r.first().value(0);
}

std::optional<QVariant> RawDb::tryValue(const QString& sql) {
  QSqlQuery q(db_);
  // A failed statement and one without rows both give nullopt, while a stored NULL comes back as a
  // null QVariant inside the optional.
  if (!q.exec(sql) || !q.next()) return std::nullopt;
  return q.value(0);
}

// A file a.txt and a folder b holding c come out as "a.txt:hash;b/{c:hash;};". Sorting by name
// keeps the text the same for the same content.
QString snapshotFolder(const QString& dir) {
  QString out;
  const QFileInfoList entries =
      QDir(dir).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
  for (const QFileInfo& fi : entries) {
    out += fi.fileName();
    if (fi.isDir()) {
      out += QStringLiteral("/{") + snapshotFolder(fi.absoluteFilePath()) + QStringLiteral("}");
    } else {
      QFile f(fi.absoluteFilePath());
      // A file that cannot be read adds only its name, so a change in its content goes unnoticed.
      if (f.open(QIODevice::ReadOnly))
        out += QLatin1Char(':') +
               QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex());
    }
    out += QLatin1Char(';');
  }
  return out;
}
