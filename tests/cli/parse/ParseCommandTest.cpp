/*
 * Writes result files in three formats into a test folder, runs the parse command there and checks
 * the JSON lines, the messages and the exit status. The fixture's write() also sets the
 * modification date, because the printed examination date comes from it. Its parse() fixes the
 * regional settings, as the decimal separator decides which files are valid, and splits the output
 * into one line per file. The constants at the top pair each input with its full expected line,
 * and several tests damage copies of them to get invalid files.
 */
#include <gtest/gtest.h>

#include <QSettings>

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "support/CliRun.h"
#include "support/TestEnvironment.h"

namespace {

// The expected line below shows how the fields are taken apart: "BID_013" becomes BID_X 0, BID_Y 1
// and BID_Z 3, and "82,5" becomes the number 82.5. The comma is valid only under settings that use
// one, so this text depends on the locale given to parse().
const QByteArray kAudimo =
    "KS_104_3_W_Aaa_Bbb_11_22_33_K_00000000000_P_2_4_N_A_B_C_A_B_A_;_TestTonalny_L_1_R_2_;_TestIlustr_82,5_;_"
    "Test1word_100_;_BID_013_;_Kalib_1_;_NrSzkoly_12_Kod_00-950_";
// School number and postal code stand at the end of the KID part here, not in a part of their own.
// "090" must keep its leading zero, so it is expected as a string.
const QByteArray kVisimo =
    "KW_105_3_00000000000_W_Aaa_Bbb_2_;_KID_P_4_N_A_B_C_A_B_A_12_00-950_;_Dalton_090_;_Anaglif_7_;_";
// Ten answers stand where the other two formats have six. Fields of the result that this text does
// not mention, such as PA_X or G2, are expected as empty strings, not left out.
const QByteArray kFonimo =
    "KM_106_3_00000000000_W_Aaa_Bbb_2_;_KID_P_4_N_0_1_2_0_1_1_0_1_2_1_12_00-950_;_W_112_;_SF_1_;_MO_1_;_AR_2_;_SL_1_;_"
    "GR_1_;_";

// Common to the two inputs that give no sex, hence the empty Plec. The order of the keys and the
// kinds of value matter, since whole lines are compared as text: SzkolaNr is a number,
// Zamieszkanie a string.
const char* const kPersonJson =
    R"({"Id":"","Imie":"Aaa","Nazwisko":"Bbb","PESEL":"00000000000","Wojewodztwo":"W","Plec":"","Szkola":"P",)"
    R"("SzkolaNr":12,"Kod":"00-950","Zamieszkanie":"2","Ocena":"4","Powtarza":"N","S":0,"M":0,"W":0})";

// DataBad is not in the input: 2005-03-07 is the default date that write() gives the file.
// Changing that default breaks this line.
const QByteArray kAudimoJson =
    R"({"file":"audimo.txt","code":"KS","valid":true,"person":{"Id":"","Imie":"Aaa","Nazwisko":"Bbb",)"
    R"("PESEL":"00000000000","Wojewodztwo":"W","Plec":"K","Szkola":"P","SzkolaNr":12,"Kod":"00-950",)"
    R"("Zamieszkanie":"2","Ocena":"4","Powtarza":"N","S":0,"M":0,"W":0},"result":{"PID":104,"SID":"3","Pyt1":"A",)"
    R"("Pyt2":"B","Pyt3":"C","Pyt4":"A","Pyt5":"B","Pyt6":"A","TonalL":"1","TonalR":"2","TestWord":100,)"
    R"("TestIlustr":82.5,"BID_X":"0","BID_Y":"1","BID_Z":"3","Kalib":"1","DataBad":"2005-03-07"}})";
const QByteArray kVisimoJson =
    R"({"file":"visimo.txt","code":"KW","valid":true,"person":)" + QByteArray(kPersonJson) +
    R"(,"result":{"PID":105,"SID":"3","Pyt1":"A","Pyt2":"B","Pyt3":"C","Pyt4":"A","Pyt5":"B","Pyt6":"A",)"
    R"("Kontrast":"","Dalton":"090","Anaglif":"7","DataBad":"2005-01-01"}})";
const QByteArray kFonimoJson =
    R"({"file":"fonimo.txt","code":"KM","valid":true,"person":)" + QByteArray(kPersonJson) +
    R"(,"result":{"PID":106,"SID":"3","Pyt1":"0","Pyt2":"1","Pyt3":"2","Pyt4":"0","Pyt5":"1","Pyt6":"1",)"
    R"("Pyt7":"0","Pyt8":"1","Pyt9":"2","Pyt10":"1","AR":"2","SF":"1","MO":"1","PA_X":"","PA_Y":"","G1_X":"",)"
    R"("G1_Y":"","G2":"","G3":"","PM":"","GR":"1","SL":"1","Wyniki":"112","DataBad":"2024-12-31"}})";

struct ParseRun {
  // Stays -1 when the program did not finish normally, so it cannot be mistaken for one of its
  // statuses.
  int exitCode = -1;
  QList<QByteArray> lines;  // standard output, split at line ends
  QByteArray errors;
};

class ParseCommandTest : public ::testing::Test {
 protected:
  // Writes a result file into the working folder, last modified on `date`.
  void write(const QString& name, const QByteArray& bytes, QDate date = QDate(2005, 3, 7)) {
    const QString path = env_.root() + u'/' + name;
    TestEnvironment::writeFile(path, bytes);
    QFile file(path);
    // The file has to be open for its time to be set, and ReadWrite keeps the bytes just written,
    // where WriteOnly alone would empty it. The time comes last because writing would change it
    // again. Noon leaves room on both sides, so a shift of a few hours between time zones does not
    // move the date.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime(date, QTime(12, 0)), QFileDevice::FileModificationTime));
  }

