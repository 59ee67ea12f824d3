/*
 * Reads the test server's details from small text files in one state folder and makes a separate
 * database on it for each object that asks for PostgreSQL. When there is no server or the creation
 * fails, the alias stays empty, which is how a suite knows to skip.
 */
#include "support/TestServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>
#include <atomic>

namespace {

// Shared by connection names and database names, so neither repeats within a process. The first
// database takes 1 and the connection that creates it takes 2.
std::atomic<int> databaseCounter{0};

// An unset variable, an unreadable file and a blank file all give an empty string, which callers
// take as "not there".
QString stateFile(const char* name) {
  const QString state = qEnvironmentVariable("ORBANTA_TEST_SERVER_STATE");
  if (state.isEmpty()) return {};
  QFile f(state + QLatin1Char('/') + QLatin1String(name));
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll()).trimmed();
}

}  // namespace

std::string engineName(TestEngine engine) { return engine == TestEngine::SQLite ? "SQLite" : "PostgreSQL"; }

namespace testserver {

QString maintenanceAddress() { return stateFile("address"); }

QString missingReason() {
  if (qEnvironmentVariable("ORBANTA_TEST_SERVER_STATE").isEmpty())
    return QStringLiteral("ORBANTA_TEST_SERVER_STATE is not set (run the suite through ctest)");
  const QString skipped = stateFile("skipped");
  return skipped.isEmpty() ? QStringLiteral("the server was not started") : skipped;
}

int port() { return stateFile("port").toInt(); }
QString socketFolder() { return stateFile("socket"); }

bool exec(const QString& sql, QString* error) {
  const QString name = QStringLiteral("test-server-%1").arg(++databaseCounter);
  bool ok = false;
  {
    // The inner block destroys the query and the handle before removeDatabase below, which needs a
    // connection that is no longer in use.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    // libpq takes a host beginning with a slash as a socket folder, and the port then selects the
    // socket file in it.
    db.setHostName(socketFolder());
    db.setPort(port());
    db.setUserName(QStringLiteral("orbanta"));
    db.setDatabaseName(QStringLiteral("postgres"));
    if (db.open()) {
      QSqlQuery q(db);
      ok = q.exec(sql);
      if (!ok && error != nullptr) *error = q.lastError().text();
    } else if (error != nullptr) {
      *error = db.lastError().text();
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(name);
  return ok;
}

}  // namespace testserver

EngineDatabase::EngineDatabase(TestEngine engine, const QString& folder) : engine_(engine) {
  if (engine == TestEngine::SQLite) {
    alias_ = folder + QStringLiteral("/orbanta.sqlite");
    return;
  }
  if (testserver::maintenanceAddress().isEmpty()) return;
  // The process id keeps test programs running in parallel apart: process 4711 starts with
  // orbanta_t4711_1.
  serverName_ = QStringLiteral("orbanta_t%1_%2").arg(QCoreApplication::applicationPid()).arg(++databaseCounter);
  QString error;
  if (!testserver::exec(QStringLiteral("CREATE DATABASE %1").arg(serverName_), &error)) {
    qWarning("cannot create a test database: %s", qPrintable(error));
    // An empty name tells the destructor that there is nothing to drop.
    serverName_.clear();
    return;
  }
  alias_ = QStringLiteral("postgresql://orbanta@localhost:%1/%2?host=%3")
               .arg(testserver::port())
               .arg(serverName_, testserver::socketFolder());
}

EngineDatabase::~EngineDatabase() {
  // FORCE ends sessions still connected to the database, which would otherwise make the drop fail.
  if (!serverName_.isEmpty())
    testserver::exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(serverName_));
}
