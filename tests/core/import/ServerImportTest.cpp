// A batch import into a server database: what a station does when the
// server ends its transaction or goes away in the middle of a batch.

#include <gtest/gtest.h>

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

#include "BoxesShown.h"
#include "ResultLines.h"
#include "core/db/RawDb.h"
#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/Dialect.h"
#include "import/BatchImport.h"
#include "import/ImportOneFile.h"
#include "results/ResultFile.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"
#include "support/TestServer.h"

namespace {

QString pesel(int i) { return QStringLiteral("9%1").arg(i, 10, 10, QLatin1Char('0')); }
QString idOf(int i) { return QStringLiteral("ŁŻ") + pesel(i); }

class ServerBatch : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_ENGINE(database);
    connection = std::make_unique<DbConnection>(database.alias(), 50);
  }
  // One hearing result of child `i` per file, in name order.
  QStringList writeFiles(int first, int count, QDate date = QDate(2005, 3, 7)) {
    QStringList paths;
    for (int i = first; i < first + count; ++i) {
      const QString path = results + QStringLiteral("/%1.txt").arg(i, 4, 10, QLatin1Char('0'));
      lines::writeResultFile(path, lines::hearing(QStringLiteral("Łucja"), QStringLiteral("Żak"), pesel(i), i), date);
      paths << path;
    }
    return paths;
  }
  int left() const { return int(QDir(results).entryList({QStringLiteral("*.txt")}, QDir::Files).size()); }

  TestEnvironment env;
  EngineDatabase database{TestEngine::PostgreSQL, env.root()};
  QString results = env.makeDir(QStringLiteral("wyniki"));
  ScriptedDialogs dialogs;
  std::unique_ptr<DbConnection> connection;
};

TEST_F(ServerBatch, LosingTheServerKeepsTheFilesOfTheGroupNotCommittedAndSaysSo) {
  const QStringList paths = writeFiles(0, 30);
  BatchHooks hooks;
  hooks.starting = [&](const QString& path) {
    // The server ends this station's connection before the 25th file.
    if (path == paths[24]) {
      ASSERT_TRUE(testserver::exec(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                                  "WHERE datname = '%1'")
                                       .arg(database.serverName())));
    }
  };
  BatchGrouping grouping;
  grouping.files = 10;
  grouping.milliseconds = 3600 * 1000;
  const BatchCounts counts = importBatch(*connection, paths, showingBoxes(hooks), grouping);

  EXPECT_EQ(counts.imported, 20);
  EXPECT_EQ(left(), 10);  // the third group's four stored files, the one that failed, the five not reached
  for (int i = 20; i < 30; ++i) EXPECT_TRUE(QFileInfo::exists(paths[i])) << i;
  ASSERT_FALSE(dialogs.boxes().isEmpty());
  const QString last = dialogs.boxes().last().text;
  EXPECT_TRUE(last.contains(QStringLiteral("zostały na miejscu"))) << last.toStdString();
  EXPECT_TRUE(last.contains(QStringLiteral("serwerem"))) << last.toStdString();

  // Once the server is back, the files left are imported, none twice.
  connection.reset();
  DbConnection again(database.alias(), 50);
  QStringList rest;
  for (const QString& name : QDir(results).entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name))
    rest << results + QLatin1Char('/') + name;
  EXPECT_EQ(importBatch(again, rest).imported, 10);
  RawDb raw(database.alias());
  EXPECT_EQ(raw.value(QStringLiteral("SELECT COUNT(*) FROM audimo")).toInt(), 30);
  EXPECT_EQ(raw.value(QStringLiteral("SELECT COUNT(*) FROM journal")).toInt(), 30);
  EXPECT_EQ(left(), 0);
}

