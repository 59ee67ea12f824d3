/*
 * Runs the command-line program on a small school database and checks its exit status, its two
 * output streams and the files it writes. Each test gets a database written afresh by SetUp, and
 * run() points the command at it. PDF output is judged through poppler's tools, by page count and
 * by rendered pages, while CSV output is compared as text. One test compares the children counted
 * by the command with those school::chosenIds returns for the same criteria. Status 2 is expected
 * for a wrong call, and 1 when a result could not be printed, nobody was found to report on or the
 * output could not be written.
 */
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QStandardPaths>

#include "core/school/SchoolFixture.h"
#include "db/DbConnection.h"
#include "db/Schema.h"
#include "school/Choice.h"
#include "support/CliRun.h"
#include "support/PdfTools.h"
#include "support/Platform.h"
#include "support/TestEnvironment.h"

namespace {

// Takes the number after "Pages:" in pdfinfo's output. Without such a line it gives -1, which no
// expected count equals, so an unreadable PDF fails the comparison.
int pageCount(const QString& pdf) {
  const QString info = pdfToolText("pdfinfo", {pdf});
  const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// One page of a PDF as an image.
QImage pageImage(const QString& pdf, int page, const QString& stem) {
  // Equal -f and -l limit the run to one page. With -singlefile the picture is named stem.png with
  // no page number added, and the return below relies on that name.
  runPdfTool("pdftoppm", {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-f"), QString::number(page),
                          QStringLiteral("-l"), QString::number(page), QStringLiteral("-png"),
                          QStringLiteral("-singlefile"), pdf, stem});
  return QImage(stem + QStringLiteral(".png"));
}

// The paths below lie under env.root(), so env has to stay declared before them: members are
// initialised in the order of their declaration.
class SchoolCommands : public ::testing::Test {
 protected:
  void SetUp() override { writeSchoolFixture(db); }

  CliRun run(const char* command, QStringList args) {
    // Prepending puts the last item first, so the order here is the reverse of the result:
    // run("stats", {"--by", "plec"}) calls stats --database <db> --by plec.
    args.prepend(db);
    args.prepend(QStringLiteral("--database"));
    args.prepend(QLatin1String(command));
    return runCli(args);
  }

  TestEnvironment env;
  QString db = env.root() + QStringLiteral("/orbanta.sqlite");
  QString pdf = env.root() + QStringLiteral("/raporty.pdf");
};

// Takes UTF-16 literals so that Polish letters in the arguments do not depend on the compiler's
// narrow character set. Each literal is read up to its terminating zero.
QStringList args(std::initializer_list<const char16_t*> list) {
  QStringList out;
  for (const char16_t* a : list) out << QString::fromUtf16(a);
  return out;
}

}  // namespace

// One result that cannot be printed must not stop the batch: it is named on stderr and makes the
// status 1, while the seven other pages are still written.
TEST_F(SchoolCommands, ReportsWritesEveryPageAndListsTheOneThatCannotBeFilled) {
  SKIP_ON_WINDOWS("poppler's PDF tools are Linux programs");
  const CliRun r = run("reports", {QStringLiteral("--output"), pdf});
  EXPECT_EQ(r.status, 1);  // one result could not be printed
  EXPECT_TRUE(r.out.isEmpty());
  EXPECT_TRUE(r.err.contains(QStringLiteral("CC03 (Celina O'Hara), słuch nr 1: "))) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains(QStringLiteral("Kalib"))) << r.err.toStdString();
  // Fatal, because the loop below takes pages 1 to 7 to exist.
  ASSERT_EQ(pageCount(pdf), 7);
  // Kept for looking at when ORBANTA_SHOT_DIR names a folder.
  if (const QString dir = qEnvironmentVariable("ORBANTA_SHOT_DIR"); !dir.isEmpty())
    QFile::copy(pdf, dir + QStringLiteral("/raporty.pdf"));

