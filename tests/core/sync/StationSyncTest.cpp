// Stations that import into files of their own and send their results to
// the server: every result reaches it once, whatever was sent before, from
// where, and wherever a sync was cut.

#include <gtest/gtest.h>

#include <QDir>
#include <QSet>

#include "CommitCutRelay.h"
#include "ResultLines.h"
#include "core/db/RawDb.h"
#include "db/DbConnection.h"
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
    server = std::make_unique<DbConnection>(database.alias(), 2000);
  }

  // A station's database file with the hearing results of children
  // `children` (child i with examination score `score`) imported into it.
  std::unique_ptr<DbConnection> station(const char* name, const QList<int>& children, int score = 1,
                                        QDate day = QDate(2005, 3, 7)) {
    auto db =
        std::make_unique<DbConnection>(env.root() + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".sqlite"),
                                       DbConnection::kDefaultBusyTimeoutMs);
    importInto(*db, name, children, score, day);
    return db;
  }
  void importInto(DbConnection& db, const char* name, const QList<int>& children, int score = 1,
                  QDate day = QDate(2005, 3, 7)) {
    const QString folder = env.makeDir(QLatin1String(name) + QStringLiteral("-%1").arg(++folders_));
    QStringList paths;
    for (int i : children) {
      const QString path = folder + QStringLiteral("/%1.txt").arg(i);
      lines::writeResultFile(
          path, lines::hearing(QStringLiteral("Łucja"), QStringLiteral("Żak"), pesel(i), 100 + score), day);
      paths << path;
    }
    const BatchCounts counts = importBatch(db, paths);
    ASSERT_EQ(counts.imported, children.size());
  }

  // Imports result files of `fileLines` into `db`, from a folder of their own.
  void importLines(DbConnection& db, const char* name, const QStringList& fileLines) {
    const QString folder = env.makeDir(QLatin1String(name) + QStringLiteral("-%1").arg(++folders_));
    QStringList paths;
    for (qsizetype i = 0; i < fileLines.size(); ++i) {
      paths << folder + QStringLiteral("/%1.txt").arg(i);
      lines::writeResultFile(paths.last(), fileLines[i]);
    }
    const BatchCounts counts = importBatch(db, paths);
    ASSERT_EQ(counts.imported, fileLines.size());
  }

  // Every row of the tables a store writes, but for where and when a file
  // was imported.
  static QList<QVariantList> storedRows(const QString& alias) {
    RawDb db(alias);
    QList<QVariantList> out;
    for (const char* sql :
         {"SELECT * FROM person ORDER BY Id", "SELECT * FROM audimo ORDER BY Id, Nr",
          "SELECT * FROM visimo ORDER BY Id, Nr", "SELECT * FROM fonimo ORDER BY Id, Nr",
          "SELECT System, Id, Nr, SHA256, Rozmiar, Zmieniony, Linia, Pomylka, Usuniety FROM journal "
          "ORDER BY System, Id, Nr",
          // The statistics' counts per group of children, kept by the person rows' triggers.
          "SELECT * FROM group_counts WHERE Dzieci <> 0 ORDER BY Wojewodztwo, Plec, Szkola, SzkolaNr, Kod"})
      out << db.rows(QString::fromLatin1(sql));
    return out;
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
  std::unique_ptr<DbConnection> server;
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
      RawDb(a->path()).rows(QStringLiteral("SELECT Komputer, Zaimportowano, Folder FROM journal ORDER BY Lp")).first();
  EXPECT_EQ(journal.first(), stationRow);

  // Each station knows where the server keeps its results, and has nothing left to send.
  EXPECT_EQ(resultsWaitingToSend(*a), 0);
  EXPECT_EQ(resultsWaitingToSend(*b), 0);
  EXPECT_EQ(RawDb(b->path()).rows(
                QStringLiteral("SELECT Id, Nr, ServerId, ServerNr FROM sent WHERE Id = ? ORDER BY Nr"), {three}),
            (QList<QVariantList>{{three, 1, three, 2}}));
  const SyncCounts again = sendStationResults(*a, *server);
  EXPECT_EQ(again.sent + again.alreadyThere, 0);
  EXPECT_EQ(serverCount("audimo"), 5);
}