  // Runs `orbanta-cli parse ARGS` in the working folder under the regional
  // settings named by `locale`.
  ParseRun parse(const QStringList& args, const QString& locale = QStringLiteral("pl_PL.UTF-8")) {
    CliOptions options;
    // LC_ALL takes precedence over LANG and the single categories, so settings of the machine
    // running the tests cannot leak in.
    options.environment.insert(QStringLiteral("LC_ALL"), locale);
    options.environment.insert(QStringLiteral("LANG"), locale);
#ifdef Q_OS_WIN
    // Windows keeps the user's regional settings in the registry, not in the
    // environment: the decimal separator of the locale is written there.
    QSettings regional(QStringLiteral("HKEY_CURRENT_USER\\Control Panel\\International"), QSettings::NativeFormat);
    // Set on every run, to a comma for names starting with "pl" and to a point for others, so no
    // run depends on what the one before it left.
    regional.setValue(QStringLiteral("sDecimal"),
                      locale.startsWith(QLatin1String("pl")) ? QStringLiteral(",") : QStringLiteral("."));
    // The value must have reached the registry before the program starts and reads it.
    regional.sync();
#endif
    options.workingDirectory = env_.root();
    const CliRun cli = runCli(QStringList{QStringLiteral("parse")} + args, options);
    ParseRun run;
    if (cli.status < 0) {
      ADD_FAILURE() << "orbanta-cli did not finish normally";
      return run;
    }
    run.exitCode = cli.status;
    QByteArray out = cli.out;
    EXPECT_TRUE(out.isEmpty() || out.endsWith('\n')) << "every JSON line must end with a line end";
    // The last line end is removed first, or split() would add an empty line: "a\nb\n" must give
    // two lines. Empty output is not split at all, as that would give one empty line instead of
    // none.
    if (out.endsWith('\n')) out.chop(1);
    if (!out.isEmpty()) run.lines = out.split('\n');
    run.errors = cli.err.toUtf8();
    return run;
  }

