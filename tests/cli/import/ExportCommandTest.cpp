/*
 * Checks the CSV that the export command writes, byte for byte, and that reading commands leave
 * databases as they are. Most tests first fill a database through the import command, then export
 * a table and compare standard output with the expected text: a byte order mark, a header line,
 * and rows ending in CR LF. The last test stands outside the fixture and covers export, history
 * and search together, first on a missing database and then on a read-only one.
 */
#include <QDir>

#include "core/db/RawDb.h"
#include "core/import/ResultLines.h"
#include "support/CliRun.h"
#include "support/TestEnvironment.h"

namespace {

// The UTF-8 byte order mark, expected once at the start of an export, ahead of the header.
const QByteArray kBom = "\xEF\xBB\xBF";

class ExportCommand : public ::testing::Test {
 protected:
  CliRun exportTable(const QString& table) {
    return runCli({QStringLiteral("export"), QStringLiteral("--database"), db, table});
  }
  // Stores one result file per list entry. The ASSERT inside leaves only this helper, so a test
  // goes on after a failed import and fails again at its own checks.
  void import(const QStringList& resultLines) {
    const QString folder = env.makeDir(QStringLiteral("wyniki"));
    // Names are padded to three digits (000.txt, 001.txt), so that name order is list order;
    // unpadded, 10.txt would sort before 2.txt.
    for (int i = 0; i < resultLines.size(); ++i)
      lines::writeResultFile(folder + QStringLiteral("/%1.txt").arg(i, 3, 10, QLatin1Char('0')), resultLines[i]);
    const CliRun run = runCli({QStringLiteral("import"), QStringLiteral("--database"), db, folder});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
  }

  // Declared before db, whose initialiser asks env for the root folder.
  TestEnvironment env;
  QString db = env.root() + QStringLiteral("/orbanta.sqlite");
};

struct HeaderCase {
  const char* table;
  const char* header;
};

// Joins the fixture with a table name and its header line as parameter, so the one test body below
// runs once per table.
class ExportHeader : public ExportCommand, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(ExportHeader, FreshDatabaseGivesTheFieldNamesInOrder) {
  // Importing an empty folder is what makes the database here: export does not create one, and
  // with no results the header must be the entire output.
  ASSERT_EQ(
      runCli({QStringLiteral("import"), QStringLiteral("--database"), db, env.makeDir(QStringLiteral("pusty"))}).status,
      0);
  const CliRun run = exportTable(QLatin1String(GetParam().table));
  EXPECT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_EQ(run.out, kBom + QByteArray(GetParam().header) + "\r\n");
}

// The function at the end names each case after its table, so a failure shows the table instead of
// an index. GoogleTest allows only letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(
    Tables, ExportHeader,
    ::testing::Values(
        HeaderCase{"person",
                   "Id,Imie,Nazwisko,PESEL,Wojewodztwo,Plec,Szkola,SzkolaNr,Kod,Zamieszkanie,Ocena,Powtarza,S,M,W"},
        HeaderCase{
            "audimo",
            "Id,Nr,PID,SID,TonalL,TonalR,TestWord,TestIlustr,BID_X,BID_Y,BID_Z,Kalib,Pyt1,Pyt2,Pyt3,Pyt4,Pyt5,Pyt6,"
            "DataBad"},
        HeaderCase{"visimo", "Id,Nr,PID,SID,Kontrast,Dalton,Anaglif,Pyt1,Pyt2,Pyt3,Pyt4,Pyt5,Pyt6,DataBad"},
        HeaderCase{"fonimo",
                   "Id,Nr,PID,SID,Wyniki,AR,SF,MO,PA_X,PA_Y,G1_X,G1_Y,G2,G3,PM,GR,SL,Pyt1,Pyt2,Pyt3,Pyt4,Pyt5,Pyt6,"
                   "Pyt7,Pyt8,Pyt9,Pyt10,DataBad"}),
    [](const auto& info) { return std::string(info.param.table); });

// The persons go in as Żaneta, Adam and must come out by Id, AN... before ŻŁ.... Adam's postal
// code is changed to 00,"950, which has both a comma and a quote: the field is put in quotes and
// its inner quote doubled, giving "00,""950".
TEST_F(ExportCommand, PersonsByIdWithPolishLettersAndQuotedFields) {
  import({lines::hearing(QStringLiteral("Żaneta"), QStringLiteral("Łęcka"), QStringLiteral("90030311111")),
          lines::hearing(QStringLiteral("Adam"), QStringLiteral("Nowak"), QStringLiteral("85010112345"))
              .replace(QStringLiteral("Kod_00-950_"), QStringLiteral("Kod_00,\"950_"))});
  const CliRun run = exportTable(QStringLiteral("person"));
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  const QByteArray expected =
      kBom +
      "Id,Imie,Nazwisko,PESEL,Wojewodztwo,Plec,Szkola,SzkolaNr,Kod,Zamieszkanie,Ocena,Powtarza,S,M,W\r\n"
      "AN85010112345,Adam,Nowak,85010112345,W,K,P,12,\"00,\"\"950\",2,4,N,1,0,0\r\n" +
      QStringLiteral("ŻŁ90030311111,Żaneta,Łęcka,90030311111,W,K,P,12,00-950,2,4,N,1,0,0\r\n").toUtf8();
  EXPECT_EQ(run.out, expected);
}

