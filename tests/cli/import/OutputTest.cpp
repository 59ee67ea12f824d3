// Every command checks what it writes, and nothing from a file or the
// database reaches the terminal as a control sequence.

#include <QDir>
#include <QFile>
#include <QProcess>

#ifndef _WIN32
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#endif

#include "core/db/RawDb.h"
#include "core/import/ResultLines.h"
#include "support/CliRun.h"
#include "support/Platform.h"
#include "support/TestEnvironment.h"

namespace {

// Runs orbanta-cli with its standard output on a full disk.
CliRun runToFullDisk(const QStringList& args) {
  // On Linux /dev/full opens normally and fails a write with "no space left", so the command meets
  // the error while writing and not at the start.
  CliOptions options;
  options.standardOutputFile = QStringLiteral("/dev/full");
  return runCli(args, options);
}

class Output : public ::testing::Test {
 protected:
  // Gives each test one good hearing result. An import deletes the file, so what a test does with
  // `file` itself has to come first.
  void SetUp() override {
    lines::writeResultFile(
        file, lines::hearing(QStringLiteral("Jan"), QStringLiteral("Kowalski"), QStringLiteral("85010112345")));
  }
  // Declared before the paths because they are built from it in turn: folder from env, then file
  // from folder.
  TestEnvironment env;
  QString folder = env.makeDir(QStringLiteral("wyniki"));
  QString file = folder + QStringLiteral("/a.txt");
  QString db = env.root() + QStringLiteral("/orbanta.sqlite");
};

// The order of the calls matters: parse needs the file that the import deletes, and the commands
// in the loop read the database that the import fills.
TEST_F(Output, AFullDiskOnStandardOutputEndsEveryCommandWithStatusOne) {
  if (!QFileInfo::exists(QStringLiteral("/dev/full"))) GTEST_SKIP() << "no /dev/full here";
  const CliRun parse = runToFullDisk({QStringLiteral("parse"), file});
  EXPECT_EQ(parse.status, 1) << parse.err.toStdString();
  EXPECT_TRUE(parse.err.contains(QStringLiteral("nie można pisać na standardowe wyjście"))) << parse.err.toStdString();

  // The import itself is done; only its summary could not be written.
  const CliRun import = runToFullDisk({QStringLiteral("import"), QStringLiteral("--database"), db, folder});
  // Status 1 tells of the unwritten summary alone; the next two checks show the file gone and its
  // row stored, so the failure undoes nothing.
  EXPECT_EQ(import.status, 1) << import.err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(file));
  EXPECT_EQ(RawDb(db).value(QStringLiteral("SELECT COUNT(*) FROM audimo")).toInt(), 1);

  // export is asked for a table with one row, so even a few bytes held in a buffer must be seen to
  // fail when they are flushed at the end.
  for (const QStringList& args :
       {QStringList{QStringLiteral("export"), QStringLiteral("--database"), db, QStringLiteral("audimo")},
        QStringList{QStringLiteral("history"), QStringLiteral("--database"), db},
        QStringList{QStringLiteral("search"), QStringLiteral("--database"), db}}) {
    const CliRun run = runToFullDisk(args);
    EXPECT_EQ(run.status, 1) << args.first().toStdString() << ": " << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("nie można pisać na standardowe wyjście")))
        << args.first().toStdString() << ": " << run.err.toStdString();
  }
}

TEST_F(Output, ControlCharactersInFileNamesAreEscapedOnStandardError) {
  SKIP_ON_WINDOWS("file names cannot hold control characters");
  // ESC [2J clears a terminal's screen, and a carriage return lets what follows overwrite the
  // line. The hexadecimal escape ends at the bracket, which is no hexadecimal digit.
  const QString name = QStringLiteral("zły\x1b[2J\rplik.txt");
  // The content is no result, so the import refuses the file and has to print its name.
  lines::writeResultFile(folder + QLatin1Char('/') + name, QStringLiteral("XX"));
  const CliRun run = runCli({QStringLiteral("import"), QStringLiteral("--database"), db, folder});
  EXPECT_FALSE(run.err.contains(QChar(0x1b))) << run.err.toStdString();
  EXPECT_FALSE(run.err.contains(QLatin1Char('\r')));
  // The doubled backslashes stand for visible text: the escape character is shown as the four
  // characters \x1b and the carriage return as the two characters \r.
  EXPECT_TRUE(run.err.contains(QStringLiteral("zły\\x1b[2J\\rplik.txt:  Niewłaściwy format pliku. ")))
      << run.err.toStdString();
}