  TestEnvironment env_;
};

TEST_F(ParseCommandTest, PrintsTheExampleFilesOfTheThreeFormats) {
  // The three files end differently: with a second line, with a line end, and with nothing. The
  // expected lines show no trace of this, so only the first line counts and its end is not part of
  // the last field.
  write(QStringLiteral("audimo.txt"), kAudimo + "\r\ndruga linia\r\n");
  write(QStringLiteral("visimo.txt"), kVisimo + "\r\n", QDate(2005, 1, 1));
  write(QStringLiteral("fonimo.txt"), kFonimo, QDate(2024, 12, 31));
  const ParseRun run =
      parse({QStringLiteral("audimo.txt"), QStringLiteral("visimo.txt"), QStringLiteral("fonimo.txt")});
  EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
  ASSERT_EQ(run.lines.size(), 3);
  EXPECT_EQ(run.lines[0].toStdString(), kAudimoJson.toStdString());
  EXPECT_EQ(run.lines[1].toStdString(), kVisimoJson.toStdString());
  EXPECT_EQ(run.lines[2].toStdString(), kFonimoJson.toStdString());
}

TEST_F(ParseCommandTest, DecimalsFollowTheSystemSettings) {
  QByteArray withPoint = kAudimo;
  withPoint.replace("82,5", "82.5");
  write(QStringLiteral("comma.txt"), kAudimo);
  write(QStringLiteral("point.txt"), withPoint);
  struct Case {
    const char* locale;
    bool commaValid;
  };
  for (const Case& c : {Case{"pl_PL.UTF-8", true}, Case{"C", false}, Case{"en_US.UTF-8", false}}) {
    SCOPED_TRACE(c.locale);
    const ParseRun run = parse({QStringLiteral("comma.txt"), QStringLiteral("point.txt")}, QLatin1String(c.locale));
    // One of the two files is invalid under each of the settings, so the status is 1 every time.
    // Which one it is has to be read from "valid".
    EXPECT_EQ(run.exitCode, 1);
    ASSERT_EQ(run.lines.size(), 2);
    const QJsonObject comma = QJsonDocument::fromJson(run.lines[0]).object();
    const QJsonObject point = QJsonDocument::fromJson(run.lines[1]).object();
    EXPECT_EQ(comma[u"valid"].toBool(), c.commaValid);
    EXPECT_EQ(point[u"valid"].toBool(), !c.commaValid);
    const QJsonObject valid = c.commaValid ? comma : point;
    EXPECT_EQ(valid[u"result"][u"TestIlustr"].toDouble(), 82.5);
  }
}

TEST_F(ParseCommandTest, InvalidUnknownEmptyAndMissingFilesInTheOrderGiven) {
  QByteArray broken = kVisimo;
  // The damage lies behind the code, so the code KW is still reported although the file is
  // invalid.
  broken.replace("KID", "KIDS");
  write(QStringLiteral("broken.txt"), broken);
  write(QStringLiteral("unknown.txt"), "ks" + kAudimo.mid(2));
  write(QStringLiteral("empty.txt"), "");
  // The first line is too short to hold a code. The second one starts like a real result but must
  // not be used in its place.
  write(QStringLiteral("short.txt"), "K\r\nKS_104_");
  const ParseRun run = parse({QStringLiteral("broken.txt"), QStringLiteral("unknown.txt"), QStringLiteral("brak.txt"),
                              QStringLiteral("empty.txt"), QStringLiteral("short.txt")});
  // The missing file alone raises the status to 2, as the others are merely invalid. It must not
  // stop the run: the two files after it still get their lines.
  EXPECT_EQ(run.exitCode, 2);
  ASSERT_EQ(run.lines.size(), 5);
  EXPECT_EQ(run.lines[0], R"({"file":"broken.txt","code":"KW","valid":false})");
  EXPECT_EQ(run.lines[1], R"({"file":"unknown.txt","code":"ks","valid":false})");
  EXPECT_TRUE(run.lines[2].startsWith(R"({"file":"brak.txt","error":")")) << run.lines[2].toStdString();
  // The wording depends on the system, so only its presence is checked: the line must be longer
  // than the same line with an empty text.
  EXPECT_GT(run.lines[2].size(), QByteArray(R"({"file":"brak.txt","error":""})").size()) << "the error needs a text";
  EXPECT_EQ(run.lines[3], R"({"file":"empty.txt","code":"!ERROR!","valid":false})");
  EXPECT_EQ(run.lines[4], R"({"file":"short.txt","code":"!ERROR!","valid":false})");
}

TEST_F(ParseCommandTest, ExitStatusIsTheWorstOutcome) {
  write(QStringLiteral("ok.txt"), kFonimo);
  // The first 20 bytes are "KM_106_3_00000000000": the code is intact, but the text ends after the
  // PESEL.
  write(QStringLiteral("bad.txt"), kFonimo.left(20));
  env_.makeDir(QStringLiteral("folder.txt"));
  struct Case {
    QStringList files;
    int exitCode;
  };
  // Having the bad file both first and last shows that the status is the highest one, not that of
  // the last file. A file named twice is read twice and gives two lines.
  const Case cases[] = {
      {{QStringLiteral("ok.txt")}, 0},
      {{QStringLiteral("ok.txt"), QStringLiteral("ok.txt")}, 0},
      {{QStringLiteral("ok.txt"), QStringLiteral("bad.txt")}, 1},
      {{QStringLiteral("bad.txt"), QStringLiteral("ok.txt")}, 1},
      {{QStringLiteral("folder.txt"), QStringLiteral("ok.txt")}, 2},
      {{QStringLiteral("bad.txt"), QStringLiteral("brak.txt"), QStringLiteral("ok.txt")}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.files.join(u' ').toStdString());
    const ParseRun run = parse(c.files);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.lines.size(), c.files.size());
  }
}

TEST_F(ParseCommandTest, CallWithoutFilesIsWrong) {
  const ParseRun run = parse({});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_TRUE(run.lines.isEmpty());
  EXPECT_TRUE(run.errors.contains("parse PLIK")) << run.errors.toStdString();
}

TEST_F(ParseCommandTest, TextsAreEscapedJsonInUtf8) {
  // Windows-1250 bytes: Ł (A3), ó (F3), ż (BF); a quote, a backslash, a tab
  // and a control character in the surname and the file name.
#ifdef Q_OS_WIN
  // Windows allows no quote or backslash in a file name.
  const QString file = QStringLiteral("plik ł.txt");
  const QByteArray fileJson = R"("plik ł.txt")";
#else
  const QString file = QStringLiteral("p\"l\\ik ł.txt");
  const QByteArray fileJson = R"("p\"l\\ik ł.txt")";
#endif
  // A hex escape swallows every hex digit after it, so the next character must not be one:
  // "\xA3ucja" works because "u" ends the escape. A name going on with a letter from a to f would
  // need the literal split.
  write(file, "KW_105_3_00000000000_W_\xA3ucja_B\"b\\b\tc\x01_2_;_KID_P_4_N_A_B_C_A_B_A_12_Kr\xF3l \xBF_;_\r\n");
  const ParseRun run = parse({file});
  EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
  ASSERT_EQ(run.lines.size(), 1);
  const QByteArray& line = run.lines[0];
  EXPECT_TRUE(line.startsWith(R"({"file":)" + fileJson + R"(,"code":"KW")")) << line.toStdString();
  EXPECT_TRUE(line.contains(R"("Imie":"Łucja","Nazwisko":"B\"b\\b\tc\u0001")")) << line.toStdString();
  QJsonParseError error;
  const QJsonObject object = QJsonDocument::fromJson(line, &error).object();
  ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
  EXPECT_EQ(object[u"file"].toString(), file);
  EXPECT_EQ(object[u"person"][u"Nazwisko"].toString(), QStringLiteral("B\"b\\b\tc\x01"));
  EXPECT_EQ(object[u"person"][u"Kod"].toString(), QStringLiteral("Kr\u00F3l \u017C"));
}

}  // namespace
