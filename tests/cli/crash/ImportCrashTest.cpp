// Kills `orbanta-cli import` with SIGKILL at random moments of a batch, again
// and again on what is left, and checks after every kill that no result was
// lost, half stored or stored twice.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QLocale>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <iostream>

#include "DatabaseSnapshot.h"
#include "ResultFileGenerator.h"
#include "StoredResultsCheck.h"
#include "support/CliRun.h"
#include "support/TestEnvironment.h"

namespace {

struct ImportRun {
  bool killed = false;
  int exitCode = -1;
  QString out;
  QString err;
};

// When to kill a running import; with neither set it runs to its end.
struct KillPlan {
  int afterMs = -1;         // once this much time has passed
  int afterFilesGone = -1;  // as soon as this many files have left the folder
};

int countFiles(const QString& folder) {
  return int(QDir(folder).entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::NoSort).size());
}

// Runs an import of `folder` into `database`, killed with SIGKILL as `plan` says.
ImportRun runImport(const QString& database, const QString& folder, const KillPlan& plan = {}) {
  const int before = plan.afterFilesGone >= 0 ? countFiles(folder) : 0;
  QElapsedTimer clock;
  clock.start();
  const std::unique_ptr<QProcess> started =
      startCli({QStringLiteral("import"), QStringLiteral("--database"), database, folder});
  QProcess& p = *started;
  ImportRun run;
  if (!p.waitForStarted(10000)) {
    ADD_FAILURE() << "orbanta-cli did not start: " << p.errorString().toStdString();
    return run;
  }
  if (plan.afterMs >= 0 || plan.afterFilesGone >= 0) {
    while (p.state() != QProcess::NotRunning && !p.waitForFinished(1)) {
      if ((plan.afterMs >= 0 && clock.elapsed() >= plan.afterMs) ||
          (plan.afterFilesGone >= 0 && before - countFiles(folder) >= plan.afterFilesGone) || clock.elapsed() > 60000) {
        p.kill();  // SIGKILL
        break;
      }
    }
  }
  if (p.state() != QProcess::NotRunning && !p.waitForFinished(60000)) {
    p.kill();
    p.waitForFinished();
    ADD_FAILURE() << "orbanta-cli import did not finish within a minute";
  }
  run.killed = p.exitStatus() == QProcess::CrashExit;
  run.exitCode = p.exitCode();
  run.out = QString::fromUtf8(p.readAllStandardOutput());
  run.err = QString::fromUtf8(p.readAllStandardError());
  return run;
}

QSet<QString> filesIn(const QString& folder) {
  const QStringList names = QDir(folder).entryList({QStringLiteral("*.txt")}, QDir::Files);
  return QSet<QString>(names.cbegin(), names.cend());
}

DatabaseSnapshot snapshot(const QString& database) {
  DatabaseSnapshot db;
  QString error;
  EXPECT_TRUE(DatabaseSnapshot::read(database, &db, &error)) << error.toStdString();
  return db;
}

QString summary(int imported, int bad) {
  return QStringLiteral("Liczba poprawnie wprowadzonych danych: %1,  liczba nieprawidłowych plików: %2")
      .arg(imported)
      .arg(bad);
}

void writeOrFail(const benchgen::Batch& batch, const QString& folder) {
  QString error;
  ASSERT_TRUE(benchgen::writeBatch(batch, folder, &error)) << error.toStdString();
}

}  // namespace