// Cells starting with = or @ and a lone minus get an apostrophe in front, which makes them text.
// -1 and +48 start with a sign too but are plain numbers, and stay as they are.
TEST_F(Output, CellsASpreadsheetWouldRunAsFormulasBecomeText) {
  ASSERT_EQ(runCli({QStringLiteral("import"), QStringLiteral("--database"), db, folder}).status, 0);
  {
    // The values are put in by SQL after a normal import. The block closes this connection before
    // export opens the database.
    RawDb raw(db);
    ASSERT_TRUE(
        raw.tryExec(QStringLiteral("UPDATE person SET Imie = '=HYPERLINK(\"http://x\",\"Jan\")', "
                                   "Nazwisko = '-1', Kod = '@SUM(A1)', Wojewodztwo = '+48', Ocena = '-'")));
  }
  const CliRun run = runCli({QStringLiteral("export"), QStringLiteral("--database"), db, QStringLiteral("person")});
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  // mid(3) drops the first three bytes, the length of a UTF-8 byte order mark. The person is the
  // second line, rows[1], so at least two must be there before it is read.
  const QStringList rows = QString::fromUtf8(run.out.mid(3)).split(QStringLiteral("\r\n"));
  ASSERT_GE(rows.size(), 2);
  // Two steps show in the first changed cell: the apostrophe goes in front of the equals sign,
  // then the cell is quoted for CSV with its inner quotes doubled.
  EXPECT_EQ(rows[1],
            QStringLiteral("JK85010112345,\"'=HYPERLINK(\"\"http://x\"\",\"\"Jan\"\")\",-1,85010112345,+48,K,P,"
                           "12,'@SUM(A1),2,'-,N,1,0,0"));
}

}  // namespace

namespace {

// The reason a file cannot be read or written is Polish, as the message
// around it, whatever the language of the environment.
TEST_F(Output, AFileThatCannotBeWrittenOrReadIsToldInPolishInEveryLanguage) {
  SKIP_ON_WINDOWS("Windows words its reasons in the language it is installed in");
  // The database must exist and hold a result, so that the calls below fail because of their
  // output path and not for want of data.
  ASSERT_EQ(runCli({QStringLiteral("import"), QStringLiteral("--database"), db, folder}).status, 0);
  // Nothing is created under this name. With .txt added it is a missing file to read; as a folder
  // it makes the three output paths impossible to create.
  const QString missing = env.root() + QStringLiteral("/brak");
  const QList<QStringList> calls{
      {QStringLiteral("parse"), missing + QStringLiteral(".txt")},
      {QStringLiteral("history"), QStringLiteral("--database"), db, QStringLiteral("--output"),
       missing + QStringLiteral("/h.csv")},
      {QStringLiteral("export"), QStringLiteral("--database"), db, QStringLiteral("--output"),
       missing + QStringLiteral("/t.xlsx"), QStringLiteral("person")},
      {QStringLiteral("reports"), QStringLiteral("--database"), db, QStringLiteral("--output"),
       missing + QStringLiteral("/r.pdf")},
  };
  // In the C locale the system's own words for this error are English, so a message taken from the
  // system would show up in the first round.
  for (const char* language : {"C.UTF-8", "pl_PL.UTF-8"}) {
    CliOptions options;
    // LC_ALL overrides the other locale variables, so the language of the machine running the
    // tests has no say.
    options.environment.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(language));
    options.environment.insert(QStringLiteral("LANG"), QString::fromLatin1(language));
    for (const QStringList& call : calls) {
      SCOPED_TRACE(std::string(language) + " " + call.join(QLatin1Char(' ')).toStdString());
      const CliRun run = runCli(call, options);
      // The two streams are joined because parse puts its errors into the JSON on standard output,
      // while the other commands use standard error.
      const QString told = run.err + QString::fromUtf8(run.out);
      // A file to parse that cannot be read is a wrong call; an output that cannot be written is not.
      EXPECT_EQ(run.status, call.first() == QLatin1String("parse") ? 2 : 1);
      EXPECT_TRUE(told.contains(QStringLiteral(": nie ma takiego pliku ani folderu"))) << told.toStdString();
      EXPECT_FALSE(told.contains(QStringLiteral("No such file"))) << told.toStdString();
    }
  }
}

