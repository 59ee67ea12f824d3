/*
 * Tests how the command line treats the database it is told to use: names that are no file, a
 * database of the first version, and one in a folder without write access. The fixture gives each
 * test its own result folder and an empty working directory, and runs the program in the latter so
 * that a stray file would show up there. Besides the exit status, the tests compare files before
 * and after, since a refused or reading command must leave them alone.
 */
#include <QDir>
#include <QFile>
#include <QSettings>

#include "core/db/RawDb.h"
#include "core/import/ResultLines.h"
#include "support/CliRun.h"
#include "support/TestEnvironment.h"
#include "support/UnwritableFolder.h"

// How the command line takes the database it is given: by --database or by
// the alias in the settings, alike.
namespace {

class DatabaseName : public ::testing::Test {
 protected:
  QString writeJan(const QString& name) {
    const QString path = folder + QLatin1Char('/') + name;
    lines::writeResultFile(
        path, lines::hearing(QStringLiteral("Jan"), QStringLiteral("Kowalski"), QStringLiteral("85010112345")));
    return path;
  }
  static void setAlias(const QString& alias) {
    // The settings object is local on purpose: its destructor writes the alias out, so the program
    // started next, a separate process, can read it.
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Zorvenia"), QStringLiteral("Orbanta"));
    s.setValue(QStringLiteral("Database/ORBANTA"), alias);
  }
  CliRun runHere(const QStringList& args) {
    CliOptions options;
    options.workingDirectory = work;
    return runCli(args, options);
  }

  // env must stay the first member, because the initialisers of the two folders below call it.
  TestEnvironment env;
  QString folder = env.makeDir(QStringLiteral("wyniki"));
  QString work = env.makeDir(QStringLiteral("praca"));
};

// A name that is no file would keep the results nowhere while the result
// files are deleted.
TEST_F(DatabaseName, ANameThatIsNoFileIsRefusedAndKeepsEveryResultFile) {
  // One file serves all the rounds: a refused import must leave it in place, so a wrongly accepted
  // name would also upset the calls that follow.
  const QString file = writeJan(QStringLiteral("a.txt"));
  for (const char* name : {":memory:", "file:orbanta.sqlite", "file::memory:"}) {
    SCOPED_TRACE(name);
    const QString alias = QString::fromUtf8(name);
    const CliRun given = runHere({QStringLiteral("import"), QStringLiteral("--database"), alias, file});
    EXPECT_EQ(given.status, 2);
    EXPECT_TRUE(given.err.contains(QStringLiteral("to nie jest ścieżka pliku"))) << given.err.toStdString();
    // The same name now comes from the settings, with no --database given, and must be refused
    // with the same status and message.
    setAlias(alias);
    const CliRun aliased = runHere({QStringLiteral("import"), file});
    EXPECT_EQ(aliased.status, 2);
    EXPECT_TRUE(aliased.err.contains(QStringLiteral("to nie jest ścieżka pliku"))) << aliased.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(file));
    // A name taken literally would create a file in the working directory, for example one called
    // "file:orbanta.sqlite"; hidden entries count too.
    EXPECT_TRUE(QDir(work).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        << QDir(work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).join(u' ').toStdString();
  }
}

// A version-1 database has no journal of imported files.
TEST_F(DatabaseName, HistoryOfAFirstVersionDatabaseSaysHowToUpgradeItAndChangesNothing) {
  const QString old = env.root() + QStringLiteral("/old.sqlite");
  ASSERT_TRUE(QFile::copy(QStringLiteral(ORBANTA_TEST_DATA "/../../core/db/fixtures/version1.sqlite"), old));
  // QFile::copy() carries the permissions over, so a read-only fixture would give a read-only
  // copy. With write access, unchanged content shows that the command held back, not that the
  // system stopped it.
  QFile::setPermissions(old, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  const auto content = [&] {
    QFile f(old);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  const QByteArray before = content();
  const CliRun run = runHere({QStringLiteral("history"), QStringLiteral("--database"), old});
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(run.err.contains(QStringLiteral("jest w starszej wersji (wersja 1)"))) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains(QStringLiteral("otwórz ją raz w programie albo poleceniem import")))
      << run.err.toStdString();
  // The engine's own message would mean that the query ran before the version was checked.
  EXPECT_FALSE(run.err.contains(QStringLiteral("no such table"))) << run.err.toStdString();
  EXPECT_TRUE(run.out.isEmpty());
  EXPECT_EQ(content(), before);
}

// The reading commands read a copy on a share this user cannot write.
TEST_F(DatabaseName, ReadingCommandsReadADatabaseInAFolderThatCannotBeWritten) {
  const QString share = env.makeDir(QStringLiteral("udzial"));
  const QString db = share + QStringLiteral("/orbanta.sqlite");
  // The import has to come while the folder can still be written, as it creates the database
  // there.
  ASSERT_EQ(
      runHere({QStringLiteral("import"), QStringLiteral("--database"), db, writeJan(QStringLiteral("a.txt"))}).status,
      0);
  // Taken after the import and before write access goes, so the comparison at the end covers just
  // the three reading commands.
  const QString before = snapshotFolder(share);
  UnwritableFolder unwritable(share);
  if (!unwritable.works()) GTEST_SKIP() << "no way here to keep a folder from being written";
  for (const QStringList& call :
       {QStringList{QStringLiteral("search"), QStringLiteral("--database"), db},
        QStringList{QStringLiteral("export"), QStringLiteral("--database"), db, QStringLiteral("person")},
        QStringList{QStringLiteral("history"), QStringLiteral("--database"), db}}) {
    const CliRun run = runHere(call);
    EXPECT_EQ(run.status, 0) << call.first().toStdString() << ": " << run.err.toStdString();
    // The person's Id is the initials J and K followed by the number 85010112345; finding it shows
    // that the command really read the row.
    EXPECT_TRUE(run.out.contains("JK85010112345")) << call.first().toStdString();
  }
  EXPECT_EQ(snapshotFolder(share), before);
}

}  // namespace
