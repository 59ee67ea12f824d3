// Imports started at the same moment on one database: whoever creates,
// upgrades or writes first, every result is stored exactly once and no file
// goes without its result. Each case runs several rounds, as what it guards
// against depends on timing.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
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

TEST(ConcurrentImport, TwoImportsOfOneFolderStoreEachFileOnce) {
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    TestEnvironment env;
    const QString database = env.root() + QStringLiteral("/orbanta.sqlite");
    const QString folder = env.makeDir(QStringLiteral("wyniki"));
    writeResults(folder, 0, 800);
    const QStringList args{QStringLiteral("import"), QStringLiteral("--database"), database, folder};
    for (const CliRun& f : runTogether({args, args}))
      // A file the other import took away between listing and reading counts as unreadable (status 1).
      EXPECT_TRUE(f.status == 0 || f.status == 1) << f.err.toStdString();
    EXPECT_EQ(txtFiles(folder), 0);
    expectEachStoredOnce(database, 800);
    if (::testing::Test::HasFailure()) break;
  }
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
