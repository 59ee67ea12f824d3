/*
 * Runs the orbanta-cli import command on throwaway folders and checks its exit status, what it
 * prints on both streams, which files stay on disk and which rows reach the database. The fixture
 * supplies an environment, a folder and a database path; a test writes result files, starts the
 * command and then reads the tables through a connection of its own. The expectations share one
 * scale of statuses: 0 when everything was imported, 1 when some file was refused or left, 2 when
 * the call, a path or the database could not be used. Files therefore have to be in place before
 * the command starts, and rows are read after it has ended.
 */
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSettings>

#include "core/db/RawDb.h"
#include "core/import/ResultLines.h"
#include "support/CliRun.h"
#include "support/Platform.h"
#include "support/RawNames.h"
#include "support/TestEnvironment.h"

namespace {

// %1 takes the number of stored files and %2 the number of bad ones, in the order of the chained
// arg() calls: arg(2).arg(1) would mean two stored, one bad. The final newline belongs to the
// text, as most tests compare the whole standard output with it.
const QString kSummary =
    QStringLiteral("Liczba poprawnie wprowadzonych danych: %1,  liczba nieprawidłowych plików: %2\n");

// Two calls with the same pid give identical lines, which is how a test makes a repeated result;
// different pids make different results of the same person.
QString jan(int pid = 104) {
  return lines::hearing(QStringLiteral("Jan"), QStringLiteral("Kowalski"), QStringLiteral("85010112345"), pid);
}

class ImportCommand : public ::testing::Test {
 protected:
  // The returned path has forward slashes. Messages of the command show native separators, so
  // tests convert a path before looking for it in the error text.
  QString write(const QString& folder, const QString& name, const QString& line) {
    const QString path = folder + QLatin1Char('/') + name;
    lines::writeResultFile(path, line);
    return path;
  }
  // The table name is pasted into the statement, because SQL takes no bound value in place of a
  // table name; callers pass literals. A connection is opened for the one query and closed on
  // return.
  int rows(const char* table) {
    RawDb raw(db);
    return raw.value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt();
  }

  // Has to stay the first member: members are initialised in the order of declaration, and both
  // folder and db are built from env.
  TestEnvironment env;
  QString folder = env.makeDir(QStringLiteral("wyniki"));
  QString db = env.root() + QStringLiteral("/orbanta.sqlite");
};

// Of the five files two are stored (a.txt and z.txt) and two are bad (b.txt and c.txt), hence 2
// and 2 in the summary. notes.doc counts in neither number although its content is a good result,
// since files in a folder are chosen by name.
TEST_F(ImportCommand, ImportsFoldersAndFilesLikeTheBatchAndReportsEachBox) {
  write(folder, QStringLiteral("b.txt"), QStringLiteral("XX_not_a_result"));
  write(folder, QStringLiteral("a.txt"), jan());
  write(folder, QStringLiteral("c.txt"), QString());  // empty first line: kept, no box, named on stderr
  write(folder, QStringLiteral("notes.doc"), jan());  // not a result file name
  const QString other = env.makeDir(QStringLiteral("inne"));
  const QString single =
      write(other, QStringLiteral("z.txt"),
            lines::vision(QStringLiteral("Jan"), QStringLiteral("Kowalski"), QStringLiteral("85010112345")));

  const CliRun run = runCli({QStringLiteral("import"), QStringLiteral("--database"), db, folder, single});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(QString::fromUtf8(run.out), kSummary.arg(2).arg(2));
  const QString refused = QDir::toNativeSeparators(folder + QStringLiteral("/b.txt"));
  // The whole error text is compared, so order matters too: b.txt has two lines, the reason and
  // the place it was moved to, and c.txt follows with one.
  EXPECT_EQ(run.err, refused + QStringLiteral(":  Niewłaściwy format pliku. \n") + refused +
                         QStringLiteral(": plik odrzucony przeniesiono do ") +
                         QDir::toNativeSeparators(folder + QStringLiteral("/odrzucone/b.txt")) + QLatin1Char('\n') +
                         QDir::toNativeSeparators(folder + QStringLiteral("/c.txt")) +
                         QStringLiteral(": plik jest pusty albo jego pierwszy wiersz jest pusty\n"));
  // A stored file is deleted and a refused one moved to a subfolder, which QDir::Files does not
  // list. The file with the empty first line stays where it was, though it counts as bad.
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{QStringLiteral("c.txt"), QStringLiteral("notes.doc")}));
  EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/odrzucone/b.txt")));
  EXPECT_FALSE(QFile::exists(single));
  RawDb raw(db);
  // The hearing and the vision result name the same person, so one row is expected and not two.
  EXPECT_EQ(raw.rows(QStringLiteral("SELECT Id, S, W FROM person")),
            (QList<QVariantList>{{QStringLiteral("JK85010112345"), 1, 1}}));
}

