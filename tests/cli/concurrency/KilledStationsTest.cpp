// Four stations importing children they share into the server, each killed
// at a random moment, round after round until every file is gone: a file
// is never gone before its result is stored, each result is stored once,
// and each child's numbers run 1..n without gaps with its counters at the
// highest.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>
#include <iostream>
#include <memory>
#include <vector>

#include "../../core/db/RawDb.h"
#include "../../core/import/ResultLines.h"
#include "support/TestEnvironment.h"
#include "support/TestServer.h"

namespace {

constexpr int kStations = 4;
constexpr int kChildren = 1200;
constexpr int kFilesPerStation = 3000;
constexpr int kMostRounds = 20;

// "table PID" of each file written; every file's PID is its own.
QSet<QString> writeStation(const QString& folder, int s) {
  QSet<QString> written;
  for (int k = 0; k < kFilesPerStation; ++k) {
    const int c = (k * 7 + s * 101) % kChildren;  // each station walks the children in its own order
    const QString pesel = QStringLiteral("9%1").arg(c, 10, 10, QLatin1Char('0'));
    const int pid = 10000 * (s + 1) + k;
    const QString file = folder + QStringLiteral("/s%1_%2.txt").arg(s).arg(k);
    switch (k % 3) {
      case 0:
        lines::writeResultFile(file, lines::hearing(QStringLiteral("Łucja"), QStringLiteral("Żak"), pesel, pid));
        written << QStringLiteral("audimo %1").arg(pid);
        break;
      case 1:
        lines::writeResultFile(file, lines::vision(QStringLiteral("Łucja"), QStringLiteral("Żak"), pesel, pid));
        written << QStringLiteral("visimo %1").arg(pid);
        break;
      default:
        lines::writeResultFile(file, lines::speech(QStringLiteral("Łucja"), QStringLiteral("Żak"), pesel, pid));
        written << QStringLiteral("fonimo %1").arg(pid);
    }
  }
  return written;
}

// "table PID" of the file behind each name still in the folders.
QSet<QString> left(const std::vector<QString>& folders) {
  QSet<QString> out;
  for (int s = 0; s < int(folders.size()); ++s)
    for (const QString& name : QDir(folders[size_t(s)]).entryList({QStringLiteral("*.txt")}, QDir::Files)) {
      const int k = name.section(QLatin1Char('_'), 1).section(QLatin1Char('.'), 0, 0).toInt();
      const char* table = k % 3 == 0 ? "audimo" : k % 3 == 1 ? "visimo" : "fonimo";
      out << QStringLiteral("%1 %2").arg(QLatin1String(table)).arg(10000 * (s + 1) + k);
    }
  return out;
}

struct Stored {
  QSet<QString> results;  // "table PID"
  int rows = 0;           // result rows in all
  int numbersOff = 0;     // persons whose numbers of a system are not 1..n
  int countersOff = 0;    // counters that differ from the highest Nr
  int journalOff = 0;     // results without their one journal row
};

Stored stored(const QString& alias) {
  RawDb raw(alias);
  Stored out;
  const QString systems[][2] = {{QStringLiteral("audimo"), QStringLiteral("S")},
                                {QStringLiteral("visimo"), QStringLiteral("W")},
                                {QStringLiteral("fonimo"), QStringLiteral("M")}};
  for (const auto& [table, counter] : systems) {
    for (const QVariantList& row : raw.rows(QStringLiteral("SELECT PID FROM %1").arg(table))) {
      out.results << table + QLatin1Char(' ') + row.value(0).toString();
      ++out.rows;
    }
    out.numbersOff += raw.value(QStringLiteral("SELECT COUNT(*) FROM (SELECT Id FROM %1 GROUP BY Id "
                                               "HAVING MAX(Nr) <> COUNT(*) OR COUNT(DISTINCT Nr) <> COUNT(*)) d")
                                    .arg(table))
                          .toInt();
    out.countersOff += raw.value(QStringLiteral("SELECT COUNT(*) FROM person p WHERE p.%2 <> "
                                                "(SELECT COALESCE(MAX(r.Nr), 0) FROM %1 r WHERE r.Id = p.Id)")
                                     .arg(table, counter))
                           .toInt();
    out.journalOff += raw.value(QStringLiteral("SELECT COUNT(*) FROM %1 r WHERE (SELECT COUNT(*) FROM journal j "
                                               "WHERE j.System = '%1' AND j.Id = r.Id AND j.Nr = r.Nr) <> 1")
                                    .arg(table))
                          .toInt();
  }
  return out;
}

TEST(KilledStations, StationsKilledAtRandomStoreEachFileOnceAndDeleteNoneBeforeItsResult) {
  TestEnvironment env;
  EngineDatabase database(TestEngine::PostgreSQL, env.root());
  SKIP_WITHOUT_ENGINE(database);
  std::vector<QString> folders;
  QSet<QString> written;
  for (int s = 0; s < kStations; ++s) {
    folders.push_back(env.makeDir(QStringLiteral("stacja%1").arg(s)));
    written.unite(writeStation(folders.back(), s));
  }
  QRandomGenerator random(20270105);
  int rounds = 0, kills = 0;
  while (rounds < kMostRounds && !left(folders).isEmpty()) {
    ++rounds;
    std::vector<std::unique_ptr<QProcess>> imports;
    for (const QString& folder : folders) {
      imports.push_back(std::make_unique<QProcess>());
      imports.back()->start(QStringLiteral(ORBANTA_CLI_PATH),
                            {QStringLiteral("import"), QStringLiteral("--database"), database.alias(), folder});
    }
    // Each killed at a moment of its own, early or late in its work; the
    // last rounds run to their end.
    if (rounds < kMostRounds - 2) {
      QElapsedTimer clock;
      clock.start();
      std::vector<qint64> at;
      for (size_t i = 0; i < imports.size(); ++i) at.push_back(random.bounded(30, 300));
      for (qint64 ms = 0; ms < 300; ms = clock.elapsed()) {
        for (size_t i = 0; i < imports.size(); ++i)
          if (at[i] <= ms && imports[i]->state() != QProcess::NotRunning) {
            imports[i]->kill();
            at[i] = 1 << 30;
            ++kills;
          }
        QThread::msleep(5);
      }
    }
    for (auto& p : imports) ASSERT_TRUE(p->waitForFinished(300000));
    // Every file gone has its result stored, once.
    const Stored now = stored(database.alias());
    const QSet<QString> gone = written - left(folders);
    EXPECT_TRUE((gone - now.results).isEmpty())
        << "round " << rounds << ": " << (gone - now.results).size() << " files gone without their result";
    EXPECT_EQ(now.rows, now.results.size()) << "round " << rounds << ": a result stored twice";
    EXPECT_EQ(now.numbersOff, 0) << "round " << rounds;
    EXPECT_EQ(now.countersOff, 0) << "round " << rounds;
    EXPECT_EQ(now.journalOff, 0) << "round " << rounds;
    if (::testing::Test::HasFailure()) break;
  }
  std::cout << "[ rounds   ] " << rounds << " rounds, " << kills << " imports killed\n";
  EXPECT_TRUE(left(folders).isEmpty());
  EXPECT_EQ(stored(database.alias()).results, written);
}

}  // namespace
