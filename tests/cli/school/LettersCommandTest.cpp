/*
 * Runs the letters command on a prepared school database and checks both of its results: the PDF
 * with one page per referral and the rows it records in the database. The fixture fills the
 * database and the settings before each test, run() starts the command on them, pageTexts() reads
 * the PDF back through command-line tools and recorded() reads the letters table. The two results
 * must agree: each page has its row, and a call that writes no PDF records nothing.
 */
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include "core/school/SchoolFixture.h"
#include "db/DbConnection.h"
#include "support/CliRun.h"
#include "support/PdfTools.h"
#include "support/Platform.h"
#include "support/TestEnvironment.h"

namespace {

// The text of each page of a PDF.
QStringList pageTexts(const QString& pdf) {
  const QString info = pdfToolText("pdfinfo", {pdf});
  const qsizetype at = info.indexOf(QStringLiteral("Pages:"));
  // Skips the six characters of "Pages:" and reads the rest of that line: "Pages:   5" gives 5. If
  // the tool reports no count, it is 0 and the list stays empty, so the size checks of the tests
  // fail instead of an index.
  const int pages = at < 0 ? 0 : info.mid(at + 6).section(QLatin1Char('\n'), 0, 0).trimmed().toInt();
  QStringList texts;
  // Pages are counted from 1, and equal first and last numbers extract a single page to standard
  // output. simplified() turns line breaks and runs of spaces into one space, so a phrase is found
  // even where the page wraps it.
  for (int i = 1; i <= pages; ++i)
    texts << pdfToolText("pdftotext",
                         {QStringLiteral("-enc"), QStringLiteral("UTF-8"), QStringLiteral("-f"), QString::number(i),
                          QStringLiteral("-l"), QString::number(i), pdf, QStringLiteral("-")})
                 .simplified();
  return texts;
}

class LettersCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    writeSchoolFixture(db);
    // These values are searched for on every page by the first test, so the two must be changed
    // together. Their Polish letters are written as UTF-8.
    env.writeProgramSettings(QStringLiteral("[Letters]\nSchoolName=Szkoła Podstawowa nr 12 im. Marii Skłodowskiej\n"
                                            "NurseName=Zofia Żak\nNursePhone=12 345 67 89\n")
                                 .toUtf8());
  }

  CliRun run(QStringList args) {
    // Prepending builds the call from back to front: the result is "letters --database", the path,
    // then the arguments of the test.
    args.prepend(db);
    args.prepend(QStringLiteral("--database"));
    args.prepend(QStringLiteral("letters"));
    return runCli(args);
  }

  // The letters recorded, one "Id System Nr" each.
  QStringList recorded() {
    QStringList rows;
    DbConnection c(db);
    for (const QVariantList& r : c.select(QStringLiteral("SELECT Id, System, Nr, Komputer FROM letters ORDER BY Lp"))) {
      // The computer's name differs from machine to machine, so it is only required to be there
      // and is left out of the returned text.
      EXPECT_FALSE(r[3].toString().isEmpty());
      rows << QStringLiteral("%1 %2 %3").arg(r[0].toString(), r[1].toString(), r[2].toString());
    }
    return rows;
  }

  // Must be declared before the two paths: members are initialised in this order, and both ask it
  // for the folder.
  TestEnvironment env;
  QString db = env.root() + QStringLiteral("/orbanta.sqlite");
  QString pdf = env.root() + QStringLiteral("/listy.pdf");
};

}  // namespace

