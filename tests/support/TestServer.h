#pragma once

#include <QString>
#include <string>

// The engines a suite runs its cases on.
enum class TestEngine { SQLite, PostgreSQL };
std::string engineName(TestEngine engine);  // for the names of parameterised cases

// The PostgreSQL server the test run started (scripts/pg-test-server, a
// CTest fixture), found through ORBANTA_TEST_SERVER_STATE.
namespace testserver {
// The address of the server's maintenance database; empty when no server runs.
QString maintenanceAddress();
// Why there is no server, for the message of a skipped case.
QString missingReason();
// Runs a statement on the maintenance database as the server's owner.
bool exec(const QString& sql, QString* error = nullptr);
// The port and socket folder of the running server.
int port();
QString socketFolder();
}  // namespace testserver

// A fresh empty database of one engine: a file in `folder`, or a new
// database on the test server, dropped again at the end. `alias()` is what
// the program is given; empty when the engine is not available.
class EngineDatabase {
 public:
  EngineDatabase(TestEngine engine, const QString& folder);
  ~EngineDatabase();
  EngineDatabase(const EngineDatabase&) = delete;
  EngineDatabase& operator=(const EngineDatabase&) = delete;

  bool available() const { return !alias_.isEmpty(); }
  const QString& alias() const { return alias_; }
  TestEngine engine() const { return engine_; }
  // The server database's name; empty for a file.
  const QString& serverName() const { return serverName_; }

 private:
  TestEngine engine_;
  QString alias_;
  QString serverName_;
};

// Skips the current case when the engine's database is not available.
#define SKIP_WITHOUT_ENGINE(database)                                                             \
  do {                                                                                            \
    if (!(database).available())                                                                  \
      GTEST_SKIP() << "no PostgreSQL test server: " << testserver::missingReason().toStdString(); \
  } while (false)