  // Pages in the grid's order, each the page "report" writes for that result.
  const struct {
    const char* system;
    const char* id;
    const char* nr;
  } pages[] = {{"hearing", "AA01", "2"}, {"vision", "AA01", "1"}, {"speech", "AA01", "1"}, {"hearing", "BB02", "1"},
               {"vision", "BB02", "1"},  {"speech", "CC03", "1"}, {"vision", "EE05", "1"}};
  // PDF pages count from 1 and n moves on with the rows, so a row's place is its expected page:
  // speech of AA01, the third row, must be page 3.
  int n = 1;
  for (const auto& p : pages) {
    SCOPED_TRACE(std::string(p.id) + " " + p.system);
    const QString single = env.root() + QStringLiteral("/jeden.pdf");
    ASSERT_EQ(runCli({QStringLiteral("report"), QStringLiteral("--database"), db, QStringLiteral("--system"),
                      QLatin1String(p.system), QStringLiteral("--id"), QLatin1String(p.id), QStringLiteral("--nr"),
                      QLatin1String(p.nr), QStringLiteral("--output"), single})
                  .status,
              0);
    const QImage batchPage = pageImage(pdf, n++, env.root() + QStringLiteral("/batch"));
    // Two null images compare equal, so without this check a page that failed to render on both
    // sides would pass.
    ASSERT_FALSE(batchPage.isNull());
    // Compares rendered pixels and not the bytes of the files, so PDF internals that do not show
    // on the page cannot fail the test.
    EXPECT_EQ(batchPage, pageImage(single, 1, env.root() + QStringLiteral("/single")));
  }
}