// The server commits first; a station that cannot record what it sent (its
// file locked by another program, the laptop shut) records it on the next
// sync, which finds every result on the server and stores none twice. In
// groups of 2 the sync ends once the first group's record fails, the second
// group already on the server; the summary still counts both.
TEST_F(StationSync, ASyncCutAfterTheServersCommitIsRepairedNotDoubled) {
  const auto a = station("a", {1, 2, 3, 4, 5});
  {
    RawDb locker(a->path());
    locker.run(QStringLiteral("PRAGMA busy_timeout = 0"));
    locker.run(QStringLiteral("BEGIN EXCLUSIVE"));
    const SyncCounts cut = sendStationResults(*a, *server, {}, 2);
    EXPECT_EQ(cut.sent, 4);
    EXPECT_TRUE(cut.stationFailure.contains(QStringLiteral("zablokowana przez inny program")))
        << cut.stationFailure.toStdString();
    EXPECT_TRUE(cut.stationFailure.contains(QStringLiteral("Te wyniki są już na serwerze")))
        << cut.stationFailure.toStdString();
    locker.run(QStringLiteral("ROLLBACK"));
  }
  EXPECT_EQ(serverCount("audimo"), 4);
  EXPECT_EQ(resultsWaitingToSend(*a), 5);

  const SyncCounts repaired = sendStationResults(*a, *server);
  EXPECT_EQ(repaired.sent, 1);
  EXPECT_EQ(repaired.alreadyThere, 4);
  EXPECT_TRUE(repaired.stationFailure.isEmpty());
  EXPECT_EQ(resultsWaitingToSend(*a), 0);
  EXPECT_EQ(serverCount("audimo"), 5);
  EXPECT_EQ(serverCount("journal"), 5);
}

// The network fails at the worst moment: the server has carried out a
// group's COMMIT, and its answer is lost with the connection, so the
// station cannot know that the group was kept. Groups of 2: the first is
// recorded, the second committed but not recorded, the third never sent.
TEST_F(StationSync, AConnectionDroppedBetweenTheServersCommitAndTheStationsRecordIsRepaired) {
  const auto a = station("a", {1, 2, 3, 4, 5, 6});
  CommitCutRelay relay(testserver::port());
  ASSERT_NE(relay.port(), 0);
  const QString throughRelay = QStringLiteral("postgresql://orbanta@127.0.0.1:%1/%2?sslmode=disable")
                                   .arg(relay.port())
                                   .arg(database.serverName());
  // The group that writes its journal rows second.
  relay.armAfter("journal (Plik", 2);
  {
    DbConnection cut(throughRelay, 2000);
    try {
      sendStationResults(*a, cut, {}, 2);
      ADD_FAILURE() << "the sync went on after its connection was dropped";
    } catch (const DbError& e) {
      EXPECT_TRUE(e.message().contains(QStringLiteral("połączenie")) || e.message().contains(QStringLiteral("server")))
          << e.message().toStdString();
    }
  }
  ASSERT_EQ(relay.cuts(), 1);
  EXPECT_EQ(serverCount("audimo"), 4);     // the second group was kept
  EXPECT_EQ(resultsWaitingToSend(*a), 4);  // but the station recorded only the first

  DbConnection again(throughRelay, 2000);
  const SyncCounts repaired = sendStationResults(*a, again, {}, 2);
  EXPECT_EQ(repaired.sent, 2);
  EXPECT_EQ(repaired.alreadyThere, 2);
  EXPECT_TRUE(repaired.refused.isEmpty());
  EXPECT_EQ(resultsWaitingToSend(*a), 0);
  EXPECT_EQ(serverCount("audimo"), 6);
  EXPECT_EQ(serverCount("journal"), 6);
  EXPECT_EQ(serverCount("person"), 6);
  // Every child's counter is 1: nothing was numbered twice.
  EXPECT_EQ(RawDb(database.alias()).value(QStringLiteral("SELECT COUNT(*) FROM person WHERE S <> 1")).toInt(), 0);
  EXPECT_EQ(RawDb(a->path()).value(QStringLiteral("SELECT COUNT(*) FROM sent")).toInt(), 6);
}