// Gives the option and its value as one argument, --database=FILE, where the other tests pass two.
TEST_F(ImportCommand, AllImportedEndsWithStatusZeroAndTheFolderEmpty) {
  for (int i = 0; i < 3; ++i) write(folder, QStringLiteral("%1.txt").arg(i), jan(100 + i));
  const CliRun run = runCli({QStringLiteral("import"), QStringLiteral("--database=") + db, folder});
  EXPECT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_EQ(QString::fromUtf8(run.out), kSummary.arg(3).arg(0));
  EXPECT_TRUE(run.err.isEmpty());
  EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
  RawDb raw(db);
  // Nr follows the order of the file names: 0.txt with PID 100 becomes 1, and 2.txt with PID 102
  // becomes 3.
  EXPECT_EQ(raw.rows(QStringLiteral("SELECT Nr, PID FROM audimo ORDER BY Nr")),
            (QList<QVariantList>{{1, 100}, {2, 101}, {3, 102}}));
}

// a.txt and b.txt hold the same line, so b.txt brings nothing new and is reported while the group
// is committed. The refusal of c.txt comes right after that, and must carry its own name.
TEST_F(ImportCommand, ABadFilesBoxNamesItThoughTheCommitBeforeItToldOfAnotherFile) {
  write(folder, QStringLiteral("a.txt"), jan());
  // Found stored as the group commits, just before the box of c.txt.
  write(folder, QStringLiteral("b.txt"), jan());
  write(folder, QStringLiteral("c.txt"), QStringLiteral("XX_not_a_result"));
  const CliRun run = runCli({QStringLiteral("import"), QStringLiteral("--database"), db, folder});
  EXPECT_EQ(run.status, 1);
  const QString refused = QDir::toNativeSeparators(folder + QStringLiteral("/c.txt"));
  EXPECT_TRUE(run.err.contains(refused + QStringLiteral(":  Niewłaściwy format pliku. \n"))) << run.err.toStdString();
  // This text would appear if the message about the format took the name from the report before
  // it.
  EXPECT_FALSE(run.err.contains(QStringLiteral("b.txt:  Niewłaściwy"))) << run.err.toStdString();
}

// The same file is reached three ways: through the folder, by its own path and through the folder
// spelled with a trailing dot. It is gone after the first import, so a second attempt would show
// up as a bad file and spoil the 1 and 0 of the summary.
TEST_F(ImportCommand, AFileNamedTwiceIsImportedOnce) {
  const QString path = write(folder, QStringLiteral("a.txt"), jan());
  const CliRun run =
      runCli({QStringLiteral("import"), QStringLiteral("--database"), db, folder, path, folder + QStringLiteral("/.")});
  EXPECT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_EQ(QString::fromUtf8(run.out), kSummary.arg(1).arg(0));
  EXPECT_EQ(rows("audimo"), 1);
}

