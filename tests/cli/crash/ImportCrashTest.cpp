// Kills `orbanta-cli import` with SIGKILL at random moments of a batch, again
// and again on what is left, and checks after every kill that no result was
// lost or half stored.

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
#include "support/TestEnvironment.h"

namespace {

struct ImportRun {
  bool killed = false;
  int exitCode = -1;
  QString out;
  QString err;
};

// Runs an import of `folder` into `database`; with `killAfterMs` >= 0 the
// process is killed with SIGKILL once that time has passed.
ImportRun runImport(const QString& database, const QString& folder, int killAfterMs) {
  QProcess p;
  p.setProgram(QStringLiteral(ORBANTA_CLI));
  p.setArguments({QStringLiteral("import"), QStringLiteral("--database"), database, folder});
  p.start();
  ImportRun run;
  if (!p.waitForStarted(10000)) {
    ADD_FAILURE() << "orbanta-cli did not start: " << p.errorString().toStdString();
    return run;
  }
  if (killAfterMs >= 0) {
    if (!p.waitForFinished(killAfterMs)) p.kill();  // QProcess::kill sends SIGKILL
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
  const ImportRun empty = runImport(calibrationDb, env.makeDir(QStringLiteral("empty")), -1);
  const double startMs = double(clock.restart());
  ASSERT_EQ(empty.exitCode, 0) << empty.err.toStdString();
  const ImportRun clean = runImport(calibrationDb, calibrationFolder, -1);
  const double msPerFile = std::max(1.0, double(clock.elapsed()) - startMs) / calibrationCount;
  ASSERT_FALSE(clean.killed);
  ASSERT_EQ(clean.exitCode, 0) << clean.err.toStdString();
  EXPECT_EQ(clean.out.trimmed(), summary(calibrationCount, 0));
  EXPECT_TRUE(filesIn(calibrationFolder).isEmpty());
  StoredResultsCheck::checkExact(snapshot(calibrationDb), calibration);
  ASSERT_FALSE(::testing::Test::HasFailure()) << "a clean import is wrong; crashes would tell nothing more";

  // The crash rounds: each starts the import on what is left and kills it.
  const QString folder = env.makeDir(QStringLiteral("wyniki"));
  const QString database = env.root() + QStringLiteral("/orbanta.sqlite");
  StoredResultsCheck expected;
  QHash<int, int> lastRows;     // rows per PID at the previous check
  QHash<int, int> storedAgain;  // per PID: commits whose file was not deleted
  int rounds = 0, kills = 0, finished = 0, storedAndOnDiskSeen = 0;
  double scale = 1.0;
  QElapsedTimer budget;
  budget.start();
  while (kills < 7 && rounds < 16 && budget.elapsed() < 40000) {
    if (filesIn(folder).isEmpty()) {
      const benchgen::Batch batch = generator.makeBatch(rounds == 0 ? 400 : 150);
      expected.add(batch);
      ASSERT_NO_FATAL_FAILURE(writeOrFail(batch, folder));
    }
    const int left = int(filesIn(folder).size());
    // Anywhere from the opening of the database to the last files.
    const double fraction = -0.1 + 1.05 * random.generateDouble();
    const int killAfter = std::max(1, int(startMs + scale * msPerFile * left * fraction));
    ++rounds;
    SCOPED_TRACE(
        QStringLiteral("round %1, kill after %2 ms of %3 files").arg(rounds).arg(killAfter).arg(left).toStdString());
    const ImportRun run = runImport(database, folder, killAfter);
    if (run.killed) {
      ++kills;
    } else {
      // Finished before the kill: it must have gone cleanly; kill sooner next time.
      ++finished;
      scale *= 0.7;
      EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    }

    const QSet<QString> onDisk = filesIn(folder);
    const StoredResultsCheck::Outcome outcome = expected.checkAfterCrashes(snapshot(database), onDisk);
    storedAndOnDiskSeen += outcome.storedAndOnDisk;
    QSet<int> pidsOnDisk;
    for (const QString& name : onDisk)
      if (const benchgen::ResultFile* f = expected.fileByName(name)) pidsOnDisk.insert(f->pid);
    for (auto it = outcome.rowsPerPid.cbegin(); it != outcome.rowsPerPid.cend(); ++it) {
      // A commit whose file stayed: that file will be imported once more.
      if (pidsOnDisk.contains(it.key()) && it.value() > lastRows.value(it.key())) ++storedAgain[it.key()];
      lastRows[it.key()] = it.value();
    }
    std::cout << "[ crash    ] round " << rounds << ": " << (run.killed ? "killed" : "finished") << " after "
              << killAfter << " ms of " << left << " files; on disk only " << outcome.onDiskOnly
              << ", stored and on disk " << outcome.storedAndOnDisk << ", stored and deleted " << outcome.storedOnly
              << ", lost " << outcome.lost << '\n';
    if (::testing::Test::HasFailure()) break;
  }
  ASSERT_FALSE(::testing::Test::HasFailure());
  EXPECT_GE(kills, 3) << "too few imports were interrupted to tell anything";

  // A last import without interruption takes every file left, those already
  // stored included, and leaves each result stored once plus once per commit
  // whose file had stayed.
  const int left = int(filesIn(folder).size());
  const ImportRun last = runImport(database, folder, -1);
  ASSERT_FALSE(last.killed);
  EXPECT_EQ(last.exitCode, 0) << last.err.toStdString();
  EXPECT_EQ(last.out.trimmed(), summary(left, 0));
  EXPECT_TRUE(filesIn(folder).isEmpty());
  const StoredResultsCheck::Outcome afterAll = expected.checkAfterCrashes(snapshot(database), {});
  int extraRows = 0;
  for (auto it = afterAll.rowsPerPid.cbegin(); it != afterAll.rowsPerPid.cend(); ++it) {
    EXPECT_EQ(it.value(), 1 + storedAgain.value(it.key())) << "PID " << it.key();
    extraRows += it.value() - 1;
  }
  EXPECT_EQ(afterAll.storedOnly, expected.fileCount());
  std::cout << "[ crash    ] " << rounds << " rounds, " << kills << " killed, " << finished
            << " finished before the kill; " << expected.fileCount() << " files, none lost; stored but not yet deleted "
            << storedAndOnDiskSeen << " times at a check, " << extraRows << " results stored twice\n";
}