// A box of the batch left open holds no server lock: another station takes
// the write lock at once, and the group before the box is stored already.
TEST_F(ServerBatch, NoWriteLockIsHeldWhileABoxIsOpen) {
  const QStringList good = writeFiles(0, 2);
  const QString bad = results + QStringLiteral("/0000-zle.txt");
  lines::writeResultFile(bad, QStringLiteral("XX"));
  bool lockFree = false;
  int storedMeanwhile = -1;
  dialogs.onBox = [&](const ScriptedDialogs::Box&) {
    RawDb other(database.alias());
    EXPECT_TRUE(other.tryExec(QStringLiteral("BEGIN")));
    lockFree = other.value(QStringLiteral("SELECT pg_try_advisory_xact_lock(%1)").arg(0x4F524241)).toBool();
    EXPECT_TRUE(other.tryExec(QStringLiteral("ROLLBACK")));
    storedMeanwhile = other.value(QStringLiteral("SELECT COUNT(*) FROM audimo")).toInt();
  };
  BatchGrouping grouping;
  grouping.milliseconds = 3600 * 1000;
  const BatchCounts counts = importBatch(*connection, {good[0], bad, good[1]}, showingBoxes(), grouping);
  dialogs.onBox = nullptr;
  EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral(" Niewłaściwy format pliku. ")});
  EXPECT_TRUE(lockFree);
  EXPECT_EQ(storedMeanwhile, 1);
  EXPECT_EQ(counts.imported, 2);
  EXPECT_EQ(left(), 0);
}