// "--output -" is standard output, as other tools take it, for every kind of
// output, and never a file named "-".
TEST_F(Output, AnOutputNamedDashIsStandardOutput) {
  ASSERT_EQ(runCli({QStringLiteral("import"), QStringLiteral("--database"), db, folder}).status, 0);
  CliOptions here;
  // A file named "-" would be created in the working directory, so the command runs in a known
  // folder where the last check can look for it.
  here.workingDirectory = env.root();
  const QStringList onDb{QStringLiteral("--database"), db};
  const QStringList toDash{QStringLiteral("--output"), QStringLiteral("-")};
  // Points at the one result stored from SetUp: the person's Id, the hearing system and number 1.
  const QStringList result{QStringLiteral("--system"),      QStringLiteral("hearing"), QStringLiteral("--id"),
                           QStringLiteral("JK85010112345"), QStringLiteral("--nr"),    QStringLiteral("1")};
  // CSV: the same bytes as without --output.
  for (const QStringList& call : {QStringList{QStringLiteral("export")} + onDb + QStringList{QStringLiteral("person")},
                                  QStringList{QStringLiteral("history")} + onDb,
                                  QStringList{QStringLiteral("stats"), QStringLiteral("--by=plec")} + onDb}) {
    SCOPED_TRACE(call.join(QLatin1Char(' ')).toStdString());
    const CliRun plain = runCli(call, here);
    const CliRun dash = runCli(call + toDash, here);
    EXPECT_EQ(dash.status, 0) << dash.err.toStdString();
    // Two empty outputs would be equal as well, so the plain run has to have written something
    // before the comparison means anything.
    ASSERT_FALSE(plain.out.isEmpty());
    EXPECT_EQ(dash.out, plain.out);
  }
  // A spreadsheet or a PDF: whole on standard output, a pipe here.
  const struct {
    QStringList call;
    // An XLSX file is a ZIP archive, which starts with PK and the bytes 3 and 4; a PDF starts with
    // its own marker.
    QByteArray begins;
  } documents[] = {
      {QStringList{QStringLiteral("export"), QStringLiteral("--format=xlsx")} + onDb + toDash,
       QByteArrayLiteral("PK\x03\x04")},
      {QStringList{QStringLiteral("referrals"), QStringLiteral("--format=xlsx")} + onDb + toDash,
       QByteArrayLiteral("PK\x03\x04")},
      {QStringList{QStringLiteral("reports")} + onDb + toDash, QByteArrayLiteral("%PDF-")},
      {QStringList{QStringLiteral("report")} + onDb + result + toDash, QByteArrayLiteral("%PDF-")},
  };
  for (const auto& d : documents) {
    SCOPED_TRACE(d.call.join(QLatin1Char(' ')).toStdString());
    const CliRun run = runCli(d.call, here);
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith(d.begins)) << run.out.left(16).toStdString();
    // The first bytes alone would also match an output cut off after its header.
    EXPECT_GT(run.out.size(), 1000);
  }
  EXPECT_FALSE(QFileInfo::exists(env.root() + QStringLiteral("/-")));
}

// A terminal shows no PDF or spreadsheet: "-" is refused for them there,
// while CSV goes to it.
TEST_F(Output, APdfOrSpreadsheetIsNotWrittenToATerminal) {
#ifdef _WIN32
  GTEST_SKIP() << "not on Windows: the test opens a terminal of Unix's";
#else
  ASSERT_EQ(runCli({QStringLiteral("import"), QStringLiteral("--database"), db, folder}).status, 0);
  // Opens the controlling side of a pseudo-terminal. O_NOCTTY keeps it from becoming the terminal
  // of the test process itself.
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  // Access has to be granted and the pair unlocked before the other side can be opened, which
  // happens when the command starts.
  ASSERT_EQ(grantpt(terminal), 0);
  ASSERT_EQ(unlockpt(terminal), 0);
  CliOptions options;
  options.workingDirectory = env.root();
  // The command's standard output is the other side of the pair, so to the command it is a real
  // terminal.
  options.standardOutputFile = QString::fromLocal8Bit(ptsname(terminal));
  const struct {
    QStringList call;
    const char16_t* refusal;  // null: written
  } cases[] = {
      {{QStringLiteral("reports"), QStringLiteral("--database"), db, QStringLiteral("--output=-")},
       u"orbanta-cli reports: Plik PDF nie trafia na terminal"},
      {{QStringLiteral("export"), QStringLiteral("--database"), db, QStringLiteral("--output=-"),
        QStringLiteral("--format=xlsx")},
       u"orbanta-cli export: Arkusz XLSX nie trafia na terminal"},
      {{QStringLiteral("export"), QStringLiteral("--database"), db, QStringLiteral("--output=-"),
        QStringLiteral("audimo")},
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call.join(QLatin1Char(' ')).toStdString());
    const CliRun run = runCli(c.call, options);
    // What is written goes to the terminal and not into run.out, so success is judged by the
    // status and an empty error text.
    if (c.refusal == nullptr) {
      EXPECT_EQ(run.status, 0) << run.err.toStdString();
      EXPECT_EQ(run.err, QString());
    } else {
      // Status 1 and not 2: the arguments are valid, and it is the place the output leads to that
      // is refused.
      EXPECT_EQ(run.status, 1);
      EXPECT_TRUE(run.err.contains(QString::fromUtf16(c.refusal))) << run.err.toStdString();
    }
  }
  // Kept open until the loop is done, since closing this side hangs up the terminal the commands
  // write to.
  close(terminal);
  EXPECT_FALSE(QFileInfo::exists(env.root() + QStringLiteral("/-")));
#endif
}