TEST(ImportCrash, KilledImportsNeitherLoseNorHalfStoreResults) {
  TestEnvironment env;
  // Scores are written the way the import's regional settings read them.
  benchgen::ResultFileGenerator generator(20050915, QLocale::system().decimalPoint());
  QRandomGenerator random(1918);

  // A clean import first: it must store exactly what the files promise, and
  // its duration scales the moments of the kills below.
  const int calibrationCount = 200;
  const benchgen::Batch calibration = generator.makeBatch(calibrationCount);
  const QString calibrationFolder = env.makeDir(QStringLiteral("calibration"));
  const QString calibrationDb = env.root() + QStringLiteral("/calibration.sqlite");
  ASSERT_NO_FATAL_FAILURE(writeOrFail(calibration, calibrationFolder));
  QElapsedTimer clock;
  clock.start();
  const ImportRun empty = runImport(calibrationDb, env.makeDir(QStringLiteral("empty")));
  const double startMs = double(clock.restart());
  ASSERT_EQ(empty.exitCode, 0) << empty.err.toStdString();
  const ImportRun clean = runImport(calibrationDb, calibrationFolder);
  const double msPerFile = std::max(1.0, double(clock.elapsed()) - startMs) / calibrationCount;
  ASSERT_FALSE(clean.killed);
  ASSERT_EQ(clean.exitCode, 0) << clean.err.toStdString();
  EXPECT_EQ(clean.out.trimmed(), summary(calibrationCount, 0));
  EXPECT_TRUE(filesIn(calibrationFolder).isEmpty());
  StoredResultsCheck::checkExact(snapshot(calibrationDb), calibration);
  ASSERT_FALSE(::testing::Test::HasFailure()) << "a clean import is wrong; crashes would tell nothing more";

  std::cout << "[ crash    ] clean import: start " << startMs << " ms, then " << msPerFile << " ms per file\n";

  // The crash rounds: each starts the import on what is left and kills it.
  const QString folder = env.makeDir(QStringLiteral("wyniki"));
  const QString database = env.root() + QStringLiteral("/orbanta.sqlite");
  StoredResultsCheck expected;
  int storedAndOnDisk = 0;  // results committed whose file a kill kept from being deleted
  int rounds = 0, kills = 0, finished = 0;
  double scale = 1.0;
  QElapsedTimer budget;
  budget.start();
  while (kills < 12 && rounds < 28 && budget.elapsed() < 40000) {
    if (filesIn(folder).isEmpty()) {
      // Enough files for several commit groups.
      const benchgen::Batch batch = generator.makeBatch(rounds == 0 ? 1000 : 600);
      expected.add(batch);
      ASSERT_NO_FATAL_FAILURE(writeOrFail(batch, folder));
    }
    const int left = int(filesIn(folder).size());
    ++rounds;
    KillPlan plan;
    QString when;
    if (rounds % 3 != 0) {
      // Anywhere from the opening of the database to the last files.
      const double fraction = -0.1 + 1.05 * random.generateDouble();
      plan.afterMs = std::max(1, int(startMs + scale * msPerFile * left * fraction));
      when = QStringLiteral("after %1 ms").arg(plan.afterMs);
    } else {
      // While a committed group's files are being deleted.
      plan.afterFilesGone = 1 + int(random.bounded(std::max(1, left / 2)));
      when = QStringLiteral("once %1 files were gone").arg(plan.afterFilesGone);
    }
    SCOPED_TRACE(QStringLiteral("round %1, kill %2 of %3 files").arg(rounds).arg(when).arg(left).toStdString());
    const ImportRun run = runImport(database, folder, plan);
    if (run.killed) {
      ++kills;
    } else {
      // Finished before the kill: it must have gone cleanly; kill sooner next time.
      ++finished;
      if (plan.afterMs >= 0) scale *= 0.7;
      EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    }

    const QSet<QString> onDisk = filesIn(folder);
    const StoredResultsCheck::Outcome outcome = expected.checkAfterCrashes(snapshot(database), onDisk);
    // Every file is stored once at most, however often it was imported.
    for (auto it = outcome.rowsPerPid.cbegin(); it != outcome.rowsPerPid.cend(); ++it)
      EXPECT_LE(it.value(), 1) << "PID " << it.key() << " stored twice";
    storedAndOnDisk += outcome.storedAndOnDisk;
    std::cout << "[ crash    ] round " << rounds << ": " << (run.killed ? "killed " : "finished before the kill ")
              << when.toStdString() << " of " << left << " files; on disk only " << outcome.onDiskOnly
              << ", stored and on disk " << outcome.storedAndOnDisk << ", stored and deleted " << outcome.storedOnly
              << ", lost " << outcome.lost << '\n';
    if (::testing::Test::HasFailure()) break;
  }
  ASSERT_FALSE(::testing::Test::HasFailure());
  EXPECT_GE(kills, 3) << "too few imports were interrupted to tell anything";

  // A last import without interruption takes every file left: those whose
  // result is stored already are found in the journal and only deleted, so
  // every result is stored exactly once.
  const QSet<QString> leftOnDisk = filesIn(folder);
  const int left = int(leftOnDisk.size());
  const StoredResultsCheck::Outcome beforeLast = expected.checkAfterCrashes(snapshot(database), leftOnDisk);
  // A file left under the name a killed deletion had claimed for it is no
  // longer the very file the journal names.
  int claimed = 0;
  for (const QString& name : leftOnDisk) claimed += name.endsWith(QLatin1String(".usuwany.txt")) ? 1 : 0;
  const ImportRun last = runImport(database, folder);
  ASSERT_FALSE(last.killed);
  EXPECT_EQ(last.exitCode, 0) << last.err.toStdString();
  // Those stored and not deleted by a killed import count as stored before, the rest as imported.
  const QStringList said = last.out.trimmed().split(QLatin1Char('\n'));
  const int storedBefore = said.size() > 1 ? said[1].section(QStringLiteral(": "), 1).toInt() : 0;
  EXPECT_LE(storedBefore, beforeLast.storedAndOnDisk);
  EXPECT_GE(storedBefore, beforeLast.storedAndOnDisk - claimed);
  EXPECT_EQ(
      last.out.trimmed(),
      summary(left - storedBefore, 0) +
          (storedBefore > 0 ? QStringLiteral("\nLiczba plików, których wyniki były już zapisane w bazie danych: %1")
                                  .arg(storedBefore)
                            : QString()));
  EXPECT_TRUE(filesIn(folder).isEmpty());
  const StoredResultsCheck::Outcome afterAll = expected.checkAfterCrashes(snapshot(database), {});
  EXPECT_EQ(afterAll.rowsPerPid.size(), expected.fileCount());
  for (auto it = afterAll.rowsPerPid.cbegin(); it != afterAll.rowsPerPid.cend(); ++it)
    EXPECT_EQ(it.value(), 1) << "PID " << it.key();
  EXPECT_EQ(afterAll.storedOnly, expected.fileCount());
  std::cout << "[ crash    ] " << rounds << " rounds, " << kills << " killed, " << finished
            << " finished before the kill; " << expected.fileCount()
            << " files, none lost, none half stored, none stored twice; " << storedAndOnDisk
            << " times a kill kept a stored file from being deleted (counted after each round)\n";
}