TEST_F(ImportCommand, WithoutDatabaseOptionTheAliasSettingNamesTheFile) {
  const QString aliased = env.root() + QStringLiteral("/alias/baza.sqlite");
  {
    // The block ends the life of the settings object before the command starts; its destructor
    // writes the value out, and the other process could otherwise miss it.
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Zorvenia"), QStringLiteral("Orbanta"));
    s.setValue(QStringLiteral("Database/ORBANTA"), aliased);
  }
  write(folder, QStringLiteral("a.txt"), jan());
  const CliRun run = runCli({QStringLiteral("import"), folder});
  EXPECT_EQ(run.status, 0) << run.err.toStdString();
  // Opens the file the setting names, not the fixture's db, so the row proves where the import
  // went.
  RawDb raw(aliased);
  EXPECT_EQ(raw.value(QStringLiteral("SELECT COUNT(*) FROM audimo")).toInt(), 1);
}

TEST_F(ImportCommand, LockedDatabaseStopsAtOnceKeepingEveryFileAndSaysWhy) {
  // An import of an empty folder makes the database.
  ASSERT_EQ(
      runCli({QStringLiteral("import"), QStringLiteral("--database"), db, env.makeDir(QStringLiteral("pusty"))}).status,
      0);
  // Many files: the first one's wait tells the database refuses, the rest are not tried.
  for (int i = 1; i <= 22; ++i) write(folder, QStringLiteral("%1.txt").arg(i, 2, 10, QLatin1Char('0')), jan(100 + i));
  // The numbers are padded to two digits, 01 to 22, so that order by name is order by number and
  // 01.txt is the file tried first.
  const QString path = folder + QStringLiteral("/01.txt");
  RawDb other(db);
  // IMMEDIATE takes SQLite's write lock at once, where a plain BEGIN would wait for the first
  // write. The database has to exist by now, and the lock is held until the command has ended.
  ASSERT_TRUE(other.tryExec(QStringLiteral("BEGIN IMMEDIATE")));
  const CliRun run = runCli({QStringLiteral("import"), QStringLiteral("--database"), db, folder});
  ASSERT_TRUE(other.tryExec(QStringLiteral("ROLLBACK")));
  EXPECT_EQ(run.status, 1);
  // One bad file, not 22: the file that met the lock is counted, and the others are told as left
  // in place by the next check.
  EXPECT_EQ(QString::fromUtf8(run.out), kSummary.arg(0).arg(1));
  EXPECT_TRUE(run.err.contains(QStringLiteral("pozostawione pliki z wynikami: 22."))) << run.err.toStdString();
  EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.txt")}, QDir::Files).size(), 22);
  const QString name = QDir::toNativeSeparators(path);
  EXPECT_TRUE(run.err.startsWith(name + QStringLiteral(": Baza danych nie przyjmuje zapisu"))) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains(QStringLiteral("zablokowana"))) << run.err.toStdString();
  // A single newline means one message for the whole batch instead of one per file.
  EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1) << run.err.toStdString();
  EXPECT_TRUE(QFile::exists(path));
  EXPECT_EQ(rows("person"), 0);
}

struct WrongCall {
  // Becomes part of the test's name, for which GoogleTest accepts letters, digits and underscores
  // but no spaces.
  const char* name;
  QStringList args;  // after "import"; "DB" and "DIR" stand for the test's database and folder
};

// The parameters are built when the tests are registered, before a fixture exists, so they cannot
// hold its paths. That is why they carry the words DB and DIR, which the test body replaces.
class ImportWrongCall : public ImportCommand, public ::testing::WithParamInterface<WrongCall> {};

// A good result file lies in the folder throughout. If a wrong call were acted on even in part,
// that file would be deleted.
TEST_P(ImportWrongCall, EndsWithStatusTwoAndTouchesNothing) {
  const QString path = write(folder, QStringLiteral("a.txt"), jan());
  QStringList args = {QStringLiteral("import")};
  for (const QString& a : GetParam().args)
    args << (a == QLatin1String("DB") ? db : a == QLatin1String("DIR") ? folder : a);
  const CliRun run = runCli(args);
  EXPECT_EQ(run.status, 2);
  EXPECT_FALSE(run.err.isEmpty());
  EXPECT_TRUE(run.out.isEmpty());
  EXPECT_TRUE(QFile::exists(path));
}