// Another program holds a row this station needs and then waits for this
// station's write lock: the server breaks the deadlock by undoing the
// station's group, which the batch does again without a word to the operator.
TEST_F(ServerBatch, AGroupTheServerUndoesIsDoneAgainUnnoticed) {
  writeFiles(5, 1);
  ASSERT_EQ(importBatch(*connection, {results + QStringLiteral("/0005.txt")}).imported, 1);
  const QStringList paths = writeFiles(0, 10, QDate(2005, 3, 8));  // the 6th is the same child again

  std::atomic<bool> holding{false};
  std::atomic<bool> lockTaken{false};
  std::atomic<bool> batchDone{false};
  std::atomic<bool> tookItMidBatch{false};
  QString failure;
  std::thread other([&] {
    const QString name = QStringLiteral("other");
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
      db.setHostName(testserver::socketFolder());
      db.setPort(testserver::port());
      db.setUserName(QStringLiteral("orbanta"));
      db.setDatabaseName(database.serverName());
      QSqlQuery q(db);
      auto run = [&](const QString& sql) {
        if (!q.exec(sql) && failure.isEmpty()) failure = sql + QStringLiteral(": ") + q.lastError().text();
      };
      if (db.open()) {
        run(QStringLiteral("BEGIN"));
        // This side never gives up first: the station is the one undone.
        run(QStringLiteral("SET LOCAL deadlock_timeout = '60s'"));
        run(QStringLiteral("UPDATE person SET S = S WHERE Id = '%1'").arg(idOf(5)));
        holding = true;
        // Until the station waits for the row, holding its write lock.
        for (int i = 0; i < 6000; ++i) {
          // Waits of this database's connections only: other suites share the server.
          run(QStringLiteral(
              "SELECT COUNT(*) FROM pg_locks WHERE NOT granted AND locktype = 'transactionid' AND pid IN "
              "(SELECT pid FROM pg_stat_activity WHERE datname = current_database())"));
          if (q.next() && q.value(0).toInt() > 0) break;
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        run(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(0x4F524241));
        lockTaken = true;
        tookItMidBatch = !batchDone;
        run(QStringLiteral("ROLLBACK"));
      } else {
        failure = db.lastError().text();
        holding = true;
      }
      db.close();
    }
    QSqlDatabase::removeDatabase(name);
  });
  while (!holding) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  BatchGrouping grouping;
  grouping.milliseconds = 3600 * 1000;
  QList<int> told;  // each file's progress, once, the file the undoing met included
  BatchHooks hooks;
  hooks.progress = [&told](int index) { told << index; };
  const BatchCounts counts = importBatch(*connection, paths, showingBoxes(hooks), grouping);
  batchDone = true;
  std::sort(told.begin(), told.end());
  EXPECT_EQ(told, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  other.join();
  EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
  EXPECT_TRUE(lockTaken);
  EXPECT_TRUE(tookItMidBatch);  // the station's group was undone, releasing its lock
  EXPECT_EQ(counts.imported, 10);
  EXPECT_EQ(counts.bad, 0);
  EXPECT_TRUE(dialogs.boxes().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(left(), 0);
  RawDb raw(database.alias());
  EXPECT_EQ(raw.value(QStringLiteral("SELECT COUNT(*) FROM audimo")).toInt(), 11);
  EXPECT_EQ(raw.value(QStringLiteral("SELECT S FROM person WHERE Id = ?"), {idOf(5)}).toInt(), 2);
  EXPECT_EQ(raw.value(QStringLiteral("SELECT COUNT(*) FROM journal")).toInt(), 11);
}

// Batches of several stations hold the write lock together; every other
// writer (a delete, an upgrade, one file imported from the window) holds it
// alone, so it never meets a batch.
TEST_F(ServerBatch, BatchesHoldTheWriteLockTogetherAndEveryOtherWriterAlone) {
  const QString lock = QString::number(0x4F524241);
  RawDb other(database.alias());
  const auto free = [&](const char* take) {
    EXPECT_TRUE(other.tryExec(QStringLiteral("BEGIN")));
    const bool taken = other.value(QStringLiteral("SELECT %1(%2)").arg(QLatin1String(take), lock)).toBool();
    EXPECT_TRUE(other.tryExec(QStringLiteral("ROLLBACK")));
    return taken;
  };
  DbConnection first(database.alias(), DbConnection::kDefaultBusyTimeoutMs),
      second(database.alias(), DbConnection::kDefaultBusyTimeoutMs),
      alone(database.alias(), DbConnection::kDefaultBusyTimeoutMs);
  first.begin(dialect::WriteLock::Shared);
  second.begin(dialect::WriteLock::Shared);  // does not wait for the first
  EXPECT_TRUE(free("pg_try_advisory_xact_lock_shared"));
  EXPECT_FALSE(free("pg_try_advisory_xact_lock"));
  first.commit();
  second.commit();
  alone.begin();
  EXPECT_FALSE(free("pg_try_advisory_xact_lock_shared"));
  alone.commit();
}

// Another station is storing a result of the same child: this station's
// batch does not wait for it holding what it stored (it commits first),
// waits for that station's commit, and then stores the child's results
// numbered after it.
TEST_F(ServerBatch, AStationWaitsForAChildAnotherStationIsStoringAndNumbersItsResultsAfter) {
  const QString child = env.makeDir(QStringLiteral("inne")) + QStringLiteral("/0001.txt");
  lines::writeResultFile(child, lines::hearing(QStringLiteral("Łucja"), QStringLiteral("Żak"), pesel(1), 9),
                         QDate(2005, 3, 1));
  QStringList paths;
  for (int day : {7, 8}) {
    paths << results + QStringLiteral("/0001-%1.txt").arg(day);
    lines::writeResultFile(paths.last(), lines::hearing(QStringLiteral("Łucja"), QStringLiteral("Żak"), pesel(1), day),
                           QDate(2005, 3, day));
  }
  std::atomic<bool> holding{false};
  std::atomic<bool> waitSeen{false};
  QString failure;
  std::thread other([&] {
    try {
      DbConnection station(database.alias(), DbConnection::kDefaultBusyTimeoutMs);
      station.begin(dialect::WriteLock::Shared);
      const std::optional<ResultFileStart> start = readResultFileStart(child);
      if (!start || importOneFile(station, *start, child) != ImportResult::Imported)
        failure = QStringLiteral("not stored");
      holding = true;
      // Until the batch waits for the child's lock, holding nothing else.
      RawDb look(database.alias());
      for (int i = 0; i < 1000 && !waitSeen; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Only this database's locks: other suites share the test server.
        const QString ours = QStringLiteral(
            "SELECT COUNT(*) FROM pg_locks WHERE NOT granted AND database = "
            "(SELECT oid FROM pg_database WHERE datname = current_database())");
        waitSeen = look.value(ours).toInt() == 1 &&
                   look.value(ours + QStringLiteral(" AND locktype = 'advisory' AND objsubid = 2")).toInt() == 1;
      }
      station.commit();
    } catch (const DbError& e) {
      failure = e.message();
      holding = true;
    }
  });
  while (!holding) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const BatchCounts counts = importBatch(*connection, paths, showingBoxes());
  other.join();
  EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
  EXPECT_TRUE(waitSeen);
  EXPECT_EQ(counts.imported, 2);
  EXPECT_EQ(counts.bad, 0);
  EXPECT_TRUE(dialogs.boxes().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(left(), 0);
  RawDb raw(database.alias());
  EXPECT_EQ(
      raw.value(QStringLiteral("SELECT STRING_AGG(DataBad || ':' || Nr, ' ' ORDER BY Nr) FROM audimo WHERE Id = ?"),
                {idOf(1)})
          .toString(),
      QStringLiteral("2005-03-01:1 2005-03-07:2 2005-03-08:3"));
  EXPECT_EQ(raw.value(QStringLiteral("SELECT S FROM person WHERE Id = ?"), {idOf(1)}).toInt(), 3);
  EXPECT_EQ(raw.value(QStringLiteral("SELECT COUNT(*) FROM journal")).toInt(), 3);
}

}  // namespace

namespace {

TEST_F(ServerBatch, AFileThatGrewAfterItsResultWasStoredIsFoundStoredOnTheServer) {
  const QStringList first = writeFiles(0, 2);
  ASSERT_EQ(importBatch(*connection, first, showingBoxes()).imported, 2);
  // Written again with more lines after its result line: the same
  // examination, read before its program had finished.
  for (const QString& path : writeFiles(0, 2)) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write(QByteArray("dalszy wiersz\r\n").repeated(100));
    ASSERT_TRUE(f.flush());
    ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2005, 3, 7), QTime(12, 0)), QFileDevice::FileModificationTime));
  }
  const BatchCounts again = importBatch(*connection, first, showingBoxes());
  // Stored from under these very names before: not imported again.
  EXPECT_EQ(again.storedBefore, 2);
  EXPECT_EQ(again.imported, 0);
  EXPECT_EQ(again.bad, 0);
  RawDb raw(database.alias());
  EXPECT_EQ(raw.value(QStringLiteral("SELECT COUNT(*) FROM audimo")).toInt(), 2);
  EXPECT_EQ(left(), 0);
}

