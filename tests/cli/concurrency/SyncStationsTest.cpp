// Four stations that imported into files of their own send their results
// to the server at the same moment, each killed at random moments over many
// rounds and the server restarted once in the middle: in the end the server
// holds exactly the union of their results by content.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <iostream>
#include <memory>
#include <vector>

#include "../../core/db/RawDb.h"
#include "../../core/import/ResultLines.h"
#include "support/CliRun.h"
#include "support/TestEnvironment.h"
#include "support/TestServer.h"

namespace {

constexpr int kStations = 4;
constexpr int kFilesPerStation = 2000;
constexpr int kChildren = 3000;

QString pesel(int c) { return QStringLiteral("9%1").arg(c, 10, 10, QLatin1Char('0')); }

// Station s examines children in a window of its own that overlaps its
// neighbours'; every tenth child was examined from one file that each
// station meeting the child has (the same content and day).
QSet<QString> writeStation(const QString& folder, int s) {
  QSet<QString> contents;  // "Id pid"
  const auto write = [&](const QString& name, int c, int pid) {
    lines::writeResultFile(folder + QLatin1Char('/') + name,
                           lines::hearing(QStringLiteral("Łucja"), QStringLiteral("Żak"), pesel(c), pid));
    contents << QStringLiteral("ŁŻ%1 %2").arg(pesel(c)).arg(pid);
  };
  for (int k = 0; k < kFilesPerStation; ++k) {
    const int c = (s * 700 + k) % kChildren;
    if (c % 10 == 0)
      write(QStringLiteral("shared_%1.txt").arg(c), c, 9);
    else
      write(QStringLiteral("s%1_%2.txt").arg(s).arg(c), c, 100 + s);
  }
  return contents;
}

std::unique_ptr<QProcess> start(const QStringList& args) {
  auto p = std::make_unique<QProcess>();
  p->start(QStringLiteral(ORBANTA_CLI_PATH), args);
  EXPECT_TRUE(p->waitForStarted());
  return p;
}

QString finish(QProcess& p) {
  if (p.state() != QProcess::NotRunning && !p.waitForFinished(300000)) {
    p.kill();
    p.waitForFinished();
    ADD_FAILURE() << "orbanta-cli did not finish";
  }
  return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

// A PostgreSQL server of the test's own (scripts/pg-test-server), so that
// restarting it touches no other suite's database.
class PrivateServer {
 public:
  explicit PrivateServer(const QString& state) : state_(state) {
    QProcess p;
    p.start(QStringLiteral(PG_TEST_SERVER_SCRIPT), {QStringLiteral("start"), state_});
    if (p.waitForStarted() && p.waitForFinished(120000) && p.exitCode() == 0) {
      QFile f(state_ + QStringLiteral("/address"));
      if (f.open(QIODevice::ReadOnly)) address_ = QString::fromUtf8(f.readAll()).trimmed();
    }
  }
  ~PrivateServer() {
    QProcess p;
    p.start(QStringLiteral(PG_TEST_SERVER_SCRIPT), {QStringLiteral("stop"), state_});
    p.waitForFinished(60000);
  }
  PrivateServer(const PrivateServer&) = delete;
  PrivateServer& operator=(const PrivateServer&) = delete;

  const QString& address() const { return address_; }
  // Stops it at once, as a crash would, and starts it again; runs meanwhile.
  std::unique_ptr<QProcess> restart() const {
    auto p = std::make_unique<QProcess>();
    p->start(QStringLiteral(PG_TEST_SERVER_SCRIPT), {QStringLiteral("restart"), state_});
    EXPECT_TRUE(p->waitForStarted());
    return p;
  }

 private:
  QString state_;
  QString address_;
};

int waiting(const QString& station) {
  QProcess p;
  p.start(QStringLiteral(ORBANTA_CLI_PATH),
          {QStringLiteral("sync"), QStringLiteral("--database"), station, QStringLiteral("--status")});
  const QString out = finish(p);
  const QString prefix = QStringLiteral("Wyników do wysłania: ");
  EXPECT_TRUE(out.startsWith(prefix)) << out.toStdString();
  return out.mid(prefix.size()).trimmed().toInt();
}

TEST(SyncStations, FourStationsKilledAtRandomSendTheUnionOfTheirResultsOnce) {
  TestEnvironment env;
  if (testserver::maintenanceAddress().isEmpty())
    GTEST_SKIP() << "no PostgreSQL test server: " << testserver::missingReason().toStdString();
  const PrivateServer server(env.makeDir(QStringLiteral("server")));
  ASSERT_FALSE(server.address().isEmpty()) << "the test's own server did not start";

  QStringList stations;
  QSet<QString> expected;
  std::vector<std::unique_ptr<QProcess>> imports;
  for (int s = 0; s < kStations; ++s) {
    const QString folder = env.makeDir(QStringLiteral("wyniki%1").arg(s));
    expected.unite(writeStation(folder, s));
    stations << env.root() + QStringLiteral("/stanowisko%1.sqlite").arg(s);
    imports.push_back(start({QStringLiteral("import"), QStringLiteral("--database"), stations.last(), folder}));
  }
  for (auto& p : imports) {
    finish(*p);
    EXPECT_EQ(p->exitCode(), 0);
  }

  // Rounds of four syncs at once, each killed at a random moment, until
  // every station has sent everything. A sync is killed at a moment set by
  // its own progress, so that kills fall in the middle of the work on a
  // machine of any speed: half of them before the station records its first
  // group, the rest within a group's time after that (in the next group,
  // between the server's commit and the station's record among others).
  QRandomGenerator random(20261218);
  int rounds = 0, kills = 0, midKills = 0;
  qint64 firstGroup = 300;  // ms a sync took to record its first group, as last seen
  qint64 cycle = 100;       // ms between two groups' records of one sync, as last seen
  std::vector<std::unique_ptr<RawDb>> watch;
  for (const QString& station : stations) watch.push_back(std::make_unique<RawDb>(station));
  const auto sentAt = [&](int s) {
    return watch[size_t(s)]->tryValue(QStringLiteral("SELECT COUNT(*) FROM sent")).value_or(QVariant(-1)).toInt();
  };
  std::unique_ptr<QProcess> restart;
  while (rounds < 40) {
    ++rounds;
    std::vector<int> sentBefore;
    std::vector<qint64> killAt;      // -1: not (yet) set
    std::vector<bool> afterFirst;    // to be killed within a group's time after its first record
    std::vector<qint64> recordedAt;  // when its last record was seen
    for (int s = 0; s < kStations; ++s) {
      sentBefore.push_back(sentAt(s));
      const bool early = rounds <= 20 && random.bounded(2) == 0;
      killAt.push_back(early ? qint64(random.bounded(10, static_cast<int>(std::max<qint64>(firstGroup, 20)))) : -1);
      afterFirst.push_back(rounds <= 20 && !early);
      recordedAt.push_back(-1);
    }
    std::vector<std::unique_ptr<QProcess>> syncs;
    for (const QString& station : stations)
      syncs.push_back(start(
          {QStringLiteral("sync"), QStringLiteral("--database"), station, QStringLiteral("--to"), server.address()}));
    QElapsedTimer clock;
    clock.start();
    while (true) {
      bool running = false;
      for (int s = 0; s < kStations; ++s) {
        QProcess& p = *syncs[size_t(s)];
        // Without an event loop a process is seen to end only while waited for.
        if (p.state() == QProcess::NotRunning || p.waitForFinished(1)) continue;
        running = true;
        if (const int sent = sentAt(s); sent > sentBefore[size_t(s)] && sentBefore[size_t(s)] >= 0) {
          const qint64 now = clock.elapsed();
          if (recordedAt[size_t(s)] < 0)
            firstGroup = now;
          else
            cycle = now - recordedAt[size_t(s)];
          recordedAt[size_t(s)] = now;
          sentBefore[size_t(s)] = sent;
          if (afterFirst[size_t(s)]) {
            killAt[size_t(s)] = now + random.bounded(static_cast<int>(std::max<qint64>(cycle, 1)) + 1);
            afterFirst[size_t(s)] = false;
          }
        }
        if (killAt[size_t(s)] >= 0 && clock.elapsed() >= killAt[size_t(s)]) {
          p.kill();  // SIGKILL
          ++kills;
          if (recordedAt[size_t(s)] >= 0) ++midKills;
          killAt[size_t(s)] = -1;
        }
      }
      // The server goes down in the middle of the stations' syncs and comes back.
      if (!restart && rounds == 2 && clock.elapsed() > 100) restart = server.restart();
      if (!running) break;
    }
    for (auto& p : syncs) finish(*p);
    int left = 0;
    for (const QString& station : stations) left += waiting(station);
    std::cout << "[ sync     ] round " << rounds << " (" << clock.elapsed() << " ms): " << left << " results waiting\n";
    if (left == 0) break;
  }
  EXPECT_GE(kills, 8) << "too few syncs were interrupted to tell anything";
  EXPECT_GE(midKills, 4) << "too few syncs were interrupted after sending a group";
  ASSERT_TRUE(restart);
  finish(*restart);
  EXPECT_EQ(restart->exitCode(), 0);
  for (const QString& station : stations) EXPECT_EQ(waiting(station), 0) << station.toStdString();

  RawDb raw(server.address());
  QSet<QString> stored;
  int rows = 0;
  for (const QVariantList& r : raw.rows(QStringLiteral("SELECT Id, PID FROM audimo"))) {
    stored << QStringLiteral("%1 %2").arg(r[0].toString()).arg(r[1].toInt());
    ++rows;
  }
  EXPECT_EQ(rows, stored.size()) << "a result stored twice";
  EXPECT_EQ(stored, expected);
  // Counters without gaps: each person's counter is its number of results and its highest Nr.
  EXPECT_EQ(raw.value(QStringLiteral("SELECT COUNT(*) FROM person p WHERE p.S <> (SELECT COUNT(*) FROM audimo a "
                                     "WHERE a.Id = p.Id) OR p.S <> (SELECT MAX(Nr) FROM audimo a WHERE a.Id = p.Id)"))
                .toInt(),
            0);
  EXPECT_EQ(raw.value(QStringLiteral("SELECT COUNT(*) FROM journal")).toInt(), rows);
  std::cout << "[ sync     ] " << rounds << " rounds, " << kills << " syncs killed (" << midKills
            << " after sending a group), " << rows << " results on the server\n";
}

// A wrong call is refused before any database is opened or made.
TEST(SyncCommand, AWrongCallIsRefusedAndCreatesNoFile) {
  TestEnvironment env;
  const QString station = env.root() + QStringLiteral("/stanowisko.sqlite");
  const QString file = env.root() + QStringLiteral("/inny.sqlite");
  const QList<QStringList> calls{
      {QStringLiteral("sync"), QStringLiteral("--database"), station},
      {QStringLiteral("sync"), QStringLiteral("--database"), station, QStringLiteral("--to"), file},
      {QStringLiteral("sync"), QStringLiteral("--database"), station, QStringLiteral("--status"),
       QStringLiteral("--to"), QStringLiteral("postgresql://orbanta@localhost/orbanta")},
      // A station that is not there (a mistyped name) has nothing to send; it is not made anew.
      {QStringLiteral("sync"), QStringLiteral("--database"), station, QStringLiteral("--to"),
       QStringLiteral("postgresql://orbanta@127.0.0.1:1/orbanta?connect_timeout=1")},
  };
  for (const QStringList& call : calls) {
    const CliRun run = runCli(call);
    EXPECT_EQ(run.status, 2) << call.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("orbanta-cli sync: "))) << run.err.toStdString();
  }
  EXPECT_FALSE(QFile::exists(station));
  EXPECT_FALSE(QFile::exists(file));
  EXPECT_TRUE(runCli(calls.last()).err.contains(QStringLiteral("nie ma takiego pliku")));
}

}  // namespace