TEST_F(SchoolCommands, ReportsOfChosenSystemsAndEveryResult) {
  SKIP_ON_WINDOWS("poppler's PDF tools are Linux programs");
  const struct {
    QStringList args;
    int status;
    // Pages expected in the PDF; -1 means that no file may be left at all. Status 1 goes with
    // either: the April case still writes one page, the O'H case writes none.
    int pages;
  } cases[] = {
      {args({u"--system", u"speech", u"--szkola", u"G"}), 0, 1},
      {args({u"--system=hearing,vision", u"--szkola", u"P", u"--all-results"}), 0, 6},
      {args({u"--system", u"hearing", u"--system", u"vision", u"--szkola-nr", u"12"}), 0, 5},
      {args({u"--nazwisko", u"O'H", u"--system", u"hearing"}), 1, -1},  // the only page cannot be filled
      {args({u"--nazwisko", u"%"}), 1, -1},                             // nobody
      {args({u"--od", u"2005-04-01", u"--do", u"2005-04-30"}), 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
    // The cases share one path. A PDF left by the case before would make the check for a missing
    // file fail.
    QFile::remove(pdf);
    const CliRun r = run("reports", c.args + QStringList{QStringLiteral("--output"), pdf});
    EXPECT_EQ(r.status, c.status) << r.err.toStdString();
    if (c.pages < 0)
      EXPECT_FALSE(QFile::exists(pdf));
    else
      EXPECT_EQ(pageCount(pdf), c.pages);
  }
}

// Each line is one result, and several findings of one result share the last cell, joined by "; ",
// as in the vision line of BB02. The vision result of AA01 has a page in the batch test but no
// line here.
TEST_F(SchoolCommands, ReferralsCsvOfOneSchool) {
  const CliRun r =
      run("referrals", args({u"--szkola", u"szkoła podstawowa", u"--szkola-nr", u"12", u"--kod", u"30-001"}));
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  // The output opens with the UTF-8 byte order mark. It is three bytes long, hence mid(3) on the
  // raw bytes before decoding.
  EXPECT_TRUE(r.out.startsWith("\xEF\xBB\xBF"));
  EXPECT_EQ(QString::fromUtf8(r.out.mid(3)),
            QString::fromUtf16(
                u"Id,Imię,Nazwisko,PESEL,Szkoła,Numer szkoły,Kod,Data badania,System,Nr,Wynik\r\n"
                u"AA01,Anna,Nowak,95010112345,szkoła podstawowa,12,30-001,2005-03-10,słuch,2,"
                u"test tonalny: na pewno ma problemy ze słuchem\r\n"
                u"AA01,Anna,Nowak,95010112345,szkoła podstawowa,12,30-001,2005-03-01,mowa,1,"
                u"Ocena artykulacji: niepoprawna\r\n"
                u"BB02,Bartek,Kowalski,95020212345,szkoła podstawowa,12,30-001,2005-03-02,słuch,1,"
                u"test słowny ilustrowany: może mieć problemy ze słuchem\r\n"
                u"BB02,Bartek,Kowalski,95020212345,szkoła podstawowa,12,30-001,2005-03-02,wzrok,1,"
                u"test różnicowania kontrastu: oko prawe nieprawidłowy; "
                u"test widzenia barwnego: poważniejsze problemy ze wzrokiem; test widzenia stereoskopowego: plansza 2 "
                u"źle\r\n"));
}

// The percentage is taken of the children examined, not of the results. In row K hearing has 1
// child examined, 2 results and 1 child with a problem, giving 100,0; the vision total is 1 of 3,
// giving 33,3. With nobody examined it is 0,0. The decimal comma is why these cells are quoted.
TEST_F(SchoolCommands, StatsCsvBySex) {
  const CliRun r = run("stats", args({u"--by", u"plec", u"--wojewodztwo", u"małopolskie"}));
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_EQ(QString::fromUtf8(r.out.mid(3)),
            QString::fromUtf16(
                u"Płeć,Dzieci,słuch: zbadane,słuch: wyniki,słuch: z problemem,słuch: % z problemem,słuch: nieczytelne,"
                u"wzrok: zbadane,wzrok: wyniki,wzrok: z problemem,wzrok: % z problemem,wzrok: nieczytelne,"
                u"mowa: zbadane,mowa: wyniki,mowa: z problemem,mowa: % z problemem,mowa: nieczytelne\r\n"
                u"K,2,1,2,1,\"100,0\",0,2,2,0,\"0,0\",0,1,1,1,\"100,0\",0\r\n"
                u"M,1,1,1,1,\"100,0\",0,1,1,1,\"100,0\",0,0,0,0,\"0,0\",0\r\n"
                u"Razem,3,2,3,2,\"100,0\",0,3,3,1,\"33,3\",0,1,1,1,\"100,0\",0\r\n"));
}

// Statistics read the findings the current version keeps: a database of the
// first version is upgraded first, as the program does on opening it.
TEST_F(SchoolCommands, StatsOfAFirstVersionDatabaseUpgradeItFirst) {
  const QString old = env.root() + QStringLiteral("/old.sqlite");
  // Works on a copy, since the upgrade rewrites the file and the stored fixture must stay at the
  // first version.
  ASSERT_TRUE(QFile::copy(QStringLiteral(ORBANTA_TEST_DATA "/../../core/db/fixtures/version1.sqlite"), old));
  // QFile::copy carries the permissions over, so a copy of a read-only fixture could not be
  // upgraded without this.
  QFile::setPermissions(old, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  const CliRun r = runCli(
      {QStringLiteral("stats"), QStringLiteral("--database"), old, QStringLiteral("--by"), QStringLiteral("plec")});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  // Two children, each with a hearing result showing a problem.
  EXPECT_TRUE(QString::fromUtf8(r.out).contains(QStringLiteral("\r\nRazem,2,2,2,2,\"100,0\",0,")))
      << r.out.toStdString();
  // Opened read-only, so the version read is the one the command left behind.
  EXPECT_EQ(DbConnection(old, DbConnection::kDefaultBusyTimeoutMs, DbConnection::Access::ReadOnly).schemaVersion(),
            schema::kVersion);
}

// The command line chooses the children the core's choice does, for every criterion.
TEST_F(SchoolCommands, TheSameChildrenAsTheChoice) {
  const struct {
    QStringList args;
    // The same criteria as args, set directly on the core's structure. Each lambda is called on
    // the spot and sets just the fields its options name; the others keep their defaults.
    school::Choice choice;
  } cases[] = {
      {args({u"--pesel", u"95"}),
       [] {
         school::Choice c;
         c.pesel = QStringLiteral("95");
         return c;
       }()},
      {args({u"--imie=an"}),
       [] {
         school::Choice c;
         c.imie = QStringLiteral("an");
         return c;
       }()},
      {args({u"--nazwisko", u"100%"}),
       [] {
         school::Choice c;
         // The per cent sign counts as a character of the name, not as a wildcard: "%" alone finds
         // nobody in the reports test, while this must find at least one child.
         c.nazwisko = QStringLiteral("100%");
         return c;
       }()},
      {args({u"--szkola", u"g", u"--szkola-nr", u"3"}),
       [] {
         school::Choice c;
         c.szkola = QStringLiteral("g");
         c.szkolaNr = 3;
         return c;
       }()},
      {args({u"--kod", u"30-002"}),
       [] {
         school::Choice c;
         c.kod = QStringLiteral("30-002");
         return c;
       }()},
      {args({u"--wojewodztwo", u"S"}),
       [] {
         school::Choice c;
         c.wojewodztwo = QStringLiteral("S");
         return c;
       }()},
      {args({u"--od", u"2005-03-02", u"--do", u"2005-04-01"}),
       [] {
         school::Choice c;
         c.from = QDate(2005, 3, 2);
         c.to = QDate(2005, 4, 1);
         return c;
       }()},
  };
  DbConnection opened(db, DbConnection::kDefaultBusyTimeoutMs, DbConnection::Access::ReadOnly);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
    const CliRun r = run("stats", QStringList{QStringLiteral("--by"), QStringLiteral("plec")} + c.args);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // The total's second cell counts the children chosen.
    const QStringList lines = QString::fromUtf8(r.out).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    const int chosen = static_cast<int>(school::chosenIds(opened, c.choice).size());
    // Keeps a case from passing as 0 equals 0 when its criterion matches nobody on either side.
    EXPECT_GT(chosen, 0);
    // Cutting at plain commas works for this cell because the first quoted one, the percentage,
    // comes only sixth: Razem,3,2,3,2,"100,0" gives 3.
    EXPECT_EQ(lines.last().section(QLatin1Char(','), 1, 1).toInt(), chosen) << lines.last().toStdString();
  }
}

// Values are checked as strictly as option names: 2005-13-01 is no date, 2005-3-1 lacks the
// leading zeros, a period may not end before it starts, and 12a is not a number.
TEST_F(SchoolCommands, WrongCallsExitTwoAndFailedWritesOne) {
  const struct {
    const char* command;
    QStringList args;
    int status;
  } cases[] = {
      {"stats", {}, 2},
      {"stats", args({u"--by", u"klasa"}), 2},
      {"stats", args({u"--by", u"szkola", u"--od", u"2005-13-01"}), 2},
      {"stats", args({u"--by", u"szkola", u"--od", u"2005-3-1"}), 2},
      {"stats", args({u"--by", u"szkola", u"--od", u"2005-04-01", u"--do", u"2005-03-01"}), 2},
      {"stats", args({u"--by", u"szkola", u"--szkola-nr", u"12a"}), 2},
      {"referrals", args({u"--szkola", u"uniwersytet"}), 2},
      {"referrals", args({u"--wojewodztwo", u"Bawaria"}), 2},
      {"referrals", args({u"--system", u"smell"}), 2},
      {"referrals", args({u"--klasa", u"3"}), 2},
      {"reports", args({u"--system", u"hearing"}), 2},  // no --output
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.args.join(QLatin1Char(' ')).toStdString());
    const CliRun r = run(c.command, c.args);
    EXPECT_EQ(r.status, c.status) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
  }

  // SQLite by default creates a database that is not there, so a mistyped path must be refused
  // without leaving a new file behind.
  const QString missing = env.root() + QStringLiteral("/nie-ma.sqlite");
  EXPECT_EQ(runCli({QStringLiteral("stats"), QStringLiteral("--database"), missing, QStringLiteral("--by"),
                    QStringLiteral("plec")})
                .status,
            2);
  EXPECT_FALSE(QFile::exists(missing));

  // On Linux every write to this device fails as if the disk were full. The block is skipped where
  // the path is absent or is an ordinary file.
  if (QFile::exists(QStringLiteral("/dev/full")) && !QFileInfo(QStringLiteral("/dev/full")).isFile()) {
    for (const char* command : {"stats", "referrals"}) {
      QProcess p;
      p.setStandardOutputFile(QStringLiteral("/dev/full"));
      p.start(QStringLiteral(ORBANTA_CLI_PATH),
              {QLatin1String(command), QStringLiteral("--database"), db, QStringLiteral("--by=szkola")});
      ASSERT_TRUE(p.waitForFinished(60000));
      if (QLatin1String(command) == QLatin1String("referrals")) continue;  // takes no --by: a wrong call
      EXPECT_EQ(p.exitCode(), 1) << command;
    }
    // Called again without --by, so that referrals gets past its arguments and fails on the write
    // itself, with 1 and not 2.
    QProcess p;
    p.setStandardOutputFile(QStringLiteral("/dev/full"));
    p.start(QStringLiteral(ORBANTA_CLI_PATH), {QStringLiteral("referrals"), QStringLiteral("--database"), db});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 1);
    const CliRun r = run("reports", {QStringLiteral("--output"), QStringLiteral("/dev/full")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("/dev/full"))) << r.err.toStdString();
    // The path must still not be a regular file, which it would be had the program put a finished
    // file in the device's place.
    EXPECT_FALSE(QFileInfo(QStringLiteral("/dev/full")).isFile());
  }
}