TEST(Usage, EveryCommandExplainsItselfAndRefusesAnOptionGivenTwice) {
  for (const char* command :
       {"parse", "import", "export", "history", "search", "report", "reports", "referrals", "stats"}) {
    const CliRun help = runCli({QLatin1String(command), QStringLiteral("--help")});
    EXPECT_EQ(help.status, 0) << command;
    EXPECT_TRUE(help.out.startsWith("Użycie: orbanta-cli " + QByteArray(command))) << help.out.toStdString();
    // The help has to list the bare two dashes that end the options; the two spaces after them
    // tell this entry from a long option such as --output.
    EXPECT_TRUE(help.out.contains("--  ")) << command;
  }
  TestEnvironment env;
  // The two spellings, with a space and with an equals sign, must be recognised as the same
  // option.
  const CliRun twice =
      runCli({QStringLiteral("import"), QStringLiteral("--database"), env.root() + QStringLiteral("/a"),
              QStringLiteral("--database=") + env.root() + QStringLiteral("/b"), env.root()});
  EXPECT_EQ(twice.status, 2);
  EXPECT_TRUE(twice.err.contains(QStringLiteral("opcja --database podana dwa razy"))) << twice.err.toStdString();
  EXPECT_TRUE(twice.err.contains(QStringLiteral("Użycie: orbanta-cli import [--database PLIK] ŚCIEŻKA...\n")))
      << twice.err.toStdString();
  // Neither database file exists, so the call was refused before one was opened.
  EXPECT_FALSE(QFileInfo::exists(env.root() + QStringLiteral("/a")));
  EXPECT_FALSE(QFileInfo::exists(env.root() + QStringLiteral("/b")));
}

