// A station whose file another program holds locked while it syncs: it
// waits for the lock as an import does, and past that wait says that what
// it sent is on the server, which the next sync records without doubling.

#include <gtest/gtest.h>

#include <QFile>
#include <memory>

#include "../../core/db/RawDb.h"
#include "../../core/import/ResultLines.h"
#include "support/CliRun.h"
#include "support/TestEnvironment.h"
#include "support/TestServer.h"

namespace {

constexpr int kResults = 50;

class SyncLock : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_ENGINE(server);
    const QString folder = env.makeDir(QStringLiteral("wyniki"));
    for (int i = 0; i < kResults; ++i)
      lines::writeResultFile(folder + QStringLiteral("/%1.txt").arg(i),
                             lines::hearing(QStringLiteral("Łucja"), QStringLiteral("Żak"),
                                            QStringLiteral("9%1").arg(i, 10, 10, QLatin1Char('0'))));
    ASSERT_EQ(runCli({QStringLiteral("import"), QStringLiteral("--database"), station, folder}).status, 0);
  }

  QStringList syncCall() const {
    return {QStringLiteral("sync"), QStringLiteral("--database"), station, QStringLiteral("--to"), server.alias()};
  }
  QString waiting() const {
    return QString::fromUtf8(
        runCli({QStringLiteral("sync"), QStringLiteral("--database"), station, QStringLiteral("--status")}).out);
  }
  int onServer() const { return RawDb(server.alias()).value(QStringLiteral("SELECT COUNT(*) FROM audimo")).toInt(); }

  TestEnvironment env;
  EngineDatabase server{TestEngine::PostgreSQL, env.root()};
  QString station = env.root() + QStringLiteral("/stanowisko.sqlite");
};

TEST_F(SyncLock, AStationLockedForAMomentIsWaitedFor) {
  RawDb locker(station);
  locker.run(QStringLiteral("BEGIN EXCLUSIVE"));
  const std::unique_ptr<QProcess> sync = startCli(syncCall());
  // Another program's write of three seconds, then its commit.
  sync->waitForFinished(3000);
  locker.run(QStringLiteral("COMMIT"));
  const CliRun run = finishCli(*sync);
  EXPECT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_EQ(QString::fromUtf8(run.out), QStringLiteral("Wysłano wyników: 50, już były na serwerze: 0, odrzucone: 0\n"));
  EXPECT_EQ(run.err, QString());
  EXPECT_EQ(waiting(), QStringLiteral("Wyników do wysłania: 0\n"));
  EXPECT_EQ(onServer(), kResults);
}

// Held past the wait: the results are on the server, the station could not
// record it; the summary says what was sent and the next sync records them.
TEST_F(SyncLock, AStationLockedPastTheWaitIsToldAndTheNextSyncRecordsWithoutDoubling) {
  {
    RawDb locker(station);
    locker.run(QStringLiteral("BEGIN EXCLUSIVE"));
    const CliRun run = runCli(syncCall());
    locker.run(QStringLiteral("ROLLBACK"));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(QString::fromUtf8(run.out),
              QStringLiteral("Wysłano wyników: 50, już były na serwerze: 0, odrzucone: 0\n"));
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("orbanta-cli sync: Stanowisko nie mogło zapisać")))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("zablokowana przez inny program"))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("są już na serwerze; następna synchronizacja zapisze je")))
        << run.err.toStdString();
  }
  EXPECT_EQ(waiting(), QStringLiteral("Wyników do wysłania: 50\n"));
  EXPECT_EQ(onServer(), kResults);

  const CliRun again = runCli(syncCall());
  EXPECT_EQ(again.status, 0) << again.err.toStdString();
  EXPECT_EQ(QString::fromUtf8(again.out),
            QStringLiteral("Wysłano wyników: 0, już były na serwerze: 50, odrzucone: 0\n"));
  EXPECT_EQ(waiting(), QStringLiteral("Wyników do wysłania: 0\n"));
  EXPECT_EQ(onServer(), kResults);
  EXPECT_EQ(RawDb(server.alias()).value(QStringLiteral("SELECT COUNT(*) FROM journal")).toInt(), kResults);
}

// A station of an older version is upgraded first, which needs the lock:
// it waits for it as well.
TEST(SyncLockOld, AnOlderStationLockedForAMomentIsUpgradedAndCounted) {
  TestEnvironment env;
  const QString station = env.root() + QStringLiteral("/stara.sqlite");
  ASSERT_TRUE(QFile::copy(QStringLiteral(VERSION1_FIXTURE), station));
  QFile::setPermissions(station, QFile::ReadOwner | QFile::WriteOwner);
  RawDb locker(station);
  locker.run(QStringLiteral("BEGIN EXCLUSIVE"));
  const std::unique_ptr<QProcess> status =
      startCli({QStringLiteral("sync"), QStringLiteral("--database"), station, QStringLiteral("--status")});
  status->waitForFinished(3000);
  locker.run(QStringLiteral("COMMIT"));
  const CliRun run = finishCli(*status);
  EXPECT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_EQ(run.out.toStdString(), "Wyników do wysłania: 4\n");  // its results of the three systems
}

}  // namespace
