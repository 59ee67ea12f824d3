/*
 * Runs the report command, and in one test reports, against a small SQLite database and checks
 * exit status, Polish messages and the PDF written. SetUp lets the import command create the
 * tables and then inserts one person with two hearing results, one vision result and one speech
 * result by plain SQL. Tests pass their options through report() or, when an option must be
 * missing or malformed, straight to runCli. In the cases here status 0 means the PDF was written,
 * 1 that a well-formed call could not be carried out, and 2 a wrong call or a missing database.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include "core/db/RawDb.h"
#include "support/CliRun.h"
#include "support/Platform.h"
#include "support/TestEnvironment.h"

namespace {

// The capitals Ż and Ł test that the Id passes the command line intact and, lowered with
// toLower(), that it no longer matches.
const QString kId = QStringLiteral("ŻŁ95061512345");

// Text of a PDF by pdftotext (poppler-utils, installed by scripts/install-deps.sh).
QString pdfText(const QString& path, const char* tool = "pdftotext") {
  // Without the tool the test gets a recorded failure and an empty text, as a function returning a
  // value cannot stop the test with ASSERT.
  const QString exe = QStandardPaths::findExecutable(QLatin1String(tool));
  if (exe.isEmpty()) {
    ADD_FAILURE() << tool << " is missing: scripts/install-deps.sh installs poppler-utils";
    return {};
  }
  QProcess p;
  // The final "-" sends the text to standard output; without it pdftotext would write a .txt file
  // beside the PDF. The other tool, pdfinfo, prints there by itself.
  if (QLatin1String(tool) == QLatin1String("pdftotext"))
    p.start(exe, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
  else
    p.start(exe, {path});
  EXPECT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  return QString::fromUtf8(p.readAllStandardOutput());
}

class ReportCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fresh database with its tables, then rows written as the import would.
    ASSERT_EQ(runCli({QStringLiteral("import"), QStringLiteral("--database"), db, env.makeDir(QStringLiteral("pusty"))})
                  .status,
              0);
    RawDb raw(db);
    // The last three numbers, 3, 2 and 1, equal the highest Nr given below to the audimo, fonimo
    // and visimo rows. Coded values such as "s" appear on the page as words such as śląskie.
    ASSERT_TRUE(raw.tryExec(
        QStringLiteral("INSERT INTO person (Id, Imie, Nazwisko, PESEL, Wojewodztwo, Plec, Szkola, SzkolaNr, Kod, "
                       "Zamieszkanie, Ocena, Powtarza, S, M, W) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
        {kId, QStringLiteral("Żaneta"), QStringLiteral("Łęcka"), QStringLiteral("95061512345"), QStringLiteral("s"),
         QStringLiteral("K"), QStringLiteral("N"), 7, QStringLiteral("40-001"), QStringLiteral("3"),
         QStringLiteral("2"), QStringLiteral("P"), 3, 2, 1}));
    // Hearing numbers start at 2, so number 1 is free for the test of a missing result.
    addHearing(2, QStringLiteral("1"));
    addHearing(3, QString());  // no calibration code: the page cannot be filled
    ASSERT_TRUE(
        raw.tryExec(QStringLiteral("INSERT INTO visimo (Id, Nr, PID, SID, Kontrast, Dalton, Anaglif, Pyt1, "
                                   "Pyt2, Pyt3, Pyt4, Pyt5, Pyt6, DataBad) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                    {kId, 1, 5, QStringLiteral("9"), QStringLiteral("57435743"), QStringLiteral("x91"),
                     QStringLiteral("4"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("A"),
                     QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("2005-06-01")}));
    // The values must follow the column list: five here, ten answers from the loop and the date
    // make sixteen, one for each placeholder. The row has Nr 2, so speech result 1 does not exist.
    QVariantList speech = {kId, 2, 6, QStringLiteral("4"), QStringLiteral("11111111")};
    for (const char* a : {"0", "1", "2", "0", "1", "1", "0", "2", "1", "1"}) speech << QLatin1String(a);
    speech << QStringLiteral("2005-06-02");
    ASSERT_TRUE(raw.tryExec(QStringLiteral("INSERT INTO fonimo (Id, Nr, PID, SID, Wyniki, Pyt1, Pyt2, Pyt3, Pyt4, "
                                           "Pyt5, Pyt6, Pyt7, Pyt8, Pyt9, Pyt10, DataBad) "
                                           "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                            speech));
  }

  // Adds one audimo row in which only the number and the calibration code vary. TestWord 82.5 is
  // expected on the page as 83%, and TestIlustr -1 stands for a test that was not done.
  void addHearing(int nr, const QString& kalib) {
    RawDb raw(db);
    ASSERT_TRUE(raw.tryExec(
        QStringLiteral("INSERT INTO audimo (Id, Nr, PID, SID, TonalL, TonalR, TestWord, TestIlustr, BID_X, BID_Y, "
                       "BID_Z, Kalib, Pyt1, Pyt2, Pyt3, Pyt4, Pyt5, Pyt6, DataBad) "
                       "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
        {kId, nr, 4, QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("2"), 82.5, -1.0, QStringLiteral("0"),
         QStringLiteral("1"), QStringLiteral("3"), kalib, QStringLiteral("c"), QStringLiteral("A"), QStringLiteral("B"),
         QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("2005-05-31")}));
  }

  // Gives all five options with the values unchanged, so a test can pass a bad target or an
  // unknown Id. An absent or repeated option needs a direct runCli call.
  CliRun report(const QString& system, const QString& id, const QString& nr, const QString& output) {
    return runCli({QStringLiteral("report"), QStringLiteral("--database"), db, QStringLiteral("--system"), system,
                   QStringLiteral("--id"), id, QStringLiteral("--nr"), nr, QStringLiteral("--output"), output});
  }

  // Must stay before db and pdf: members are initialised in the order of declaration, and both
  // paths start from env.root().
  TestEnvironment env;
  QString db = env.root() + QStringLiteral("/orbanta.sqlite");
  QString pdf = env.root() + QStringLiteral("/raport.pdf");
};

TEST_F(ReportCommand, WritesOneA4PageWithTheDecodedWords) {
  SKIP_ON_WINDOWS("poppler's PDF tools are Linux programs");
  const struct {
    const char* system;
    const char* nr;
    // "2/3", "1/1" and "2/2" begin with the number asked for. The second part is not a count of
    // rows: there is one speech row, with Nr 2, and its page shows 2/2.
    std::vector<const char16_t*> words;
  } cases[] = {
      {"hearing",
       "2",
       {u"Wyniki badania w systemie \"Audimo 2005\"", u"Żaneta", u"Łęcka", u"śląskie", u"miasto powyżej 100 tys. m.",
        u"nie uczęszcza", u"mierne", u"nie dotyczy", u"Sprawia mi to kłopoty", u"Nie pamiętam", u"ma kalibrator",
        u"2/3", u"83%", u"na pewno ma problemy ze słuchem", u"test niewykonany", u"2005-05-31"}},
      {"vision",
       "1",
       {u"Wyniki badania w systemie \"Visimo 2005\"", u"W środkowych rzędach", u"Nie", u"1/1", u"prawidłowy",
        u"test uproszczony", u"problemy z rozpoznawaniem barw", u"źle", u"dobrze", u"plansza 3"}},
      {"speech",
       "2",
       {u"Wyniki badania w systemie \"Fonimo 2005\"", u"Bardzo często", u"Nie wiem", u"2/2", u"poprawna",
        u"Ocena słownictwa i gramatyki cz. III", u"Ocena pamięci słuchowej"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.system);
    // Removes the page of the previous case, which could otherwise pass for the result of this
    // one.
    QFile::remove(pdf);
    const CliRun run = report(QLatin1String(c.system), kId, QLatin1String(c.nr), pdf);
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
    const QString info = pdfText(pdf, "pdfinfo");
    // The line end in the pattern is needed: "Pages: 1" alone would also match 10 or more pages.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("(A4)"))) << info.toStdString();
    const QString text = pdfText(pdf);
    for (const char16_t* w : c.words)
      EXPECT_TRUE(text.contains(QString::fromUtf16(w))) << QString::fromUtf16(w).toStdString();
  }
}

TEST_F(ReportCommand, MissingPersonOrResultOrUnfillablePageExitsOne) {
  // The first five cases find no person or no result under the given number. In the last one the
  // row exists but lacks its calibration code, and the message must name that field.
  const struct {
    const char* system;
    QString id;
    const char* nr;
    const char16_t* message;
  } cases[] = {
      {"hearing", QStringLiteral("nikt"), "2", u"Błąd pobrania danych z bazy!"},
      {"hearing", kId, "1", u"Błąd pobrania danych z bazy!"},
      {"vision", kId, "2", u"Błąd pobrania danych z bazy!"},
      {"speech", kId, "1", u"Błąd pobrania danych z bazy!"},
      {"hearing", kId.toLower(), "2", u"Błąd pobrania danych z bazy!"},  // the Id is matched exactly
      {"hearing", kId, "3", u"Kalib"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.system) + " " + c.id.toStdString() + " " + c.nr);
    const CliRun run = report(QLatin1String(c.system), c.id, QLatin1String(c.nr), pdf);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(QString::fromUtf16(c.message))) << run.err.toStdString();
    // No case here may leave a file, not even an empty or half-written one.
    EXPECT_FALSE(QFile::exists(pdf));
  }
}

TEST_F(ReportCommand, WrongCallsExitTwo) {
  // Short names keep each call below on one line, so its difference from a correct call is easy to
  // see.
  const QString d = QStringLiteral("--database"), s = QStringLiteral("--system"), i = QStringLiteral("--id"),
                n = QStringLiteral("--nr"), o = QStringLiteral("--output");
  const QString h = QStringLiteral("hearing");
  // Besides missing, unknown, repeated and surplus arguments, the table holds values outside the
  // range of --nr: 0 is too low, and 99999999999 does not fit into 32 bits. An empty Id is wrong
  // both as an argument of its own and after "=".
  const QList<QStringList> calls = {
      {},
      {d, db, s, h, i, kId, n, QStringLiteral("2")},
      {d, db, s, QStringLiteral("sight"), i, kId, n, QStringLiteral("2"), o, pdf},
      {d, db, s, h, i, kId, n, QStringLiteral("dwa"), o, pdf},
      {d, db, s, h, i, kId, n, QStringLiteral("0"), o, pdf},
      {d, db, s, h, i, kId, n, QStringLiteral("99999999999"), o, pdf},
      {d, db, s, h, i, kId, n, QStringLiteral("2"), o, pdf, QStringLiteral("--colour")},
      {d, db, s, h, i, kId, n, QStringLiteral("2"), o, pdf, QStringLiteral("extra")},
      {d, db, s, h, s, h, i, kId, n, QStringLiteral("2"), o, pdf},
      {d, db, s, h, i, QString(), n, QStringLiteral("2"), o, pdf},
      {d, db, s, h, i, kId, n, QStringLiteral("2"), o},
      {QStringLiteral("--system=hearing"), QStringLiteral("--id="), n, QStringLiteral("2"), o, pdf},
  };
  for (const QStringList& call : calls) {
    SCOPED_TRACE(call.join(QLatin1Char(' ')).toStdString());
    const CliRun run = runCli(QStringList{QStringLiteral("report")} + call);
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Użycie: orbanta-cli report"))) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(pdf));
  }
  // The "=" forms are understood.
  const CliRun ok =
      runCli({QStringLiteral("report"), QStringLiteral("--database=") + db, QStringLiteral("--system=hearing"),
              QStringLiteral("--id=") + kId, QStringLiteral("--nr=2"), QStringLiteral("--output=") + pdf});
  EXPECT_EQ(ok.status, 0) << ok.err.toStdString();
}

TEST_F(ReportCommand, MissingDatabaseIsNotCreated) {
  // SQLite by default creates a database file that is missing when it is opened, so the command
  // has to notice the absence itself. The other arguments are correct.
  const QString missing = env.root() + QStringLiteral("/brak.sqlite");
  const CliRun run = runCli({QStringLiteral("report"), QStringLiteral("--database"), missing,
                             QStringLiteral("--system"), QStringLiteral("vision"), QStringLiteral("--id"), kId,
                             QStringLiteral("--nr"), QStringLiteral("1"), QStringLiteral("--output"), pdf});
  EXPECT_EQ(run.status, 2);
  EXPECT_FALSE(QFile::exists(missing));
  EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(ReportCommand, OutputThatCannotBeWrittenExitsOneAndKeepsWhatWasThere) {
  // The call itself is well formed, so a missing parent folder gives 1 and not 2.
  const CliRun noFolder =
      report(QStringLiteral("vision"), kId, QStringLiteral("1"), env.root() + QStringLiteral("/brak/raport.pdf"));
  EXPECT_EQ(noFolder.status, 1);
  EXPECT_FALSE(noFolder.err.isEmpty());

  const CliRun folder = report(QStringLiteral("vision"), kId, QStringLiteral("1"), env.root());
  EXPECT_EQ(folder.status, 1);
  EXPECT_TRUE(QFileInfo(env.root()).isDir());

  // Linux provides this device, and writing to it fails as on a full disk. The block is left out
  // where it does not exist.
  if (QFile::exists(QStringLiteral("/dev/full"))) {
    const CliRun full = report(QStringLiteral("vision"), kId, QStringLiteral("1"), QStringLiteral("/dev/full"));
    EXPECT_EQ(full.status, 1);
    // Writing a temporary file and renaming it over the target would turn the device into a
    // regular file.
    EXPECT_FALSE(QFileInfo(QStringLiteral("/dev/full")).isFile());
  }

  // A stopped fill leaves an earlier file untouched.
  TestEnvironment::writeFile(pdf, "earlier");
  // Hearing 3 is the row without a calibration code, so the command stops before there is a page
  // to save.
  EXPECT_EQ(report(QStringLiteral("hearing"), kId, QStringLiteral("3"), pdf).status, 1);
  QFile earlier(pdf);
  ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
  EXPECT_EQ(earlier.readAll(), QByteArray("earlier"));
}

TEST_F(ReportCommand, AResultThatCannotBeReadSaysWhy) {
  // A school number that is no number, written by another program.
  ASSERT_TRUE(RawDb(db).tryExec(QStringLiteral("UPDATE person SET SzkolaNr = 'dwanaście'")));
  const CliRun run = report(QStringLiteral("speech"), kId, QStringLiteral("2"), pdf);
  EXPECT_EQ(run.status, 1);
  // The space after the exclamation mark belongs to the check: a reason has to follow, and the
  // next line wants the column named in it.
  EXPECT_TRUE(run.err.contains(QStringLiteral("Błąd pobrania danych z bazy! "))) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains(QStringLiteral("SzkolaNr"))) << run.err.toStdString();
  EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(ReportCommand, MessagesArePolish) {
  const QString d = QStringLiteral("--database"), s = QStringLiteral("--system"), i = QStringLiteral("--id"),
                n = QStringLiteral("--nr"), o = QStringLiteral("--output");
  const QString h = QStringLiteral("hearing");
  // An --output without a value and a call without --output get different messages. The last two
  // cases are correct calls whose person or result does not exist, and their messages must say
  // which of the two is missing.
  const struct {
    QStringList call;
    const char16_t* message;
  } cases[] = {
      {{d, db, s, QStringLiteral("sight"), i, kId, n, QStringLiteral("2"), o, pdf}, u"nieznany system „sight”"},
      {{d, db, s, h, i, kId, n, QStringLiteral("0"), o, pdf}, u"opcja --nr wymaga numeru wyniku"},
      {{d, db, s, h, i, kId, n, QStringLiteral("2"), o, pdf, QStringLiteral("--colour")}, u"nieznana opcja „--colour”"},
      {{d, db, s, h, i, kId, n, QStringLiteral("2"), o, pdf, QStringLiteral("extra")}, u"nieoczekiwany argument"},
      {{d, db, s, h, s, h, i, kId, n, QStringLiteral("2"), o, pdf}, u"opcja --system podana dwa razy"},
      {{d, db, s, h, i, kId, n, QStringLiteral("2"), o}, u"opcja --output wymaga wartości"},
      {{d, db, s, h, i, kId, n, QStringLiteral("2")}, u"brak opcji --output"},
      {{d, db, s, h, i, QStringLiteral("nikt"), n, QStringLiteral("2"), o, pdf},
       u"Nie ma osoby o identyfikatorze „nikt”"},
      {{d, db, s, QStringLiteral("vision"), i, kId, n, QStringLiteral("2"), o, pdf}, u"nie ma wyniku Visimo numer 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call.join(QLatin1Char(' ')).toStdString());
    const CliRun run = runCli(QStringList{QStringLiteral("report")} + c.call);
    EXPECT_TRUE(run.err.contains(QString::fromUtf16(c.message))) << run.err.toStdString();
  }
}

// Every target whose bytes a PDF would destroy or that would hold the
// command, through both commands that write one.
TEST_F(ReportCommand, AnOutputThatWouldDestroyDataIsRefusedAndKeptAsItWas) {
  const QString dir = env.makeDir(QStringLiteral("wyniki"));
  // A result file that has not been imported yet may be the only copy of its data.
  const QString waiting = dir + QStringLiteral("/ZZ01.txt");
  TestEnvironment::writeFile(waiting, "AUDIMO 1.0;ZZ01;Zenon;Zając\r\n");
  // The name ends in .pdf but the bytes are no PDF, so the decision has to rest on the content.
  const QString notes = dir + QStringLiteral("/notatki.pdf");
  TestEnvironment::writeFile(notes, "notatki, nie PDF");
  const QString link = dir + QStringLiteral("/baza.pdf");
  ASSERT_TRUE(QFile::link(db, link));
  const QString journalLink = dir + QStringLiteral("/dziennik.pdf");
  // The journal does not exist, so this link leads nowhere. Writing through it would create a file
  // that SQLite takes for the database's own journal.
  ASSERT_TRUE(QFile::link(db + QStringLiteral("-journal"), journalLink));
  const QString fifo = dir + QStringLiteral("/potok.pdf");
  // Opening a pipe for writing waits until someone reads from it, which could hold the command. If
  // mkfifo cannot be run, execute() returns a negative number and the case is skipped.
  const bool hasFifo = QProcess::execute(QStringLiteral("mkfifo"), {fifo}) == 0;
  const QByteArray database = [&] {
    QFile f(db);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }();
  // Makes sure that there is a real database to protect before any command is pointed at it.
  ASSERT_TRUE(database.startsWith("SQLite format 3"));

  const struct {
    QString target;
    const char16_t* why;
  } cases[] = {
      {db, u"należy do bazy danych programu"},
      {link, u"należy do bazy danych programu"},
      {db + QStringLiteral("-wal"), u"należy do bazy danych programu"},
      {db + QStringLiteral("-shm"), u"należy do bazy danych programu"},
      {journalLink, u"należy do bazy danych programu"},
      {waiting, u"nie jest plikiem PDF"},
      {notes, u"nie jest plikiem PDF"},
      {fifo, u"nie jest zwykłym plikiem"},
      {dir, u"to folder"},
  };
  for (const auto& c : cases) {
    if (c.target == fifo && !hasFifo) continue;
#ifdef Q_OS_WIN
    // QFile::link makes shortcut files there, not links the system follows.
    if (c.target == link || c.target == journalLink) continue;
#endif
    const QFileInfo before(c.target);
    // Only regular files are read, as opening the pipe here would block the test. For the link to
    // the database these are the bytes of the database.
    const QByteArray bytes = [&] {
      QFile f(c.target);
      return before.isFile() && f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    for (const bool batch : {false, true}) {
      SCOPED_TRACE((batch ? "reports " : "report ") + c.target.toStdString());
      // runCli fails the test when the command does not end within its limit.
      const CliRun run = batch ? runCli({QStringLiteral("reports"), QStringLiteral("--database"), db,
                                         QStringLiteral("--output"), c.target})
                               : report(QStringLiteral("vision"), kId, QStringLiteral("1"), c.target);
      EXPECT_EQ(run.status, 1);
      EXPECT_TRUE(run.err.contains(QString::fromUtf16(c.why))) << run.err.toStdString();
      // The path must appear as the user gave it, also when it is a link to another file.
      EXPECT_TRUE(run.err.contains(c.target)) << run.err.toStdString();
      // A new object is needed because QFileInfo caches what it has read about a file.
      const QFileInfo after(c.target);
      EXPECT_EQ(after.exists(), before.exists());
      EXPECT_EQ(after.isFile(), before.isFile());
      if (before.isFile()) {
        QFile f(c.target);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), bytes);
      }
    }
  }
#ifndef Q_OS_WIN
  // A write that renames a new file into place would have left the database whole but replaced the
  // link.
  EXPECT_TRUE(QFileInfo(link).isSymLink());
#endif
  // Nothing was written through the dangling link.
  EXPECT_FALSE(QFileInfo::exists(db + QStringLiteral("-journal")));
  // The two hearing rows from SetUp are still there, and the database can still be opened and
  // queried.
  EXPECT_EQ(RawDb(db).value(QStringLiteral("SELECT COUNT(*) FROM audimo")).toInt(), 2);

  // A PDF written before is a file of the same kind: replaced whole.
  ASSERT_EQ(report(QStringLiteral("vision"), kId, QStringLiteral("1"), pdf).status, 0);
  // The first PDF shows a vision result and this one speech, so finding the Fonimo title below
  // proves that the content was replaced.
  const CliRun again = runCli({QStringLiteral("reports"), QStringLiteral("--database"), db, QStringLiteral("--system"),
                               QStringLiteral("speech"), QStringLiteral("--output"), pdf});
  EXPECT_EQ(again.status, 0) << again.err.toStdString();
  // Comes this late so that the checks above, which need no poppler, also run on Windows.
  SKIP_ON_WINDOWS("poppler's PDF tools are Linux programs");
  EXPECT_TRUE(pdfText(pdf).contains(QStringLiteral("Fonimo 2005")));
}

}  // namespace