// A wrong call of any command is told in Polish, as the program's windows
// speak, and answered with the command's usage.
TEST(Usage, AWrongCallIsToldInPolish) {
  TestEnvironment env;
  const QString db = env.root() + QStringLiteral("/orbanta.sqlite");
  // The calls cover a missing argument, an unknown one, an option without its value and a value of
  // the wrong kind. One referrals case has two valid dates that are wrong as a pair: --od
  // 2005-06-02 lies after --do 2005-06-01.
  const struct {
    QStringList call;
    // Searched for within the error text, so it may be just the start of a message. For parse
    // without files it is the usage line itself.
    const char16_t* message;
  } cases[] = {
      {{QStringLiteral("export"), QStringLiteral("--database"), db}, u"orbanta-cli export: nie podano tabeli"},
      {{QStringLiteral("export"), QStringLiteral("osoby")}, u"orbanta-cli export: nieznana tabela „osoby”"},
      {{QStringLiteral("export"), QStringLiteral("--kolor")}, u"orbanta-cli export: nieznana opcja „--kolor”"},
      {{QStringLiteral("export"), QStringLiteral("--format")}, u"orbanta-cli export: opcja --format wymaga wartości"},
      {{QStringLiteral("export"), QStringLiteral("person"), QStringLiteral("--format"), QStringLiteral("ods")},
       u"orbanta-cli export: nieznany format „ods” (csv albo xlsx)"},
      {{QStringLiteral("history"), QStringLiteral("--format=xlsx")},
       u"orbanta-cli history: arkusz XLSX zapisuje się do pliku (--output PLIK.xlsx)"},
      {{QStringLiteral("export"), QStringLiteral("--database")},
       u"orbanta-cli export: opcja --database wymaga wartości"},
      {{QStringLiteral("import")}, u"orbanta-cli import: nie podano pliku ani folderu"},
      {{QStringLiteral("import"), env.root() + QStringLiteral("/brak")},
       u"orbanta-cli import: nie ma takiego pliku ani folderu"},
      {{QStringLiteral("history"), QStringLiteral("--since"), QStringLiteral("wczoraj")},
       u"orbanta-cli history: opcja --since wymaga daty RRRR-MM-DD, a nie „wczoraj”"},
      {{QStringLiteral("search"), QStringLiteral("Nowak")}, u"orbanta-cli search: nieoczekiwany argument „Nowak”"},
      {{QStringLiteral("referrals"), QStringLiteral("--system"), QStringLiteral("smell")},
       u"orbanta-cli referrals: nieznany system „smell”"},
      {{QStringLiteral("stats")}, u"orbanta-cli stats: brak opcji --by"},
      {{QStringLiteral("stats"), QStringLiteral("--by"), QStringLiteral("klasa")},
       u"orbanta-cli stats: nieznany podział „klasa”"},
      {{QStringLiteral("reports"), QStringLiteral("--all-results")}, u"orbanta-cli reports: brak opcji --output"},
      {{QStringLiteral("referrals"), QStringLiteral("--szkola"), QStringLiteral("akademia")},
       u"orbanta-cli referrals: nieznany rodzaj szkoły „akademia”"},
      {{QStringLiteral("stats"), QStringLiteral("--by=plec"), QStringLiteral("--wojewodztwo"),
        QStringLiteral("Bawaria")},
       u"orbanta-cli stats: nieznane województwo „Bawaria”"},
      {{QStringLiteral("reports"), QStringLiteral("--szkola-nr"), QStringLiteral("dwa")},
       u"orbanta-cli reports: opcja --szkola-nr wymaga liczby całkowitej, a nie „dwa”"},
      {{QStringLiteral("referrals"), QStringLiteral("--od"), QStringLiteral("2005-06-02"), QStringLiteral("--do"),
        QStringLiteral("2005-06-01")},
       u"orbanta-cli referrals: data --od jest późniejsza niż --do"},
      {{QStringLiteral("stats"), QStringLiteral("--od=1 czerwca")},
       u"orbanta-cli stats: opcja --od wymaga daty RRRR-MM-DD, a nie „1 czerwca”"},
      {{QStringLiteral("referrals"), QStringLiteral("--imie")}, u"orbanta-cli referrals: opcja --imie wymaga wartości"},
      {{QStringLiteral("parse")}, u"Użycie: orbanta-cli parse PLIK..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call.join(QLatin1Char(' ')).toStdString());
    const CliRun run = runCli(c.call);
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.err.contains(QString::fromUtf16(c.message))) << run.err.toStdString();
    // The first word of a call is the command, so the usage shown has to be that command's and not
    // a general one.
    EXPECT_TRUE(run.err.contains(QStringLiteral("Użycie: orbanta-cli ") + c.call.first())) << run.err.toStdString();
  }
}

// An unknown command is told in one line that points to the help, not
// answered with the whole help.
TEST(Usage, AnUnknownCommandIsToldInOneLine) {
  // Adding --help does not turn an unknown command into a request for help, and an unknown option
  // in first place is treated as a command.
  for (const QStringList& call :
       {QStringList{QStringLiteral("drukuj")}, QStringList{QStringLiteral("drukuj"), QStringLiteral("--help")},
        QStringList{QStringLiteral("--kolor")}}) {
    SCOPED_TRACE(call.join(QLatin1Char(' ')).toStdString());
    const CliRun run = runCli(call);
    EXPECT_EQ(run.status, 2);
    // The whole text is compared, so a usage text after the line would fail the test. The strings
    // are converted so that GoogleTest can print them readably.
    EXPECT_EQ(run.err.toStdString(), QStringLiteral("orbanta-cli: nieznane polecenie „%1” (polecenia pokazuje "
                                                    "orbanta-cli --help)\n")
                                         .arg(call.first())
                                         .toStdString());
    EXPECT_TRUE(run.out.isEmpty());
  }
}

// Without the two dashes the name would be read as an option.
TEST(Usage, NamesAfterTwoDashesAreFilesEvenWhenTheyStartWithADash) {
  TestEnvironment env;
  const QString name = QStringLiteral("-dziwny.txt");
  lines::writeResultFile(env.root() + QLatin1Char('/') + name,
                         lines::vision(QStringLiteral("Ewa"), QStringLiteral("Nowak"), QStringLiteral("90020254321")));
  CliOptions options;
  // The name has to be given relative to the folder: a full path would start with a slash and not
  // with the dash under test.
  options.workingDirectory = env.root();
  const CliRun run = runCli({QStringLiteral("parse"), QStringLiteral("--"), name}, options);
  EXPECT_EQ(run.status, 0) << run.err.toStdString();
  // The file is shown by the name given on the command line, without its folder.
  EXPECT_TRUE(run.out.contains("\"file\":\"-dziwny.txt\",\"code\":\"KW\",\"valid\":true"));
}

}  // namespace
