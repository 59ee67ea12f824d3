/*
 * Runs the search command on a database of three persons and checks which rows it prints, in which
 * order and in what form. SetUp writes the persons, and ids() checks the frame of the CSV before
 * handing back the first column for comparison. The full output is also held against that of
 * export, and wrong calls and a full device against their exit statuses.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "db/DbConnection.h"
#include "support/CliRun.h"
#include "support/TableRows.h"
#include "support/TestEnvironment.h"

namespace {

class SearchCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // Opening the connection has to leave a database with the person table, as the inserts follow
    // at once. It is local, so it is gone before the program opens the file.
    DbConnection dm(path);
    // The names mix upper and lower case Polish letters to try case folding beyond ASCII, and the
    // last surname has an apostrophe and a comma.
    const char* persons[][4] = {
        {"AA85010112345", "85010112345", "Łucja", "Śliwińska"},
        {"BB85020254321", "85020254321", "łukasz", "ŚLIWIŃSKI"},
        {"CC90030311111", "90030311111", "Anna", "O'Brien, Jr"},
    };
    for (const auto& p : persons) {
      tablerows::insert(dm, QStringLiteral("person"),
                        {{QStringLiteral("Id"), QString::fromUtf8(p[0])},
                         {QStringLiteral("PESEL"), QString::fromUtf8(p[1])},
                         {QStringLiteral("Imie"), QString::fromUtf8(p[2])},
                         {QStringLiteral("Nazwisko"), QString::fromUtf8(p[3])},
                         {QStringLiteral("S"), 2}});
    }
  }

  // The Ids of the CSV's rows, after checking its header.
  static QStringList ids(const QByteArray& csv) {
    // EXPECT and not ASSERT, because a fatal assertion can only stand in a function returning
    // void.
    EXPECT_TRUE(csv.startsWith("\xEF\xBB\xBF"));
    QStringList lines = QString::fromUtf8(csv.mid(3)).split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.takeFirst(), QStringLiteral("Id,Imie,Nazwisko,PESEL,Wojewodztwo,Plec,Szkola,SzkolaNr,Kod,"
                                                "Zamieszkanie,Ocena,Powtarza,S,M,W"));
    // The CRLF ending the last row leaves one empty piece after the split. With no matches the
    // pieces are the header and this one, and the result is an empty list.
    EXPECT_EQ(lines.takeLast(), QString());
    QStringList out;
    for (const QString& l : lines) out << l.section(QLatin1Char(','), 0, 0);
    return out;
  }

  TestEnvironment env;
  QString path = env.root() + QStringLiteral("/orbanta.sqlite");
};

TEST_F(SearchCommand, ListsWhatTheWindowWouldList) {
  const struct {
    // Spaces inside a PESEL are ignored, so "8 5 0 2" finds 85020254321. An empty value sets no
    // condition, and "%" is an ordinary character that matches nobody.
    QStringList args;
    QStringList ids;
  } cases[] = {
      {{}, {QStringLiteral("AA85010112345"), QStringLiteral("BB85020254321"), QStringLiteral("CC90030311111")}},
      {{QStringLiteral("--pesel"), QStringLiteral("850")},
       {QStringLiteral("AA85010112345"), QStringLiteral("BB85020254321")}},
      {{QStringLiteral("--pesel=8 5 0 2")}, {QStringLiteral("BB85020254321")}},
      {{QStringLiteral("--imie"), QStringLiteral("ŁU"), QStringLiteral("--nazwisko"), QStringLiteral("śliwińska")},
       {QStringLiteral("AA85010112345")}},
      {{QStringLiteral("--nazwisko"), QStringLiteral("o'b")}, {QStringLiteral("CC90030311111")}},
      {{QStringLiteral("--nazwisko"), QStringLiteral("%")}, {}},
      {{QStringLiteral("--imie"), QString()},
       {QStringLiteral("AA85010112345"), QStringLiteral("BB85020254321"), QStringLiteral("CC90030311111")}},
  };
  for (const auto& c : cases) {
    const CliRun run = runCli(QStringList{QStringLiteral("search"), QStringLiteral("--database"), path} + c.args);
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(ids(run.out), c.ids) << c.args.join(QLatin1Char(' ')).toStdString();
  }
}

// Without criteria search must print byte for byte what export does. The quoted surname also
// proves that the two outputs are not equal merely by being empty.
TEST_F(SearchCommand, RowsAreThoseOfExportPerson) {
  const CliRun search = runCli({QStringLiteral("search"), QStringLiteral("--database"), path});
  const CliRun exported =
      runCli({QStringLiteral("export"), QStringLiteral("--database"), path, QStringLiteral("person")});
  ASSERT_EQ(exported.status, 0);
  EXPECT_EQ(search.out, exported.out);
  EXPECT_TRUE(search.out.contains("\"O'Brien, Jr\""));
}

TEST_F(SearchCommand, WrongCallsAndUnwritableOutputAreSaid) {
  // An option without its value, an unknown option and a stray word.
  for (const QStringList& args :
       {QStringList{QStringLiteral("--pesel")}, QStringList{QStringLiteral("--wiek"), QStringLiteral("7")},
        QStringList{QStringLiteral("Kowalski")}}) {
    const CliRun run = runCli(QStringList{QStringLiteral("search"), QStringLiteral("--database"), path} + args);
    EXPECT_EQ(run.status, 2) << args.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("Użycie: orbanta-cli search")));
    EXPECT_TRUE(run.out.isEmpty());
  }
  if (QFile::exists(QStringLiteral("/dev/full"))) {
    CliOptions options;
    options.standardOutputFile = QStringLiteral("/dev/full");
    EXPECT_EQ(runCli({QStringLiteral("search"), QStringLiteral("--database"), path}, options).status, 1);
  }
}

}  // namespace