// Each referral of the list gets its page: the child, the findings in the
// report's words, the place of the system, the settings and the slip.
TEST_F(LettersCommand, APageForEachChildAndSystemToRefer) {
  SKIP_ON_WINDOWS("poppler's PDF tools are Linux programs");
  const CliRun r = run({QStringLiteral("--output"), pdf});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.isEmpty());
  // With the variable set, the PDF is kept for a look at its layout. QFile::copy() does not
  // overwrite, so an older copy has to be removed first.
  if (const QString dir = qEnvironmentVariable("ORBANTA_SHOT_DIR"); !dir.isEmpty())
    QFile::copy(pdf, dir + QStringLiteral("/listy.pdf"));
  const QStringList texts = pageTexts(pdf);
  const struct {
    const char16_t* child;
    const char16_t* screening;
    const char16_t* found;
    const char16_t* place;
  } expected[] = {
      {u"Anna Nowak", u"słuchu", u"test tonalny: na pewno ma problemy ze słuchem", u"poradnia audiologiczna"},
      {u"Anna Nowak", u"mowy", u"Ocena artykulacji: niepoprawna", u"logopeda"},
      {u"Bartek Kowalski", u"słuchu", u"test słowny ilustrowany: może mieć problemy ze słuchem",
       u"poradnia audiologiczna"},
      {u"Bartek Kowalski", u"wzroku", u"test widzenia barwnego: poważniejsze problemy ze wzrokiem", u"lekarz okulista"},
      {u"Celina O'Hara", u"słuchu", u"Wyniku badania nie udało się odczytać", u"poradnia audiologiczna"},
  };
  // An assertion, not an expectation, because the loop below uses the page number as an index into
  // the table.
  ASSERT_EQ(texts.size(), std::size(expected));
  for (qsizetype i = 0; i < texts.size(); ++i) {
    const QString& t = texts[i];
    const auto& e = expected[i];
    // The first four texts belong to this page alone; the rest, the school, the nurse and the slip
    // to be returned, must be on every page.
    for (const char16_t* part : {e.child, e.screening, e.found, e.place, u"Potwierdzenie wizyty u specjalisty",
                                 u"Szkoła Podstawowa nr 12 im. Marii Skłodowskiej", u"Zofia Żak, tel. 12 345 67 89",
                                 u"pieczątka i podpis lekarza", u"Data wizyty"})
      EXPECT_TRUE(t.contains(QString::fromUtf16(part)))
          << i << ": " << QString::fromUtf16(part).toStdString() << " not in " << t.toStdString();
  }
  for (const QString& t : texts) {
    EXPECT_FALSE(t.contains(QStringLiteral("Dawid"))) << "a child without a result";
    EXPECT_FALSE(t.contains(QStringLiteral("Ewa"))) << "a child without a finding";
    // The program's own reason for an unreadable result is not the parents' to read.
    EXPECT_FALSE(t.contains(QStringLiteral("raportu"))) << t.toStdString();
  }
  // The rows come in the order of the pages: two for Anna Nowak, two for Bartek Kowalski, one for
  // Celina O'Hara. A child with two referrals thus has two rows with the same Id.
  EXPECT_EQ(recorded(), (QStringList{QStringLiteral("AA01 audimo 2"), QStringLiteral("AA01 fonimo 1"),
                                     QStringLiteral("BB02 audimo 1"), QStringLiteral("BB02 visimo 1"),
                                     QStringLiteral("CC03 audimo 1")}));
}

TEST_F(LettersCommand, ChosenSystemsOnlyAndStandardOutput) {
  SKIP_ON_WINDOWS("poppler's PDF tools are Linux programs");
  CliOptions options;
  // The PDF goes through standard output into the same path, so pageTexts() can read it as before.
  // run() takes no such options, hence the direct call.
  options.standardOutputFile = pdf;
  const CliRun r = runCli({QStringLiteral("letters"), QStringLiteral("--database"), db, QStringLiteral("--system"),
                           QStringLiteral("vision"), QStringLiteral("--output"), QStringLiteral("-")},
                          options);
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  const QStringList texts = pageTexts(pdf);
  ASSERT_EQ(texts.size(), 1);
  EXPECT_TRUE(texts[0].contains(QStringLiteral("Bartek Kowalski")));
  // Another finding for the same child and system than the one the first test looks for: both
  // stand on one page, so findings do not multiply letters.
  EXPECT_TRUE(texts[0].contains(QStringLiteral("test widzenia stereoskopowego: plansza 2 źle")));
  EXPECT_EQ(recorded(), QStringList{QStringLiteral("BB02 visimo 1")});
}

TEST_F(LettersCommand, NoChildToReferOrAWrongCallWritesNothing) {
  // Status 1 means a correct call that could not produce letters, 2 a wrong call. The last row has
  // children to refer but a folder that does not exist, so it shows that no row is left behind
  // when the PDF fails.
  const struct {
    QStringList args;
    int status;
    const char16_t* message;
  } cases[] = {
      {{QStringLiteral("--nazwisko"), QStringLiteral("100%"), QStringLiteral("--output"), pdf},
       1,
       u"żadne z wybranych dzieci nie jest do skierowania"},
      {{QStringLiteral("--system"), QStringLiteral("smell"), QStringLiteral("--output"), pdf}, 2, u"smell"},
      {{}, 2, u"--output"},
      // A PDF that cannot be written records no letter.
      {{QStringLiteral("--output"), env.root() + QStringLiteral("/brak/listy.pdf")}, 1, u"listy.pdf"},
  };
  for (const auto& c : cases) {
    const CliRun r = run(c.args);
    EXPECT_EQ(r.status, c.status) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QString::fromUtf16(c.message))) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(pdf));
  }
  // Checked once after all the calls, which share one database: a row left by any of them would
  // show here.
  EXPECT_TRUE(recorded().isEmpty());
}