// MissingPath puts a good folder before the bad path, so the paths must be checked before the
// first import. In DatabaseIsAFolder the first DIR is the value of --database and the second the
// folder to import.
INSTANTIATE_TEST_SUITE_P(
    Calls, ImportWrongCall,
    ::testing::Values(WrongCall{"NoPath", {QStringLiteral("--database"), QStringLiteral("DB")}},
                      WrongCall{"DatabaseWithoutFile", {QStringLiteral("DIR"), QStringLiteral("--database")}},
                      WrongCall{"UnknownOption", {QStringLiteral("--fast"), QStringLiteral("DIR")}},
                      WrongCall{"MissingPath",
                                {QStringLiteral("--database"), QStringLiteral("DB"), QStringLiteral("DIR"),
                                 QStringLiteral("/no/such/folder")}},
                      WrongCall{"DatabaseIsAFolder",
                                {QStringLiteral("--database"), QStringLiteral("DIR"), QStringLiteral("DIR")}}),
    [](const auto& info) { return std::string(info.param.name); });

// The file holds 1900 bytes of plain text (19 times 100) and no SQLite header. Comparing its bytes
// afterwards shows that it was neither replaced by a new database nor written to.
TEST_F(ImportCommand, CorruptDatabaseIsRefusedUntouched) {
  TestEnvironment::writeFile(db, QByteArray("this is no database").repeated(100));
  write(folder, QStringLiteral("a.txt"), jan());
  const CliRun run = runCli({QStringLiteral("import"), QStringLiteral("--database"), db, folder});
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(run.err.contains(QStringLiteral("Nie można otworzyć bazy danych"))) << run.err.toStdString();
  QFile f(db);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("this is no database").repeated(100));
  EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/a.txt")));
}

}  // namespace

namespace {

// Opening a FIFO to read waits for a writer, and /dev/zero has no end and no line break, so
// reading either like a normal file would hang.
TEST_F(ImportCommand, SpecialFilesAreRefusedByNameWithoutWaiting) {
  const QString fifo = folder + QStringLiteral("/fifo.txt");
  // execute() also returns a value other than 0 when mkfifo cannot be started, so a system without
  // it skips the test.
  if (QProcess::execute(QStringLiteral("mkfifo"), {fifo}) != 0) GTEST_SKIP() << "no FIFOs here";
  ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), folder + QStringLiteral("/zero.txt")));
  write(folder, QStringLiteral("a.txt"), jan());
  // runCli fails the test when the command does not end within its limit.
  const CliRun run = runCli({QStringLiteral("import"), QStringLiteral("--database"), db, folder, fifo});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.err.contains(QDir::toNativeSeparators(fifo) +
                               QStringLiteral(": nie można otworzyć pliku: to nie jest zwykły plik")))
      << run.err.toStdString();
  EXPECT_TRUE(run.err.contains(QStringLiteral("zero.txt: nie można otworzyć pliku: to nie jest zwykły plik")))
      << run.err.toStdString();
  // The good file between the two special ones is still imported.
  EXPECT_EQ(rows("audimo"), 1);
  EXPECT_TRUE(QFileInfo(fifo).exists());
}