// The files come in as Jan, Adam, Jan with PID 1, 2, 3. Sorted by Id and then Nr, the rows are
// Adam's Nr 1 (PID 2), Jan's Nr 1 (PID 1) and Jan's Nr 2 (PID 3), so neither import order nor PID
// order would pass.
TEST_F(ExportCommand, ResultsByIdThenNumberWithFloatsWrittenShortest) {
  import({lines::hearing(QStringLiteral("Jan"), QStringLiteral("Nowak"), QStringLiteral("90030311111"), 1),
          lines::hearing(QStringLiteral("Adam"), QStringLiteral("Nowak"), QStringLiteral("85010112345"), 2),
          lines::hearing(QStringLiteral("Jan"), QStringLiteral("Nowak"), QStringLiteral("90030311111"), 3)});
  {
    // The block ends this connection's life before the export opens the same file from another
    // process.
    RawDb raw(db);
    // The float 0.1F widened to double is 0.10000000149...; the export must write the shortest
    // text that gives the float back, 0.1, as the third row expects.
    ASSERT_TRUE(
        raw.tryExec(QStringLiteral("UPDATE audimo SET TestIlustr = ? WHERE PID = 3"), {static_cast<double>(0.1F)}));
  }
  const CliRun run = exportTable(QStringLiteral("audimo"));
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  // Splitting at the line feed leaves the carriage return on each row, which is why the expected
  // rows end in \r.
  const QList<QByteArray> rows = run.out.split('\n');
  ASSERT_EQ(rows.size(), 5);  // header, three rows, and the empty text after the last line end
  EXPECT_EQ(rows[1], "AN85010112345,1,2,3,1,2,100,-1,0,1,3,1,A,B,C,A,B,A,2005-03-07\r");
  EXPECT_EQ(rows[2], "JN90030311111,1,1,3,1,2,100,-1,0,1,3,1,A,B,C,A,B,A,2005-03-07\r");
  EXPECT_EQ(rows[3], "JN90030311111,2,3,3,1,2,100,0.1,0,1,3,1,A,B,C,A,B,A,2005-03-07\r");
}

// The calls lack a table, name an unknown one, name two, give a folder as the database, or give an
// option other than --database. Each must explain itself on the error stream and leave standard
// output empty, so that a redirected export holds no message.
TEST_F(ExportCommand, WrongCallsEndWithStatusTwo) {
  const QStringList calls[] = {
      {QStringLiteral("export"), QStringLiteral("--database"), db},
      {QStringLiteral("export"), QStringLiteral("--database"), db, QStringLiteral("osoby")},
      {QStringLiteral("export"), QStringLiteral("--database"), db, QStringLiteral("person"), QStringLiteral("audimo")},
      {QStringLiteral("export"), QStringLiteral("--database"), env.root(), QStringLiteral("person")},
      {QStringLiteral("export"), QStringLiteral("--table"), QStringLiteral("person")},
  };
  for (const QStringList& call : calls) {
    const CliRun run = runCli(call);
    EXPECT_EQ(run.status, 2) << call.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_FALSE(run.err.isEmpty());
  }
}

}  // namespace

namespace {

// Reading commands never create or write a database.
TEST(ReadingCommands, OpenAnExistingDatabaseReadOnlyAndNeverCreateOne) {
  TestEnvironment env;
  // The parent folder is missing as well, so the check on "nowy" below catches a command that
  // creates just the folder.
  const QString missing = env.root() + QStringLiteral("/nowy/orbanta.sqlite");
  for (const QStringList& call :
       {QStringList{QStringLiteral("export"), QStringLiteral("--database"), missing, QStringLiteral("person")},
        QStringList{QStringLiteral("history"), QStringLiteral("--database"), missing},
        QStringList{QStringLiteral("search"), QStringLiteral("--database"), missing}}) {
    const CliRun run = runCli(call);
    EXPECT_EQ(run.status, 2) << call.first().toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("nie ma takiego pliku"))) << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(env.root() + QStringLiteral("/nowy"))) << call.first().toStdString();
  }

  // A database that may only be read is read.
  const QString db = env.root() + QStringLiteral("/orbanta.sqlite");
  lines::writeResultFile(
      env.root() + QStringLiteral("/a.txt"),
      lines::hearing(QStringLiteral("Jan"), QStringLiteral("Kowalski"), QStringLiteral("85010112345")));
  ASSERT_EQ(runCli({QStringLiteral("import"), QStringLiteral("--database"), db, env.root() + QStringLiteral("/a.txt")})
                .status,
            0);
  // Gives the file's bytes, or an empty array when it cannot be opened.
  const auto content = [&] {
    QFile f(db);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  const QByteArray before = content();
  // Write access goes only after the import, which needs it, and after the bytes to compare with
  // are read.
  QFile::setPermissions(db, QFileDevice::ReadOwner);
  for (const QStringList& call :
       {QStringList{QStringLiteral("export"), QStringLiteral("--database"), db, QStringLiteral("audimo")},
        QStringList{QStringLiteral("history"), QStringLiteral("--database"), db},
        QStringList{QStringLiteral("search"), QStringLiteral("--database"), db}}) {
    const CliRun run = runCli(call);
    EXPECT_EQ(run.status, 0) << call.first().toStdString() << ": " << run.err.toStdString();
    // The Id appears in the output of all three commands, so one text shows for each that the
    // stored result was read and not just that the call succeeded.
    EXPECT_TRUE(run.out.contains("JK85010112345")) << call.first().toStdString();
  }
  // Write access comes back before the test ends, since Windows does not delete a read-only file.
  QFile::setPermissions(db, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  // Only the engine's shared-memory companions of a write-ahead log may appear.
  EXPECT_EQ(content(), before);
}

}  // namespace
