// Stations that import into files of their own and send their results to
// the server: every result reaches it once, whatever was sent before, from
// where, and wherever a sync was cut.

#include <gtest/gtest.h>

#include <QDir>
#include <QSet>

#include "ResultLines.h"
#include "core/db/RawDb.h"
#include "db/DbError.h"
#include "db/Deleting.h"
#include "db/TDM.h"
#include "import/BatchImport.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"
#include "support/TestServer.h"
#include "sync/StationSync.h"

namespace {

QString pesel(int i) { return QStringLiteral("9%1").arg(i, 10, 10, QLatin1Char('0')); }

class StationSync : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_ENGINE(database);
    server = std::make_unique<TDM>(database.alias(), 2000);
  }

  // A station's database file with the hearing results of children
  // `children` (child i with examination score `score`) imported into it.
  std::unique_ptr<TDM> station(const char* name, const QList<int>& children, int score = 1,
                               QDate day = QDate(2005, 3, 7)) {
    auto dm = std::make_unique<TDM>(env.root() + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".sqlite"));
    importInto(*dm, name, children, score, day);
    return dm;
  }
  void importInto(TDM& dm, const char* name, const QList<int>& children, int score = 1, QDate day = QDate(2005, 3, 7)) {
    const QString folder = env.makeDir(QLatin1String(name) + QStringLiteral("-%1").arg(++folders_));
    QStringList paths;
    for (int i : children) {
      const QString path = folder + QStringLiteral("/%1.txt").arg(i);
      lines::writeResultFile(
          path, lines::hearing(QStringLiteral("Łucja"), QStringLiteral("Żak"), pesel(i), 100 + score), day);
      paths << path;
    }
    const BatchCounts counts = importBatch(dm, paths);
    ASSERT_EQ(counts.imported, children.size());
  }

  // The server's results by what they hold: Id, day and the line's pid.
  QStringList serverResults() {
    QStringList out;
    for (const QVariantList& r :
         RawDb(database.alias()).rows(QStringLiteral("SELECT Id, Nr, PID, DataBad FROM audimo ORDER BY Id, Nr")))
      out << QStringLiteral("%1/%2 pid %3 %4")
                 .arg(r[0].toString())
                 .arg(r[1].toInt())
                 .arg(r[2].toInt())
                 .arg(r[3].toString());
    return out;
  }
  int serverCount(const char* table) {
    return RawDb(database.alias()).value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt();
  }

  TestEnvironment env;
  EngineDatabase database{TestEngine::PostgreSQL, env.root()};
  ScriptedDialogs dialogs;
  std::unique_ptr<TDM> server;
  int folders_ = 0;
};

TEST_F(StationSync, TwoStationsSendTheUnionOfTheirResultsOnceWithTheirHistory) {
  // Child 2 examined by both teams from one file (the same content and day),
  // child 3 examined by both with different results.
  const auto a = station("a", {1, 2, 3});
  const auto b = station("b", {2, 4});
  importInto(*b, "b", {3}, 7);
  EXPECT_EQ(resultsWaitingToSend(*a), 3);
  EXPECT_EQ(resultsWaitingToSend(*b), 3);

  const SyncCounts fromA = sendStationResults(*a, *server);
  EXPECT_EQ(fromA.sent, 3);
  EXPECT_EQ(fromA.alreadyThere, 0);
  const SyncCounts fromB = sendStationResults(*b, *server, {}, 2);
  EXPECT_EQ(fromB.sent, 2);
  EXPECT_EQ(fromB.alreadyThere, 1);
  EXPECT_TRUE(fromB.refused.isEmpty());

  const QString one = QStringLiteral("ŁŻ") + pesel(1), three = QStringLiteral("ŁŻ") + pesel(3);
  EXPECT_EQ(serverResults(), (QStringList{one + QStringLiteral("/1 pid 101 2005-03-07"),
                                          QStringLiteral("ŁŻ") + pesel(2) + QStringLiteral("/1 pid 101 2005-03-07"),
                                          three + QStringLiteral("/1 pid 101 2005-03-07"),
                                          three + QStringLiteral("/2 pid 107 2005-03-07"),
                                          QStringLiteral("ŁŻ") + pesel(4) + QStringLiteral("/1 pid 101 2005-03-07")}));
  EXPECT_EQ(serverCount("person"), 4);
  // The counters have no gaps: child 3's is 2 after its two results.
  EXPECT_EQ(RawDb(database.alias()).value(QStringLiteral("SELECT S FROM person WHERE Id = ?"), {three}).toInt(), 2);
  // The journal says which station imported each file, and when.
  const QList<QVariantList> journal =
      RawDb(database.alias()).rows(QStringLiteral("SELECT Komputer, Zaimportowano, Folder FROM journal ORDER BY Lp"));
  ASSERT_EQ(journal.size(), 5);
  const QVariantList stationRow =
      RawDb(a->databasePath())
          .rows(QStringLiteral("SELECT Komputer, Zaimportowano, Folder FROM journal ORDER BY Lp"))
          .first();
  EXPECT_EQ(journal.first(), stationRow);

  // Each station knows where the server keeps its results, and has nothing left to send.
  EXPECT_EQ(resultsWaitingToSend(*a), 0);
  EXPECT_EQ(resultsWaitingToSend(*b), 0);
  EXPECT_EQ(RawDb(b->databasePath())
                .rows(QStringLiteral("SELECT Id, Nr, ServerId, ServerNr FROM sent WHERE Id = ? ORDER BY Nr"), {three}),
            (QList<QVariantList>{{three, 1, three, 2}}));
  const SyncCounts again = sendStationResults(*a, *server);
  EXPECT_EQ(again.sent + again.alreadyThere, 0);
  EXPECT_EQ(serverCount("audimo"), 5);
}

