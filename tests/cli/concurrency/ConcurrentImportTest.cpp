// Imports started at the same moment on one database: whoever creates,
// upgrades or writes first, every result is stored exactly once and no file
// goes without its result. Each case runs several rounds, as what it guards
// against depends on timing.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <memory>
#include <vector>

#include "../../core/db/RawDb.h"
#include "../../core/import/ResultLines.h"
#include "db/Schema.h"
#include "support/CliRun.h"
#include "support/TestEnvironment.h"

namespace {

// Starts every command before waiting for any, so they meet on the database.
std::vector<CliRun> runTogether(const std::vector<QStringList>& commands, const QString& workingDir = {}) {
  CliOptions options;
  options.workingDirectory = workingDir;
  std::vector<std::unique_ptr<QProcess>> processes;
  for (const QStringList& args : commands) processes.push_back(startCli(args, options));
  std::vector<CliRun> out;
  for (auto& p : processes) out.push_back(finishCli(*p));
  return out;
}

// `count` hearing results of different children, named from `first` on.
QStringList writeResults(const QString& folder, int first, int count) {
  QStringList names;
  for (int i = first; i < first + count; ++i) {
    const QString name = QStringLiteral("%1.txt").arg(i, 6, 10, QLatin1Char('0'));
    lines::writeResultFile(folder + QLatin1Char('/') + name,
                           lines::hearing(QStringLiteral("Łucja"), QStringLiteral("Żak"),
                                          QStringLiteral("9%1").arg(i, 10, 10, QLatin1Char('0')), i));
    names << name;
  }
  return names;
}

int txtFiles(const QString& folder) {
  return int(QDir(folder).entryList({QStringLiteral("*.txt")}, QDir::Files).size());
}

// The database holds each of the `count` results once, each with its journal row.
void expectEachStoredOnce(const QString& database, int count) {
  RawDb raw(database);
  EXPECT_EQ(raw.value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
  EXPECT_EQ(raw.value(QStringLiteral("SELECT COUNT(*) FROM audimo")).toInt(), count);
  EXPECT_EQ(raw.value(QStringLiteral("SELECT COUNT(DISTINCT PID) FROM audimo")).toInt(), count);
  EXPECT_EQ(raw.value(QStringLiteral("SELECT COUNT(*) FROM person")).toInt(), count);
  EXPECT_EQ(raw.value(QStringLiteral("SELECT COUNT(*) FROM person WHERE S <> 1")).toInt(), 0);
  EXPECT_EQ(raw.value(QStringLiteral("SELECT COUNT(*) FROM journal j WHERE NOT EXISTS "
                                     "(SELECT 1 FROM audimo a WHERE a.Id = j.Id AND a.Nr = j.Nr)"))
                .toInt(),
            0);
  EXPECT_EQ(raw.value(QStringLiteral("SELECT COUNT(*) FROM journal")).toInt(), count);
}

TEST(ConcurrentImport, FourImportsIntoADatabaseThatDoesNotExistYet) {
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    TestEnvironment env;
    const QString database = env.root() + QStringLiteral("/nowa/orbanta.sqlite");
    std::vector<QStringList> commands;
    QStringList folders;
    for (int p = 0; p < 4; ++p) {
      const QString folder = env.makeDir(QStringLiteral("wyniki%1").arg(p));
      writeResults(folder, p * 1000, 150);
      folders << folder;
      commands.push_back({QStringLiteral("import"), QStringLiteral("--database"), database, folder});
    }
    for (const CliRun& f : runTogether(commands)) EXPECT_EQ(f.status, 0) << f.err.toStdString();
    for (const QString& folder : folders) EXPECT_EQ(txtFiles(folder), 0);
    expectEachStoredOnce(database, 600);
    if (::testing::Test::HasFailure()) break;
  }
}

// The figures of an import's summary on standard output.
struct Summary {
  int imported = -1;
  int bad = -1;
  int taken = 0;  // the extra line, there only when some file was taken by the other import
  // The line of files stored before, there only when the other stored some
  // before this one began and this one found them still there.
  int storedBefore = 0;
};

Summary summaryOf(const QByteArray& out) {
  static const QRegularExpression first(
      QStringLiteral("^Liczba poprawnie wprowadzonych danych: (\\d+),  liczba nieprawidłowych plików: (\\d+)$"));
  static const QRegularExpression taken(
      QStringLiteral("^Liczba plików przejętych w tym czasie przez inny import: (\\d+)$"));
  static const QRegularExpression before(
      QStringLiteral("^Liczba plików, których wyniki były już zapisane w bazie danych: (\\d+)$"));
  Summary s;
  QStringList lines = QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  if (lines.size() >= 2) {
    if (const QRegularExpressionMatch m = before.match(lines[1]); m.hasMatch()) {
      s.storedBefore = m.captured(1).toInt() > 0 ? m.captured(1).toInt() : -1;
      lines.removeAt(1);
    }
  }
  if (lines.isEmpty() || lines.size() > 2) return s;
  if (const QRegularExpressionMatch m = first.match(lines[0]); m.hasMatch()) {
    s.imported = m.captured(1).toInt();
    s.bad = m.captured(2).toInt();
  }
  if (lines.size() == 2) {
    const QRegularExpressionMatch m = taken.match(lines[1]);
    s.taken = m.hasMatch() && m.captured(1).toInt() > 0 ? m.captured(1).toInt() : -1;
  }
  return s;
}

// Each file is stored by one of the two and counted imported by that one
// alone; the other counts it as taken or as stored before, never as bad or
// changed.
TEST(ConcurrentImport, TwoImportsOfOneFolderStoreEachFileOnceAndTellItHonestly) {
  constexpr int kFiles = 300;
  int takenInAll = 0;
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    TestEnvironment env;
    const QString database = env.root() + QStringLiteral("/orbanta.sqlite");
    const QString folder = env.makeDir(QStringLiteral("wyniki"));
    writeResults(folder, 0, kFiles);
    const QStringList args{QStringLiteral("import"), QStringLiteral("--database"), database, folder};
    int imported = 0;
    QStringList told;  // what the two said of files besides taking them, for a failure
    for (const CliRun& f : runTogether({args, args})) {
      for (const QString& line : f.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (!line.contains(QStringLiteral("przejął w tym czasie inny import"))) told << line;
      EXPECT_EQ(f.status, 0) << f.err.toStdString();
      const Summary s = summaryOf(f.out);
      EXPECT_EQ(s.bad, 0) << f.out.toStdString();
      EXPECT_GE(s.taken, 0) << f.out.toStdString();
      EXPECT_GE(s.storedBefore, 0) << f.out.toStdString();
      // Every file this one listed is imported, taken or stored before; it
      // may have listed fewer, when the other had deleted some already.
      EXPECT_LE(s.imported + s.taken + s.storedBefore, kFiles);
      EXPECT_EQ(f.err.count(QStringLiteral("przejął w tym czasie inny import")), s.taken) << f.err.toStdString();
      EXPECT_FALSE(f.err.contains(QStringLiteral("zmieniono po odczytaniu"))) << f.err.toStdString();
      imported += s.imported;
      takenInAll += s.taken;
    }
    EXPECT_EQ(imported, kFiles) << told.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(txtFiles(folder), 0);
    expectEachStoredOnce(database, kFiles);
    if (::testing::Test::HasFailure()) break;
  }
  // The imports did meet (else the case proved nothing).
  EXPECT_GT(takenInAll, 0);
}

TEST(ConcurrentImport, FourProgramsOpeningAFirstVersionDatabaseUpgradeItOnce) {
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    TestEnvironment env;
    const QString database = env.root() + QStringLiteral("/orbanta.sqlite");
    ASSERT_TRUE(QFile::copy(QStringLiteral(VERSION1_FIXTURE), database));
    QFile::setPermissions(database, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    int before = 0;
    {
      RawDb raw(database);
      before = raw.value(QStringLiteral("SELECT COUNT(*) FROM audimo")).toInt();
    }
    std::vector<QStringList> commands;
    for (int p = 0; p < 4; ++p) {
      const QString folder = env.makeDir(QStringLiteral("wyniki%1").arg(p));
      writeResults(folder, 100000 + p * 1000, 40);
      commands.push_back({QStringLiteral("import"), QStringLiteral("--database"), database, folder});
    }
    for (const CliRun& f : runTogether(commands)) EXPECT_EQ(f.status, 0) << f.err.toStdString();
    RawDb raw(database);
    EXPECT_EQ(raw.value(QStringLiteral("SELECT version FROM schema_info")).toInt(), schema::kVersion);
    EXPECT_EQ(raw.value(QStringLiteral("SELECT COUNT(*) FROM schema_info")).toInt(), 1);
    EXPECT_EQ(raw.value(QStringLiteral("SELECT COUNT(*) FROM audimo")).toInt(), before + 160);
    // Each child's count of results is the number of its rows, old and new.
    EXPECT_EQ(raw.value(QStringLiteral("SELECT COUNT(*) FROM person p WHERE AudimoWyniki <> "
                                       "(SELECT COUNT(*) FROM audimo r WHERE r.Id = p.Id)"))
                  .toInt(),
              0);
    EXPECT_EQ(raw.value(QStringLiteral("SELECT COUNT(*) FROM journal")).toInt(), 160);
    if (::testing::Test::HasFailure()) break;
  }
}

TEST(ConcurrentImport, TheDatabaseNamedAmongTheFilesIsRefusedUntouched) {
  TestEnvironment env;
  const QString folder = env.makeDir(QStringLiteral("wyniki"));
  writeResults(folder, 0, 3);
  // A first import leaves the database and its write-ahead log in the folder.
  std::vector<CliRun> first = runTogether({{QStringLiteral("import"), QStringLiteral("--database"),
                                            QStringLiteral("orbanta.sqlite"), QStringLiteral("000000.txt")}},
                                          folder);
  ASSERT_EQ(first[0].status, 0) << first[0].err.toStdString();
  // Another program keeps the database open, so its write-ahead log and index are there too.
  RawDb other(folder + QStringLiteral("/orbanta.sqlite"));
  ASSERT_EQ(other.value(QStringLiteral("SELECT COUNT(*) FROM person")).toInt(), 1);
  ASSERT_TRUE(QFileInfo::exists(folder + QStringLiteral("/orbanta.sqlite-wal")));
  // Then "import --database orbanta.sqlite *" in that folder, the log named once more in another way.
  QStringList all = QDir(folder).entryList(QDir::Files, QDir::Name);
  EXPECT_TRUE(all.contains(QStringLiteral("orbanta.sqlite-shm")));
  all << QStringLiteral("./orbanta.sqlite-wal");
  QStringList args{QStringLiteral("import"), QStringLiteral("--database"), QStringLiteral("orbanta.sqlite")};
  args += all;
  const std::vector<CliRun> second = runTogether({args}, folder);
  EXPECT_EQ(second[0].status, 1);
  EXPECT_TRUE(second[0].err.contains(QStringLiteral("orbanta.sqlite: Ten plik jest plikiem bazy danych")))
      << second[0].err.toStdString();
  EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/orbanta.sqlite")));
  EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/odrzucone")));
  EXPECT_EQ(txtFiles(folder), 0);
  expectEachStoredOnce(folder + QStringLiteral("/orbanta.sqlite"), 3);
}

}  // namespace