// Whatever is wrong with the station (a server named as one, a file that is
// missing, not a database or a folder), both uses of sync exit alike.
TEST(SyncCommand, AWrongStationExitsTwo) {
  TestEnvironment env;
  EngineDatabase server(TestEngine::PostgreSQL, env.root());
  SKIP_WITHOUT_ENGINE(server);
  TestEnvironment::writeFile(env.root() + QStringLiteral("/tekst.sqlite"), "to nie baza\n");
  const struct {
    QString station;
    const char16_t* reason;
  } cases[] = {
      {server.alias(), u"stanowisko to plik bazy danych, a nie adres serwera"},
      {env.root() + QStringLiteral("/brak.sqlite"), u"nie ma takiego pliku"},
      {env.root() + QStringLiteral("/tekst.sqlite"), u"nie jest bazą danych"},
      {env.makeDir(QStringLiteral("folder")), u"jest folder"},
  };
  for (const auto& c : cases) {
    for (const QStringList& use :
         {QStringList{QStringLiteral("--to"), server.alias()}, QStringList{QStringLiteral("--status")}}) {
      const QStringList call = QStringList{QStringLiteral("sync"), QStringLiteral("--database"), c.station} + use;
      SCOPED_TRACE(call.join(QLatin1Char(' ')).toStdString());
      const CliRun run = runCli(call);
      EXPECT_EQ(run.status, 2);
      EXPECT_TRUE(run.err.startsWith(QStringLiteral("orbanta-cli sync: "))) << run.err.toStdString();
      EXPECT_TRUE(run.err.contains(QString::fromUtf16(c.reason))) << run.err.toStdString();
      EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    }
  }
  EXPECT_EQ(RawDb(server.alias()).tryValue(QStringLiteral("SELECT COUNT(*) FROM audimo")), std::nullopt);
  // Its help says so: the station is a file.
  const QString help = QString::fromUtf8(runCli({QStringLiteral("sync"), QStringLiteral("--help")}).out);
  EXPECT_TRUE(help.contains(QStringLiteral("plik bazy danych stanowiska"))) << help.toStdString();
  EXPECT_FALSE(help.contains(QStringLiteral("adres serwera PostgreSQL"))) << help.toStdString();
}