// The server commits first; a station that cannot record what it sent (its
// file locked by another program, the laptop shut) records it on the next
// sync, which finds every result on the server and stores none twice.
TEST_F(StationSync, ASyncCutAfterTheServersCommitIsRepairedNotDoubled) {
  const auto a = station("a", {1, 2, 3, 4, 5});
  {
    RawDb locker(a->databasePath());
    locker.run(QStringLiteral("PRAGMA busy_timeout = 0"));
    locker.run(QStringLiteral("BEGIN EXCLUSIVE"));
    EXPECT_THROW(sendStationResults(*a, *server), DbError);
    locker.run(QStringLiteral("ROLLBACK"));
  }
  EXPECT_EQ(serverCount("audimo"), 5);
  EXPECT_EQ(resultsWaitingToSend(*a), 5);

  const SyncCounts repaired = sendStationResults(*a, *server);
  EXPECT_EQ(repaired.sent, 0);
  EXPECT_EQ(repaired.alreadyThere, 5);
  EXPECT_EQ(resultsWaitingToSend(*a), 0);
  EXPECT_EQ(serverCount("audimo"), 5);
  EXPECT_EQ(serverCount("journal"), 5);
}

// Results stored before the journal was kept are known by their content.
TEST_F(StationSync, AResultWithoutItsJournalRowIsSentOnceToo) {
  const auto a = station("a", {1, 2});
  RawDb(a->databasePath()).run(QStringLiteral("DELETE FROM journal"));
  EXPECT_EQ(sendStationResults(*a, *server).sent, 2);
  RawDb(a->databasePath()).run(QStringLiteral("DELETE FROM sent"));
  const SyncCounts again = sendStationResults(*a, *server);
  EXPECT_EQ(again.sent, 0);
  EXPECT_EQ(again.alreadyThere, 2);
  EXPECT_EQ(serverCount("audimo"), 2);
}

// A result deleted at the station stays on the server; a child deleted and
// imported anew, whose result takes the old Id and Nr again, is sent.
TEST_F(StationSync, AResultTakingTheIdAndNrOfADeletedOneIsSent) {
  const auto a = station("a", {1});
  ASSERT_EQ(sendStationResults(*a, *server).sent, 1);
  const QString id = QStringLiteral("ŁŻ") + pesel(1);
  bool failed = false;
  deletePersons(*a, {TBookmark{{id}}}, [&](DeleteFailure) { failed = true; });
  ASSERT_FALSE(failed);
  EXPECT_EQ(serverCount("audimo"), 1);

  importInto(*a, "a", {1}, 5, QDate(2005, 4, 1));
  EXPECT_EQ(RawDb(a->databasePath()).value(QStringLiteral("SELECT Nr FROM audimo")).toInt(), 1);
  EXPECT_EQ(resultsWaitingToSend(*a), 1);
  EXPECT_EQ(sendStationResults(*a, *server).sent, 1);
  EXPECT_EQ(serverResults(),
            (QStringList{id + QStringLiteral("/1 pid 101 2005-03-07"), id + QStringLiteral("/2 pid 105 2005-04-01")}));
}

TEST_F(StationSync, OnlyAFileSendsAndOnlyToAServer) {
  const auto a = station("a", {1});
  EXPECT_THROW(sendStationResults(*server, *server), DbError);
  const auto b = station("b", {2});
  EXPECT_THROW(sendStationResults(*a, *b), DbError);
  EXPECT_EQ(resultsWaitingToSend(*a), 1);
}

}  // namespace