TEST_F(ImportCommand, AFolderThatCannotBeReadIsAnError) {
  const QString closed = env.makeDir(QStringLiteral("zamkniety"));
  write(closed, QStringLiteral("a.txt"), jan());
  // Done after a.txt is written, since nothing can be created in the folder once the right to
  // enter it is gone.
  QFile::setPermissions(closed, QFileDevice::WriteOwner);
  // Permissions do not bind the superuser, so the case cannot be set up there. They are given back
  // before the skip as well as after the run, because a folder that cannot be listed cannot be
  // emptied either.
  if (QFileInfo(closed).isReadable()) {
    QFile::setPermissions(closed, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    GTEST_SKIP() << "the superuser reads every folder";
  }
  const CliRun run = runCli({QStringLiteral("import"), QStringLiteral("--database"), db, closed});
  QFile::setPermissions(closed, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  // An empty folder ends with status 0, as the locked-database test relies on; an unreadable one
  // must not pass for empty.
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(run.err.contains(QStringLiteral("nie można odczytać folderu"))) << run.err.toStdString();
}

}  // namespace

namespace {

// `line` with a NUL character put in before the first occurrence of `before`.
QString withNul(const QString& line, const QString& before) {
  // `before` has to occur in the line, as the position found is used as it is.
  QString text = line;
  text.insert(text.indexOf(before), QChar(u'\0'));
  return text;
}

// Both commands get the same four files. The parse calls come first, because the import moves the
// files away.
TEST_F(ImportCommand, ALineWithANulIsRefusedAlikeByParseAndImport) {
  const QString pesel = QStringLiteral("85010112345");
  const struct {
    // Serves as the file name too, so it has to be unique and allowed in a file name.
    const char* name;
    QString line;
  } cases[] = {
      {"hearing, in a name", withNul(jan(), QStringLiteral("n_Kowalski"))},
      {"hearing, after the postal code", jan() + QChar(u'\0') + QStringLiteral("_")},
      {"vision",
       withNul(lines::vision(QStringLiteral("Jan"), QStringLiteral("Kowalski"), pesel), QStringLiteral("n_"))},
      {"speech",
       withNul(lines::speech(QStringLiteral("Jan"), QStringLiteral("Kowalski"), pesel), QStringLiteral("n_"))},
  };
  QStringList names;
  for (const auto& c : cases) names << write(folder, QString::fromLatin1(c.name) + QStringLiteral(".txt"), c.line);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    // The message counts characters from 1 and indexOf from 0: a NUL at index 2 is told as
    // position 3.
    const int at = int(cases[i].line.indexOf(QChar(u'\0'))) + 1;
    const QString reason = QStringLiteral(
                               "pierwszy wiersz zawiera znak NUL (bajt 0) na pozycji %1; żaden z programów badań go "
                               "nie zapisuje")
                               .arg(at);
    const CliRun parsed = runCli({QStringLiteral("parse"), names[qsizetype(i)]});
    EXPECT_EQ(parsed.status, 1);
    const QString out = QString::fromUtf8(parsed.out);
    EXPECT_TRUE(out.contains(QStringLiteral("\"valid\":false,\"reason\":\"") + reason + QStringLiteral("\"}")))
        << out.toStdString();
  }
  const CliRun run = runCli({QStringLiteral("import"), QStringLiteral("--database"), db, folder});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(QString::fromUtf8(run.out), kSummary.arg(0).arg(std::size(cases)));
  // The import starts the reason with a capital letter, where parse starts it with a small one, so
  // `reason` cannot be used here.
  EXPECT_EQ(run.err.count(QStringLiteral("Pierwszy wiersz zawiera znak NUL (bajt 0) na pozycji ")), std::size(cases))
      << run.err.toStdString();
  EXPECT_EQ(rows("person"), 0);
  EXPECT_EQ(rows("journal"), 0);
  // Set aside with their bytes as they were, to be looked at.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    QFile kept(folder + QStringLiteral("/odrzucone/") + QString::fromLatin1(cases[i].name) + QStringLiteral(".txt"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << cases[i].name;
    // The comparison covers the NUL and the line end as well.
    EXPECT_EQ(kept.readAll(), lines::cp1250(cases[i].line) + "\r\n");
  }
}

}  // namespace

