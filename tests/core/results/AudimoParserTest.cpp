/*
 * Runs the hearing line parser over one complete example line and many small variations of it. A
 * case names a piece of the example and its replacement, says whether the line must be accepted
 * and lists just the fields that then differ from the example. Most tests go through parsePolish,
 * which fixes the number format, so the result does not depend on the machine. The last two tests
 * call the parser directly to check how the decimal separator follows the given or the system
 * settings.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "ParserCases.h"
#include "results/Parsers.h"

namespace {

// The line has three parts: a person block with the six answers, a middle part of entries that may
// be missing, repeated or moved, and a strict closing block from BID to the postal code. The cases
// below replace pieces by their exact text, so a change here can leave a case without its piece to
// replace. The score uses a decimal comma, which needs matching locale settings.
const QString kExample = QStringLiteral(
    "KS_104_3_W_Aaa_Bbb_11_22_33_K_00000000000_P_2_4_N_A_B_C_A_B_A_;_TestTonalny_L_1_R_2_;_TestIlustr_82,5_;_"
    "Test1word_100_;_BID_013_;_Kalib_1_;_NrSzkoly_12_Kod_00-950_");

// Values are compared as text, with a decimal point whatever the locale, so the stored "82,5" is
// expected as "82.5". The three characters of BID are split into separate fields, 013 giving 0, 1
// and 3. The tokens 11, 22 and 33 end up in no field.
const Fields kExampleFields = {
    {"PID", "104"},
    {"SID", "3"},
    {"Wojewodztwo", "W"},
    {"Imie", "Aaa"},
    {"Nazwisko", "Bbb"},
    {"Plec", "K"},
    {"PESEL", "00000000000"},
    {"Szkola", "P"},
    {"Zamieszkanie", "2"},
    {"Ocena", "4"},
    {"Powtarza", "N"},
    {"Pyt1", "A"},
    {"Pyt2", "B"},
    {"Pyt3", "C"},
    {"Pyt4", "A"},
    {"Pyt5", "B"},
    {"Pyt6", "A"},
    {"TonalL", "1"},
    {"TonalR", "2"},
    {"TestIlustr", "82.5"},
    {"TestWord", "100"},
    {"BID_X", "0"},
    {"BID_Y", "1"},
    {"BID_Z", "3"},
    {"Kalib", "1"},
    {"SzkolaNr", "12"},
    {"Kod", "00-950"},
};

// A null search text with a replacement means that the replacement is the whole line. With an
// empty first name the separators collapse and each token moves up: "Bbb" becomes the first name
// and 11 the surname, then 22, 33 and K are passed over. The sex takes one character of the eleven
// zeros and the PESEL gets the remaining ten. A PESEL of up to six characters receives five zeros
// at its end, so "7" becomes "700000", but seven characters are left as they are. Missing score
// entries are reported as -1.
const LineCase kCases[] = {
    {"the example", nullptr, nullptr, true},
    // Character 3 is skipped whatever it is.
    {"letter as third character", u"KS_104", u"KSX104", true},
    {"digit as third character", u"KS_104", u"KS9104", true},
    // Any run of separators separates two fields of the person block.
    {"doubled separators in the person block", nullptr,
     u"KS__104__3__W__Aaa__Bbb__11__22__33__K__00000000000__P__2__4__N__A__B__C__A__B__A__;_TestTonalny_L_1_R_2_;_"
     u"TestIlustr_82,5_;_Test1word_100_;_BID_013_;_Kalib_1_;_NrSzkoly_12_Kod_00-950_",
     true},
    {"tripled separators in the person block", nullptr,
     u"KS___104___3___W___Aaa___Bbb___11___22___33___K___00000000000___P___2___4___N___A___B___C___A___B___A___;_"
     u"TestTonalny_L_1_R_2_;_TestIlustr_82,5_;_Test1word_100_;_BID_013_;_Kalib_1_;_NrSzkoly_12_Kod_00-950_",
     true},
    // An empty first name shifts the fields by one token up to the PESEL.
    {"empty first name",
     u"W_Aaa_Bbb",
     u"W__Bbb",
     true,
     {{"Imie", "Bbb"}, {"Nazwisko", "11"}, {"Plec", "0"}, {"PESEL", "0000000000"}}},
    {"two-character province", u"_W_", u"_WA_", false},
    {"names with Polish letters, spaces and semicolons",
     u"Aaa_Bbb",
     u"Łucja Anna_Żółkiewska-Bąk;Ćma",
     true,
     {{"Imie", "Łucja Anna"}, {"Nazwisko", "Żółkiewska-Bąk;Ćma"}}},
    // A short PESEL is completed with five zeros.
    {"six-character PESEL", u"00000000000", u"123456", true, {{"PESEL", "12345600000"}}},
    {"one-character PESEL", u"00000000000", u"7", true, {{"PESEL", "700000"}}},
    {"seven-character PESEL", u"00000000000", u"1234567", true, {{"PESEL", "1234567"}}},
    {"PID with leading zeros", u"_104_", u"_007_", true, {{"PID", "7"}}},
    {"hexadecimal PID", u"_104_", u"_$1F_", true, {{"PID", "31"}}},
    {"negative PID", u"_104_", u"_-5_", true, {{"PID", "-5"}}},
    {"PID with a leading space", u"_104_", u"_ 12_", true, {{"PID", "12"}}},
    {"PID with a letter", u"_104_", u"_12a_", false},
    {"PID with a trailing space", u"_104_", u"_12 _", false},
    {"hexadecimal school number", u"NrSzkoly_12_", u"NrSzkoly_0x1F_", true, {{"SzkolaNr", "31"}}},
    {"school number with a letter", u"NrSzkoly_12_", u"NrSzkoly_12a_", false},
    {"decimal comma", u"82,5", u"0,75", true, {{"TestIlustr", "0.75"}}},
    {"decimal point under Polish settings", u"82,5", u"0.75", false},
    {"exponent", u"Test1word_100_", u"Test1word_1,5e2_", true, {{"TestWord", "150"}}},
    {"negative score", u"Test1word_100_", u"Test1word_-1,25_", true, {{"TestWord", "-1.25"}}},
    {"score beyond single precision", u"Test1word_100_", u"Test1word_1e39_", false},
    {"empty score", u"TestIlustr_82,5_", u"TestIlustr__", false},
    {"score not a number", u"TestIlustr_82,5_", u"TestIlustr_dobry_", false},
    // Entries may be missing, reordered and repeated; the last one counts.
    {"no entries",
     u"_;_TestTonalny_L_1_R_2_;_TestIlustr_82,5_;_Test1word_100_;_BID",
     u"_;_BID",
     true,
     {{"TonalL", ""}, {"TonalR", ""}, {"TestIlustr", "-1"}, {"TestWord", "-1"}}},
    {"no separator at all before the closing block",
     u"_;_TestTonalny_L_1_R_2_;_TestIlustr_82,5_;_Test1word_100_;_BID",
     u"BID",
     true,
     {{"TonalL", ""}, {"TonalR", ""}, {"TestIlustr", "-1"}, {"TestWord", "-1"}}},
    {"entries reordered", u"TestTonalny_L_1_R_2_;_TestIlustr_82,5_;_Test1word_100_;_",
     u"Test1word_100_;_TestIlustr_82,5_;_TestTonalny_L_1_R_2_;_", true},
    {"entry repeated", u"Test1word_100_;_", u"Test1word_12_;_Test1word_13_;_", true, {{"TestWord", "13"}}},
    {"tonal test repeated", u"R_2_;_", u"R_2_;_TestTonalny_L_5_R_6_;_", true, {{"TonalL", "5"}, {"TonalR", "6"}}},
    {"runs of '_' and ';' after the answers", u"A_;_TestTonalny", u"A;;__;_;TestTonalny", true},
    {"runs of '_' between entries", u"100_;_BID", u"100_;____BID", true},
    {"';' between entries starts another key", u"100_;_BID", u"100_;_;_BID", false},
    {"passed-over key with an empty value", u"_BID_", u"_Uwagi__;_BID_", true},
    {"passed-over key with Polish letters", u"_BID_", u"_Ćwiczenie__;_BID_", true},
    {"passed-over key with a value", u"_BID_", u"_Uwagi_x_;_BID_", false},
    {"passed-over key without the section end", u"_BID_", u"_Uwagi__BID_", false},
    {"tonal values of two characters", u"L_1_R_2", u"L_50_R_60", false},
    {"tonal value '_' for the right ear", u"R_2_;_", u"R___;_", true, {{"TonalR", "_"}}},
    {"tonal value '_' for the left ear", u"L_1_R", u"L___R", true, {{"TonalL", "_"}}},
    {"tonal ear letter in small case", u"L_1_R", u"l_1_R", false},
    {"tonal entry without the section end", u"R_2_;_TestIlustr", u"R_2_TestIlustr", false},
    {"score not closed by ';_'", u"82,5_;_", u"82,5_;Test1word_1_;_", false},
    // The closing block allows no deviation.
    {"BID of four characters", u"BID_013_", u"BID_0134_", false},
    {"BID of two characters", u"BID_013_", u"BID_01_", false},
    {"'_' inside BID", u"BID_013_", u"BID_0_3_", false},
    {"doubled separator after BID", u"BID_013_", u"BID__013_", false},
    {"BID keyword in small letters", u"BID_013_", u"bid_013_", false},
    {"BID keyword longer", u"BID_013_", u"BIDX_013_", false},
    {"other key beginning with B", u"BID_013_", u"Bxx_013_", false},
    {"calibration of two characters", u"Kalib_1_", u"Kalib_12_", false},
    {"calibration '_'", u"Kalib_1_;_", u"Kalib___;_", false},
    {"doubled separator after calibration", u"Kalib_1_;_", u"Kalib_1__;_", false},
    {"calibration keyword in small letters", u"Kalib_", u"kalib_", false},
    {"school number keyword in capitals", u"NrSzkoly_", u"NRSZKOLY_", false},
    {"postal code keyword missing", u"12_Kod_", u"12_", false},
    {"empty postal code", u"Kod_00-950_", u"Kod__", false},
    {"postal code not ended by '_'", u"00-950_", u"00-950", false},
    {"text after the postal code", u"00-950_", u"00-950_reszta linii; bez końca", true},
};

// Named explicitly so that the decimal comma of the example is read the same way on a machine with
// other settings.
const QLocale kPolish(QLocale::Polish, QLocale::Poland);

// Binds the locale, which leaves the three-argument form that the shared checking helpers call.
bool parsePolish(TPerson& person, TAudimo& result, const QString& line) {
  return ParseAudimoLine(person, result, line, kPolish);
}

class AudimoLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(AudimoLine, ParsesAsTheCaseSays) { checkCase<TAudimo>(parsePolish, kExample, kExampleFields, GetParam()); }

// Turns each row into a test of its own, so one failing variation does not hide the others. The
// test names come from the case names and gtest requires them to be unique, so a new row needs a
// name of its own.
INSTANTIATE_TEST_SUITE_P(Variations, AudimoLine, ::testing::ValuesIn(kCases), lineCaseName);

// Collects the lengths at which a cut line is still accepted. The expected list holds the full
// length alone; a parser that took an unfinished postal code would add a shorter one.
TEST(AudimoParser, EveryCutOfTheExampleIsRefused) {
  // The postal code must be ended by its "_", so no shorter line is complete.
  EXPECT_EQ(wellFormedPrefixLengths<TAudimo>(parsePolish, kExample), std::vector<qsizetype>{kExample.size()});
}

TEST(AudimoParser, ShortLinesAreRefusedUntouched) { checkShortLinesRefused<TAudimo>(parsePolish, u"KS"); }

// Both locales use a decimal point, so "82,5" must be refused and not read as 825 with the comma
// as a group separator. The same line with a point is then accepted.
TEST(AudimoParser, DecimalsFollowTheGivenSettings) {
  // The replacement works on a copy because QString::replace changes the string it is called on.
  const QString withPoint = QString(kExample).replace(QStringLiteral("82,5"), QStringLiteral("82.5"));
  for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedKingdom)}) {
    SCOPED_TRACE(locale.name().toStdString());
    TPerson person;
    TAudimo result;
    EXPECT_FALSE(ParseAudimoLine(person, result, kExample, locale));
    // A second result object keeps anything left by the refused line out of the check that
    // follows. Comparing floats for equality is fine here, as 82.5 has an exact binary form.
    TAudimo pointResult;
    ASSERT_TRUE(ParseAudimoLine(person, pointResult, withPoint, locale));
    EXPECT_EQ(pointResult.TestIlustr, 82.5F);
  }
}

TEST(AudimoParser, ShortFormUsesTheSystemSettings) {
  // The suite runs under Polish settings from CTest; whatever they are, the
  // separator of the system settings is taken and the other one refused.
  const QString separator = QLocale::system().decimalPoint();
  // Picks whichever of comma and point the system does not use, so the test has one line to accept
  // and one to refuse under either setting.
  const QString other = separator == QStringLiteral(",") ? QStringLiteral(".") : QStringLiteral(",");
  TPerson person;
  TAudimo result;
  // The call without a locale is the one under test. The line is rebuilt with the system's own
  // separator, so it must be accepted wherever the test runs.
  ASSERT_TRUE(ParseAudimoLine(
      person, result, QString(kExample).replace(QStringLiteral("82,5"), QStringLiteral("82") + separator + u'5')));
  EXPECT_EQ(result.TestIlustr, 82.5F);
  TAudimo refused;
  EXPECT_FALSE(ParseAudimoLine(person, refused,
                               QString(kExample).replace(QStringLiteral("82,5"), QStringLiteral("82") + other + u'5')));
}

}  // namespace