// A child another station holds keeps back only its own file: the batch
// stores the files of the other children in its group, after that child's
// file, before it waits for the child.
TEST_F(ServerBatch, AChildAnotherStationHoldsKeepsBackOnlyItsOwnFile) {
  const QStringList paths = writeFiles(1, 5);  // child 1's file first
  std::atomic<bool> holding{false};
  std::atomic<int> storedWhileWaiting{-1};
  QString failure;
  std::thread other([&] {
    try {
      DbConnection station(database.alias(), DbConnection::kDefaultBusyTimeoutMs);
      station.begin(dialect::WriteLock::Shared);
      station.selectValue(dialect::personLockSql(dialect::Engine::PostgreSQL, true), {idOf(1)});
      holding = true;
      RawDb look(database.alias());
      const QString ours = QStringLiteral(
          "SELECT COUNT(*) FROM pg_locks WHERE NOT granted AND locktype = 'advisory' AND objsubid = 2 AND database = "
          "(SELECT oid FROM pg_database WHERE datname = current_database())");
      for (int i = 0; i < 1000 && storedWhileWaiting < 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (look.value(ours).toInt() == 1)
          storedWhileWaiting = look.value(QStringLiteral("SELECT COUNT(*) FROM audimo")).toInt();
      }
      station.rollback();
    } catch (const DbError& e) {
      failure = e.message();
      holding = true;
    }
  });
  while (!holding) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  BatchGrouping grouping;
  grouping.milliseconds = 3600 * 1000;
  const BatchCounts counts = importBatch(*connection, paths, showingBoxes(), grouping);
  other.join();
  EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
  EXPECT_EQ(storedWhileWaiting, 4);
  EXPECT_EQ(counts.imported, 5);
  EXPECT_TRUE(dialogs.boxes().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(left(), 0);
  RawDb raw(database.alias());
  EXPECT_EQ(raw.value(QStringLiteral("SELECT COUNT(*) FROM audimo")).toInt(), 5);
}

}  // namespace