// Results stored before the journal was kept are known by their content.
TEST_F(StationSync, AResultWithoutItsJournalRowIsSentOnceToo) {
  const auto a = station("a", {1, 2});
  RawDb(a->path()).run(QStringLiteral("DELETE FROM journal"));
  EXPECT_EQ(sendStationResults(*a, *server).sent, 2);
  RawDb(a->path()).run(QStringLiteral("DELETE FROM sent"));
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
  {
    // Deleted in the database window, which works on the station's file as well.
    TDM window(a->path());
    deletePersons(window.connection(), {id}, [&](DeleteFailure) { failed = true; });
  }
  ASSERT_FALSE(failed);
  EXPECT_EQ(serverCount("audimo"), 1);

  importInto(*a, "a", {1}, 5, QDate(2005, 4, 1));
  EXPECT_EQ(RawDb(a->path()).value(QStringLiteral("SELECT Nr FROM audimo")).toInt(), 1);
  EXPECT_EQ(resultsWaitingToSend(*a), 1);
  EXPECT_EQ(sendStationResults(*a, *server).sent, 1);
  EXPECT_EQ(serverResults(),
            (QStringList{id + QStringLiteral("/1 pid 101 2005-03-07"), id + QStringLiteral("/2 pid 105 2005-04-01")}));
}

// A group is merged on the server in a few statements, and what they store
// is what an import of the same files there stores: the same persons
// (found, added, or named otherwise on the server), numbers past the
// counters and past stray results, findings, counters and journal rows.
TEST_F(StationSync, AGroupIsMergedInAFewStatementsAsAnImportWouldStoreIt) {
  EngineDatabase reference{TestEngine::PostgreSQL, env.root()};
  ASSERT_TRUE(reference.available());
  auto referenceDm = std::make_unique<DbConnection>(reference.alias(), 2000);
  const QString mk = QStringLiteral("Mikołaj"), kr = QStringLiteral("Kręcki");
  // The same state on both servers: child 1 with its counter at 5, a stray
  // result of child 2 numbered 9 whose person was deleted, child 3 stored
  // under other names with the same initials.
  for (const QString& alias : {database.alias(), reference.alias()}) {
    DbConnection station(alias, 2000);
    importLines(station, "before",
                {lines::hearing(mk, kr, pesel(1), 60), lines::hearing(mk, kr, pesel(2), 61),
                 lines::vision(QStringLiteral("Maja"), QStringLiteral("Kos"), pesel(3), 62)});
    RawDb db(alias);
    db.run(QStringLiteral("UPDATE person SET S = 5 WHERE Id = ?"), {QStringLiteral("MK") + pesel(1)});
    db.run(QStringLiteral("UPDATE audimo SET Nr = 9 WHERE Id = ?"), {QStringLiteral("MK") + pesel(2)});
    db.run(QStringLiteral("UPDATE journal SET Nr = 9 WHERE Id = ?"), {QStringLiteral("MK") + pesel(2)});
    db.run(QStringLiteral("DELETE FROM person WHERE Id = ?"), {QStringLiteral("MK") + pesel(2)});
  }
  QStringList files;
  for (int child = 1; child <= 12; ++child) {
    files << lines::hearing(mk, kr, pesel(child), 100 + child) << lines::vision(mk, kr, pesel(child), 100 + child)
          << lines::speech(mk, kr, pesel(child), 100 + child);
    if (child <= 4) files << lines::hearing(mk, kr, pesel(child), 130 + child);
  }
  files << lines::hearing(mk, kr, pesel(1), 60);  // the server's own file: there already
  const auto a =
      std::make_unique<DbConnection>(env.root() + QStringLiteral("/a.sqlite"), DbConnection::kDefaultBusyTimeoutMs);
  importLines(*a, "a", files);
  importLines(*referenceDm, "reference", files);

  const quint64 before = (*server).statementsRun();
  const SyncCounts counts = sendStationResults(*a, *server);
  EXPECT_EQ(counts.sent, 40);
  EXPECT_EQ(counts.alreadyThere, 1);
  EXPECT_TRUE(counts.refused.isEmpty()) << counts.refused.join(QLatin1Char('\n')).toStdString();
  // Stored one by one, 40 results would take some 400 statements.
  EXPECT_LT((*server).statementsRun() - before, 25u);

  EXPECT_EQ(storedRows(database.alias()), storedRows(reference.alias()));
  EXPECT_EQ(RawDb(database.alias()).value(QStringLiteral("SELECT COUNT(*) FROM journal WHERE Pomylka <> ''")).toInt(),
            4);  // child 3's four results
  EXPECT_EQ(resultsWaitingToSend(*a), 0);
}

