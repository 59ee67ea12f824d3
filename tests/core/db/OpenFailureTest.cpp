/*
 * Opens databases where the open must be refused, must wait or must still succeed, and checks both
 * the outcome and what is left on disk. The refusal tests share one path: build the files in a
 * fresh folder, take a snapshot, open through TDM, check the Polish message and compare the
 * snapshot again. validDatabase supplies a sound file that a case then alters or locks. Where a
 * folder must be unwritable, its files are made first and the folder is closed to writing
 * afterwards. The case tables feed the parameterised tests, and an entry's name becomes part of
 * the test's name.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include "RawDb.h"
#include "db/DbError.h"
#include "db/KeysetPageReader.h"
#include "db/Schema.h"
#include "db/Storing.h"
#include "db/TDM.h"
#include "support/TestEnvironment.h"
#include "support/UnwritableFolder.h"

namespace {

// Builds the case's files under `root` and answers the database path to open.
using Setup = std::function<QString(const QString& root)>;

// One way an open is refused. The setup runs inside the test, so it works in that test's own
// folder and may use EXPECT checks.
struct FailureCase {
  const char* name;
  Setup setup;
  // Matched as a substring of the message, so the wording around it may change but this part may
  // not.
  const char* reason;  // part of the message the operator reads
};

// The inner scope closes the data module before the path is returned, so a caller can alter the
// file with no connection of the program still on it.
QString validDatabase(const QString& root) {
  const QString path = root + QStringLiteral("/orbanta.sqlite");
  { TDM dm(path); }
  return path;
}

// Makes a database that holds only what the statements put there. A failing statement is recorded
// as a test failure, but the ones after it still run.
QString sqliteWith(const QString& root, const QStringList& statements) {
  const QString path = root + QStringLiteral("/orbanta.sqlite");
  RawDb raw(path);
  for (const QString& s : statements) EXPECT_TRUE(raw.tryExec(s)) << s.toStdString();
  return path;
}

// The names end up in GoogleTest's test names, so they may hold only letters and digits and must
// differ from each other.
const FailureCase kCases[] = {
    {"FolderWhereTheFileShouldBe",
     [](const QString& root) {
       // The database path itself is made a folder, so something exists there that cannot be
       // opened as a file.
       QDir(root).mkpath(QStringLiteral("orbanta.sqlite"));
       return root + QStringLiteral("/orbanta.sqlite");
     },
     "folder"},
    {"FileWhereTheFolderShouldBe",
     [](const QString& root) {
       // Here a parent of the path is a plain file, so the folder for the database can neither be
       // used nor made.
       TestEnvironment::writeFile(root + QStringLiteral("/data"), "plain file");
       return root + QStringLiteral("/data/orbanta.sqlite");
     },
     "nie jest folderem"},
    {"TextFileThatIsNoDatabase",
     [](const QString& root) {
       // 20 bytes repeated 300 times make 6000 bytes, far more than SQLite's 100-byte file header.
       // The file is therefore judged by its content and not taken for an empty or cut-off one.
       TestEnvironment::writeFile(root + QStringLiteral("/orbanta.sqlite"),
                                  QByteArray("KS_1_not a database\n").repeated(300));
       return root + QStringLiteral("/orbanta.sqlite");
     },
     "uszkodzony"},
    {"DatabaseWithDamagedFirstPage",
     [](const QString& root) {
       const QString path = validDatabase(root);
       QFile f(path);
       EXPECT_TRUE(f.open(QIODevice::ReadWrite));
       f.seek(100);  // just past the file header: the first page's tree
       // Bytes 100 to 999 are overwritten and the header before them stays whole, so the file
       // still looks like SQLite until its first page is read. The bytes reach the disk when f is
       // destroyed on return.
       f.write(QByteArray(900, '\xff'));
       return path;
     },
     "uszkodzony"},
    {"DatabaseOfAnotherProgram",
     [](const QString& root) {
       // A sound SQLite file without this program's tables. The snapshot in the test proves that
       // the refused open neither adds tables to it nor touches its row.
       return sqliteWith(root, {QStringLiteral("CREATE TABLE other (a TEXT)"),
                                QStringLiteral("INSERT INTO other VALUES ('keep me')")});
     },
     "nie jest bazą danych wyników"},
    {"TableWithoutAField",
     [](const QString& root) {
       const QString path = validDatabase(root);
       RawDb raw(path);
       // The stored version stays the current one, so only the missing field sets this file apart
       // from a good one.
       EXPECT_TRUE(raw.tryExec(QStringLiteral("ALTER TABLE visimo DROP COLUMN Dalton")));
       return path;
     },
     "nie jest bazą danych wyników"},
    {"NewerSchemaVersion",
     [](const QString& root) {
       const QString path = validDatabase(root);
       RawDb raw(path);
       // Stands for a later program's file as long as schema::kVersion stays below 99.
       EXPECT_TRUE(raw.tryExec(QStringLiteral("UPDATE schema_info SET version = 99")));
       return path;
     },
     "nowszej wersji"},
    {"NoPathAtAll", [](const QString&) { return QString(); }, "nie podano"},
};

// The files under `root` the process still holds open, where the system
// lists them (/proc on Linux): a refused open leaves none.
QStringList filesHeldOpen(const QString& root) {
  QStringList held;
  // The links in /proc name resolved paths, so a root reached through a symbolic link would not
  // match without the canonical form. The closing slash keeps a neighbour such as "case2" from
  // counting as part of "case".
  const QString under = QFileInfo(root).canonicalFilePath() + QLatin1Char('/');
  const QDir fds(QStringLiteral("/proc/self/fd"));
  // Entries for sockets, pipes and deleted files are links to nothing on disk, which QDir lists
  // only with the System filter. Where there is no such folder the list is empty and the check
  // passes without proving anything.
  for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
    const QString target = QFile::symLinkTarget(fds.filePath(fd));
    if (target.startsWith(under)) held << target;
  }
  return held;
}

class OpenFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(OpenFailureTest, RefusesWithAClearMessageAndChangesNothingOnDisk) {
  TestEnvironment env;
  const QString root = env.makeDir(QStringLiteral("case"));
  const QString path = GetParam().setup(root);
  // Taken after the setup, so the damage done on purpose is part of the expected state.
  const QString before = snapshotFolder(root);

  try {
    TDM dm(path, 50);
    // FAIL leaves the test at once, so the checks below run only after a refusal.
    FAIL() << "opened";
  } catch (const std::runtime_error& e) {
    // The expected texts hold Polish letters, so what() has to be read as UTF-8 before it is
    // compared.
    const QString message = QString::fromUtf8(e.what());
    EXPECT_TRUE(message.startsWith(QStringLiteral("Nie można otworzyć bazy danych"))) << e.what();
    EXPECT_TRUE(message.contains(QString::fromUtf8(GetParam().reason))) << e.what();
  }
  EXPECT_EQ(snapshotFolder(root), before);
  EXPECT_EQ(filesHeldOpen(root), QStringList());
  // Qt keeps connections in a list for the whole process. A constructor that throws gets no
  // destructor call, so it must take its own connection off that list. RawDb's names begin with
  // "raw-" and do not match here.
  for (const QString& name : QSqlDatabase::connectionNames())
    EXPECT_FALSE(name.startsWith(QStringLiteral("orbanta-"))) << "connection left behind: " << name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, OpenFailureTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OpenFailure, DatabaseLockedByAnotherProgram) {
  TestEnvironment env;
  const QString root = env.makeDir(QStringLiteral("case"));
  const QString path = validDatabase(root);
  RawDb other(path);
  // In write-ahead mode BEGIN EXCLUSIVE alone keeps out writers but still lets readers in. The
  // exclusive locking mode shuts out both, and it must be set before the transaction starts.
  ASSERT_TRUE(other.tryExec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE")));
  ASSERT_TRUE(other.tryExec(QStringLiteral("BEGIN EXCLUSIVE")));
  ASSERT_TRUE(other.tryExec(QStringLiteral("DELETE FROM person")));
  const QString before = snapshotFolder(root);

  try {
    TDM dm(path, 50);
    FAIL() << "opened";
  } catch (const DbError& e) {
    EXPECT_TRUE(e.message().contains(QStringLiteral("zablokowana"))) << e.what();
    EXPECT_TRUE(e.isLocked());
  }
  EXPECT_EQ(snapshotFolder(root), before);
  // The other program's transaction is still open and usable, so the refused open did not disturb
  // it.
  EXPECT_TRUE(other.tryExec(QStringLiteral("ROLLBACK")));
}

// A file still in the engine's rollback journal (a new database, or one last
// written by another tool) is switched to write-ahead logging on opening.
// Another program's write at that moment is waited for, not reported.
TEST(OpenFailure, SwitchingToWriteAheadLoggingWaitsForAnotherProgramsWrite) {
  TestEnvironment env;
  const QString path = validDatabase(env.makeDir(QStringLiteral("case")));
  {
    RawDb raw(path);
    ASSERT_EQ(raw.value(QStringLiteral("PRAGMA journal_mode=DELETE")).toString(), QStringLiteral("delete"));
  }
  std::promise<void> writing;
  // The thread makes its own RawDb, since a Qt connection may be used only in the thread that
  // created it. Its checks are EXPECTs: an ASSERT returning before set_value would leave the main
  // thread waiting forever.
  std::thread other([&] {
    RawDb writer(path);
    // IMMEDIATE takes the write lock here and not at the first write.
    EXPECT_TRUE(writer.tryExec(QStringLiteral("BEGIN IMMEDIATE")));
    EXPECT_TRUE(writer.tryExec(QStringLiteral("INSERT INTO person (Id, S, M, W) VALUES ('XX1', 0, 0, 0)")));
    writing.set_value();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(writer.tryExec(QStringLiteral("COMMIT")));
  });
  // Without this wait the open could come before the other program's write, and the test would
  // pass without meeting a lock.
  writing.get_future().wait();
  try {
    // The writer holds its lock for about 300 ms, well within the 5000 passed here; the refusal
    // tests pass 50.
    TDM dm(path, 5000);
    EXPECT_EQ(dm.connection().selectValue(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    // The row was uncommitted when the open began, so seeing it shows that the open outlasted the
    // other program's COMMIT.
    EXPECT_EQ(dm.connection().selectValue(QStringLiteral("SELECT COUNT(*) FROM person")).toInt(), 1);
  } catch (const DbError& e) {
    // FAIL would return past the join below, and destroying a thread that is still joinable ends
    // the whole process.
    ADD_FAILURE() << e.what();
  }
  other.join();
}

TEST(OpenFailure, EmptyFileBecomesAFreshDatabase) {
  // An empty file holds nothing to lose: it is taken as a new database.
  TestEnvironment env;
  const QString path = env.root() + QStringLiteral("/orbanta.sqlite");
  // No bytes at all, unlike the text file in kCases, which has content and is refused.
  TestEnvironment::writeFile(path, QByteArray());
  TDM dm(path);
  EXPECT_EQ(KeysetPageReader(dm.connection(), schema::person(), false).count(), 0);
  RawDb raw(path);
  EXPECT_EQ(raw.value(QStringLiteral("SELECT version FROM schema_info")).toInt(), schema::kVersion);
}

}  // namespace

namespace {

// Names that are no file are refused before anything is made: SQLite would
// keep such a database in memory or in another file, and Qt's file classes
// take a name beginning with ":" for one of the program's resources.
class RefusedName : public ::testing::TestWithParam<const char*> {};

TEST_P(RefusedName, IsRefusedAndNothingIsMade) {
  TestEnvironment env;
  const QString root = env.makeDir(QStringLiteral("case"));
  const QString before = snapshotFolder(root);
  const QString previous = QDir::currentPath();
  // The names are relative, so a file made by mistake would land in this folder, where the
  // snapshot finds it.
  ASSERT_TRUE(QDir::setCurrent(root));
  const QString name = QString::fromUtf8(GetParam());
  for (const DbConnection::Access access : {DbConnection::Access::ReadWrite, DbConnection::Access::ReadOnly}) {
    try {
      TDM dm(name, 50, access);
      // The test carries on after a wrong success, so the second access mode is tried too and the
      // working folder is still put back.
      ADD_FAILURE() << "opened " << GetParam();
    } catch (const DbError& e) {
      EXPECT_TRUE(e.message().startsWith(QStringLiteral("Nie można otworzyć bazy danych"))) << e.what();
      // Which of the three reasons applies depends on the name: blank, not a file path, or a
      // Windows device.
      EXPECT_TRUE(e.message().contains(QStringLiteral("nie podano pliku")) ||
                  e.message().contains(QStringLiteral("to nie jest ścieżka pliku")) ||
                  e.message().contains(QStringLiteral("to nazwa urządzenia systemu Windows")))
          << e.what();
    }
  }
  // The working folder belongs to the whole process, so later tests would otherwise start in a
  // folder of this one.
  QDir::setCurrent(previous);
  EXPECT_EQ(snapshotFolder(root), before);
  EXPECT_TRUE(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

// These names hold characters a test name may not, so no name function is given and GoogleTest
// numbers them 0 to 8.
INSTANTIATE_TEST_SUITE_P(Names, RefusedName,
                         ::testing::Values(":memory:", ":MEMORY:", ":orbanta.sqlite", "file:orbanta.sqlite",
                                           "file::memory:?cache=shared", "FILE:///tmp/orbanta.sqlite?mode=memory",
                                           "sqlite://orbanta.sqlite", "   ", ""));

// Names that only begin like a device, a scheme or a resource are files.
class AcceptedName : public ::testing::TestWithParam<const char*> {};

// Checks on disk that the file exists under exactly this name, since an open that succeeded could
// also have gone to memory or another file.
TEST_P(AcceptedName, IsADatabaseFile) {
  TestEnvironment env;
  const QString root = env.makeDir(QStringLiteral("case"));
  const QString path = root + QLatin1Char('/') + QString::fromUtf8(GetParam());
  { TDM dm(path); }
  EXPECT_TRUE(QFileInfo(path).isFile());
}

// Each stays just outside a rule: com10.db has two digits, lpt.db has none, conout.sqlite lacks
// the dollar sign, and 1http.sqlite has no colon after its scheme-like start.
INSTANTIATE_TEST_SUITE_P(Names, AcceptedName,
                         ::testing::Values("console.sqlite", "com10.db", "lpt.db", "nul1.sqlite", "auxiliary",
                                           "conout.sqlite", "orbanta-1.sqlite", "1http.sqlite"));

#ifdef Q_OS_WIN
// Windows' device names, which opening would block on or write nowhere.
INSTANTIATE_TEST_SUITE_P(WindowsDevices, RefusedName,
                         ::testing::Values("NUL", "con", "aux.sqlite", "C:\\Dane\\com1.sqlite", "lpt9.db",
                                           "PRN.orbanta.sqlite", "conin$"));
#else
// The same name is among those refused on Windows, so the device rule must depend on the system
// and not on the name alone.
TEST(OpenFailure, WindowsDeviceNamesAreFilesElsewhere) {
  TestEnvironment env;
  const QString path = env.root() + QStringLiteral("/aux.sqlite");
  { TDM dm(path); }
  EXPECT_TRUE(QFileInfo(path).isFile());
}
#endif

}  // namespace

namespace {

// A copy of a database on a share this user cannot write: the engine cannot
// make its -shm file there.
struct ShareCase {
  const char* name;
  bool writerOpen;         // copied while a program still had it open
  QStringList companions;  // copied with the database file
  int persons;             // read by a reader; -1: refused
};

class ReadOnlyShare : public ::testing::TestWithParam<ShareCase> {};

TEST_P(ReadOnlyShare, AReaderReadsWhatTheFileHoldsOrSaysWhatToDo) {
  TestEnvironment env;
  const QString path = env.makeDir(QStringLiteral("station")) + QStringLiteral("/orbanta.sqlite");
  const QString share = env.makeDir(QStringLiteral("share"));
  const QString copy = share + QStringLiteral("/orbanta.sqlite");
  // An ASSERT inside the lambda returns only from the lambda. A failed copy is recorded, but the
  // test goes on.
  const auto copyFiles = [&] {
    ASSERT_TRUE(QFile::copy(path, copy));
    for (const QString& suffix : GetParam().companions) ASSERT_TRUE(QFile::copy(path + suffix, copy + suffix));
  };
  {
    TDM writer(path);
    TPerson p;
    p.Imie = QStringLiteral("Jan");
    p.Nazwisko = QStringLiteral("Kowalski");
    p.PESEL = QStringLiteral("85010112345");
    ASSERT_TRUE(findOrAddPerson(writer.connection(), p));
    // While the writer is open its row may still be only in the -wal file. The last connection to
    // close moves the log into the database file and removes it, so a copy made after that is
    // complete on its own.
    if (GetParam().writerOpen) copyFiles();
  }
  if (!GetParam().writerOpen) copyFiles();
  // The engine may write into a -shm file that is there; nothing else changes.
  const auto snapshot = [&] {
    // The names include a -shm file, so one that appears or vanishes is noticed although its
    // content is not compared.
    QStringList files = QDir(share).entryList(QDir::Files | QDir::Hidden);
    for (const char* suffix : {"", "-wal"}) {
      QFile f(copy + QLatin1String(suffix));
      if (f.open(QIODevice::ReadOnly)) files << QString::fromLatin1(f.readAll().toBase64());
    }
    return files;
  };
  const QStringList before = snapshot();
  UnwritableFolder unwritable(share);
  // A user whom permissions do not stop, such as root, could write anyway, and the test would
  // prove nothing.
  if (!unwritable.works()) GTEST_SKIP() << "no way here to keep a folder from being written";

  try {
    TDM reader(copy, 50, DbConnection::Access::ReadOnly);
    // For the case that must be refused persons is -1, which no count equals, so an unexpected
    // open fails here.
    EXPECT_EQ(KeysetPageReader(reader.connection(), schema::person(), false).count(), GetParam().persons);
  } catch (const DbError& e) {
    EXPECT_EQ(GetParam().persons, -1) << e.what();
    EXPECT_TRUE(e.message().contains(QStringLiteral("orbanta.sqlite-wal"))) << e.what();
    EXPECT_TRUE(e.message().contains(QStringLiteral("skopiuj bazę danych razem z plikiem -wal"))) << e.what();
  }
  // Comparing inside EXPECT_TRUE keeps the files' base64 text out of the failure output.
  EXPECT_TRUE(snapshot() == before);
}

// Reading a log needs its index. With both files copied the row is found; with only the -wal file
// the engine would have to make the -shm file in a folder it cannot write, so the open is refused.
const ShareCase kShareCases[] = {
    {"ClosedByItsWriter", false, {}, 1},
    {"WithItsLogAndIndex", true, {QStringLiteral("-wal"), QStringLiteral("-shm")}, 1},
    {"WithItsLogWithoutIndex", true, {QStringLiteral("-wal")}, -1},
};

INSTANTIATE_TEST_SUITE_P(Copies, ReadOnlyShare, ::testing::ValuesIn(kShareCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A database to be written in a folder nothing can be made in: each system's
// engine words the refusal its own way, the operator reads the same cause
// and the folder to look at.
struct UnwritableCase {
  const char* name;
  bool existing;  // the database is there already
};

class UnwritableDatabaseFolder : public ::testing::TestWithParam<UnwritableCase> {};

TEST_P(UnwritableDatabaseFolder, IsRefusedForWantOfTheRightToWrite) {
  TestEnvironment env;
  const QString share = env.makeDir(QStringLiteral("share"));
  const QString path = share + QStringLiteral("/orbanta.sqlite");
  if (GetParam().existing) {
    // Opened and closed again at once, only to leave a finished database behind before the folder
    // is closed to writing.
    TDM writer(path);
  }
  const QString before = snapshotFolder(share);
  UnwritableFolder unwritable(share);
  if (!unwritable.works()) GTEST_SKIP() << "no way here to keep a folder from being written";

  try {
    TDM dm(path, 50);
    FAIL() << "opened";
  } catch (const DbError& e) {
    EXPECT_TRUE(e.message().startsWith(QStringLiteral("Nie można otworzyć bazy danych"))) << e.what();
    EXPECT_TRUE(e.message().contains(QStringLiteral("brak prawa zapisu do bazy danych"))) << e.what();
    // The message shows the path in the system's own form, so on Windows the expected text needs
    // backslashes too.
    EXPECT_TRUE(e.message().contains(QStringLiteral("w folderze \"%1\"").arg(QDir::toNativeSeparators(share))))
        << e.what();
  }
  EXPECT_EQ(snapshotFolder(share), before);
}

// A new database fails because its file cannot be created. An existing one is there, but
// write-ahead logging needs further files beside it.
const UnwritableCase kUnwritableCases[] = {{"NewDatabase", false}, {"ExistingDatabase", true}};

INSTANTIATE_TEST_SUITE_P(Cases, UnwritableDatabaseFolder, ::testing::ValuesIn(kUnwritableCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