// The server goes away as a file the store judges alone comes to be
// stored, after the group merged without it committed: the box counts the
// files left in place, that file alone, though it came first in the batch.
TEST_F(ServerBatch, LosingTheServerAtAFileStoredAloneTellsTheFilesLeft) {
  const QString grown = writeFiles(0, 1).first();
  ASSERT_EQ(importBatch(*connection, {grown}, showingBoxes()).imported, 1);
  // Written again with more lines: the store alone knows it by its first line.
  writeFiles(0, 1);
  QFile f(grown);
  ASSERT_TRUE(f.open(QIODevice::Append));
  ASSERT_TRUE(f.write(QByteArray("dalszy wiersz\r\n").repeated(100)) > 0);
  f.close();
  const QStringList paths = QStringList{grown} + writeFiles(1, 3);
  int startsOfGrown = 0;
  BatchHooks hooks;
  hooks.starting = [&](const QString& path) {
    // Its second start: the group merged without it, it is stored alone.
    if (path == grown && ++startsOfGrown == 2) {
      ASSERT_TRUE(testserver::exec(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                                  "WHERE datname = '%1'")
                                       .arg(database.serverName())));
    }
  };
  const BatchCounts counts = importBatch(*connection, paths, showingBoxes(hooks));
  EXPECT_EQ(startsOfGrown, 2);
  EXPECT_EQ(counts.imported, 3);
  EXPECT_EQ(left(), 1);
  ASSERT_FALSE(dialogs.boxes().isEmpty());
  const QString last = dialogs.boxes().last().text;
  EXPECT_TRUE(last.contains(QStringLiteral("pozostawione pliki z wynikami: 1"))) << last.toStdString();
}

// The server goes away as a file is stored alone, its group holding no
// other file: the box says how many files wait for the next import, not
// that the files of a group of none stayed.
TEST_F(ServerBatch, LosingTheServerAsAFileIsStoredAloneTellsTheFilesLeft) {
  const QString grown = writeFiles(0, 1).first();
  ASSERT_EQ(importBatch(*connection, {grown}, showingBoxes()).imported, 1);
  writeFiles(0, 1);
  QFile f(grown);
  ASSERT_TRUE(f.open(QIODevice::Append));
  ASSERT_TRUE(f.write(QByteArray("dalszy wiersz\r\n").repeated(100)) > 0);
  f.close();
  const QStringList paths = QStringList{grown} + writeFiles(1, 3);
  RawDb raw(database.alias());
  // The connection ends inside the store of the grown file.
  raw.run(
      QStringLiteral("CREATE FUNCTION cut() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                     "PERFORM pg_terminate_backend(pg_backend_pid()); PERFORM pg_sleep(5); RETURN NEW; END $$"));
  raw.run(
      QStringLiteral("CREATE TRIGGER cut BEFORE INSERT OR UPDATE ON journal FOR EACH ROW WHEN (NEW.Rozmiar > 1000) "
                     "EXECUTE FUNCTION cut()"));
  const BatchCounts counts = importBatch(*connection, paths, showingBoxes());
  EXPECT_EQ(counts.imported, 3);
  EXPECT_EQ(left(), 1);
  ASSERT_FALSE(dialogs.boxes().isEmpty());
  const QString last = dialogs.boxes().last().text;
  EXPECT_FALSE(last.contains(QStringLiteral("(0)"))) << last.toStdString();
  EXPECT_TRUE(last.contains(QStringLiteral("Import przerwano; pozostawione pliki z wynikami: 1.")))
      << last.toStdString();
}