// Results of one group that are the same examination are stored once, as
// the journal would find the second after the first.
TEST_F(StationSync, TheSameExaminationTwiceInOneGroupIsStoredOnce) {
  const auto a = station("a", {1, 2});
  const QString one = QStringLiteral("ŁŻ") + pesel(1);
  {
    // Kept before the journal was: known by content alone, and child 1's twice.
    RawDb db(a->path());
    db.run(QStringLiteral("DELETE FROM journal"));
    db.run(QStringLiteral("CREATE TEMP TABLE copy AS SELECT * FROM audimo WHERE Id = ?"), {one});
    db.run(QStringLiteral("UPDATE copy SET Nr = 2"));
    db.run(QStringLiteral("INSERT INTO audimo SELECT * FROM copy"));
  }
  ASSERT_EQ(resultsWaitingToSend(*a), 3);
  const SyncCounts counts = sendStationResults(*a, *server);
  EXPECT_EQ(counts.sent, 2);
  EXPECT_EQ(counts.alreadyThere, 1);
  EXPECT_EQ(serverCount("audimo"), 2);
  EXPECT_EQ(resultsWaitingToSend(*a), 0);
  EXPECT_EQ(
      RawDb(a->path()).rows(QStringLiteral("SELECT Nr, ServerId, ServerNr FROM sent WHERE Id = ? ORDER BY Nr"), {one}),
      (QList<QVariantList>{{1, one, 1}, {2, one, 1}}));
}

// A value the server refuses fails the group's merge; the group is then
// stored one result at a time, and only the refused result stays waiting.
TEST_F(StationSync, AResultTheServerRefusesStaysWaitingAndTheOthersGo) {
  const auto a = station("a", {1, 2, 3});
  const QString refusedId = QStringLiteral("ŁŻ") + pesel(2);
  RawDb db(database.alias());
  db.run(QStringLiteral("CREATE FUNCTION refuse_one() RETURNS trigger LANGUAGE plpgsql AS "
                        "'BEGIN IF NEW.Id = ''%1'' THEN RAISE EXCEPTION ''refused here''; END IF; RETURN NEW; END'")
             .arg(refusedId));
  db.run(
      QStringLiteral("CREATE TRIGGER refuse_one BEFORE INSERT ON audimo FOR EACH ROW EXECUTE FUNCTION refuse_one()"));
  const SyncCounts counts = sendStationResults(*a, *server);
  EXPECT_EQ(counts.sent, 2);
  ASSERT_EQ(counts.refused.size(), 1);
  EXPECT_TRUE(counts.refused.first().startsWith(QStringLiteral("hearing ") + refusedId + QStringLiteral("/1: ")))
      << counts.refused.first().toStdString();
  EXPECT_TRUE(counts.refused.first().contains(QStringLiteral("refused here")));
  EXPECT_EQ(resultsWaitingToSend(*a), 1);
  // Nothing of the refused result is left on the server: no person, no journal row.
  EXPECT_EQ(serverCount("person"), 2);
  EXPECT_EQ(serverCount("journal"), 2);

  db.run(QStringLiteral("DROP TRIGGER refuse_one ON audimo"));
  const SyncCounts again = sendStationResults(*a, *server);
  EXPECT_EQ(again.sent, 1);
  EXPECT_EQ(resultsWaitingToSend(*a), 0);
  EXPECT_EQ(serverCount("audimo"), 3);
}

TEST_F(StationSync, OnlyAFileSendsAndOnlyToAServer) {
  const auto a = station("a", {1});
  EXPECT_THROW(sendStationResults(*server, *server), DbError);
  const auto b = station("b", {2});
  EXPECT_THROW(sendStationResults(*a, *b), DbError);
  EXPECT_EQ(resultsWaitingToSend(*a), 1);
}

}  // namespace