namespace {

TEST_F(ImportCommand, AResultFileWhoseNameIsNotUtf8IsCountedAndNamedAndStays) {
  SKIP_ON_WINDOWS("Windows names are UTF-16");
  // The bytes FF and FE do not occur in UTF-8, so the name cannot be decoded. The second escape
  // ends at the z, which is no hexadecimal digit; a digit or a letter from a to f there would be
  // taken into it.
  const QByteArray name("z\xFF\xFEzly.txt");
  // PID 105 makes this a different result from the one in dobry.txt, so importing it would give a
  // second row.
  ASSERT_TRUE(writeRawName(folder, name, lines::cp1250(jan(105)) + "\r\n"));
  // Removes the file by its bytes, also when an assertion leaves the test early, and before the
  // fixture is destroyed.
  const auto removeRaw = qScopeGuard([&] { removeRawName(folder, name); });
  write(folder, QStringLiteral("dobry.txt"), jan());
  const CliRun run = runCli({QStringLiteral("import"), QStringLiteral("--database"), db, folder});
  EXPECT_EQ(run.status, 1);
  // The skipped file is not among the bad ones but has a line of its own. chopped(1) takes off the
  // summary's newline, which the next literal puts back.
  EXPECT_EQ(QString::fromUtf8(run.out),
            kSummary.arg(1).arg(0).chopped(1) +
                QStringLiteral("\nLiczba plików pominiętych, bo ich nazw nie da się odczytać: 1\n"));
  EXPECT_EQ(run.err,
            QDir::toNativeSeparators(folder) +
                QStringLiteral("/z\\xFF\\xFEzly.txt: nazwy tego pliku nie da się odczytać (nie jest zapisana w "
                               "UTF-8), więc nie można go otworzyć; nie zaimportowano go, pozostaje na "
                               "miejscu (zmień jego nazwę, aby go zaimportować)\n"));
  EXPECT_TRUE(rawNameExists(folder, name));
  EXPECT_EQ(rows("audimo"), 1);
}

}  // namespace

namespace {

// orbanta-cli run by the shell with the file's raw name as its argument,
// which no QString can carry.
CliRun runWithRawName(const QString& folder, const QStringList& args) {
  QProcess p;
  // The shell passes a bare file name, which is found relative to this folder.
  p.setWorkingDirectory(folder);
  // The first word after the script is $0, here the program, and the rest are "$@". printf turns
  // the octal 377 and 376 into the bytes FF and FE, and the name comes last, so args must hold all
  // that precedes it. exec puts the command in the shell's place, so its status is the one
  // reported.
  p.start(QStringLiteral("/bin/sh"),
          QStringList{QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$@\" \"$(printf 'z\\377\\376zly.txt')\""),
                      QStringLiteral(ORBANTA_CLI_PATH)} +
              args);
  return finishCli(p);
}

TEST_F(ImportCommand, AResultFileNamedOnTheCommandLineByANameThatIsNotUtf8IsRefusedSayingWhy) {
  SKIP_ON_WINDOWS("Windows names are UTF-16");
  const QByteArray name("z\xFF\xFEzly.txt");
  ASSERT_TRUE(writeRawName(folder, name, lines::cp1250(jan()) + "\r\n"));
  const auto removeRaw = qScopeGuard([&] { removeRawName(folder, name); });
  const QString why =
      QStringLiteral("nazwy tego pliku nie da się odczytać (nie jest zapisana w UTF-8), więc nie można go otworzyć");
  const CliRun imported = runWithRawName(folder, {QStringLiteral("import"), QStringLiteral("--database"), db});
  // Status 2, as for a wrong call: the file was named by the caller, where the same file found in
  // a folder gives 1.
  EXPECT_EQ(imported.status, 2);
  EXPECT_TRUE(imported.err.contains(why)) << imported.err.toStdString();
  // parse reports the reason in its JSON on standard output, so the check looks there and not in
  // the error text.
  const CliRun parsed = runWithRawName(folder, {QStringLiteral("parse")});
  EXPECT_TRUE(QString::fromUtf8(parsed.out).contains(QStringLiteral("\"error\":\"") + why + QStringLiteral("\"}")))
      << parsed.out.toStdString() << parsed.err.toStdString();
  EXPECT_TRUE(rawNameExists(folder, name));
}

}  // namespace
