/*
 * Tests the functions that turn stored codes into the words printed on the reports, without
 * building a form. Decoding mostly takes two steps: letterCode or numberCode reads a code from the
 * stored text and throws ReportFillError if it cannot, then a table function returns the word, or
 * an empty optional for a code it does not know. Functions such as sexText, contrastVerdict,
 * colourTest and stereoPlates take the stored text whole and apply their own rules to empty or
 * unreadable input. The tests are mainly tables of cases and share no state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "reports/ReportFillError.h"
#include "reports/Vocabulary.h"

using namespace reports;

namespace {

using Word = std::optional<QString>;
// Together with word() this gives known and unknown codes one type, so a table column can hold
// both and be compared directly with a function's result. An empty optional means that the table
// has no entry, which is not the same as an entry with empty text.
Word none() { return std::nullopt; }
Word word(const char16_t* s) { return QString::fromUtf16(s); }

// The code is the first character alone, so "dolny" reads as D. Nothing is trimmed: " x" gives a
// space, which then fails in the tables. Letters outside ASCII keep their case, as "ą" shows. The
// second argument just names the field for the error and plays no part in a successful read.
TEST(LetterCode, FirstCharacterUpperCasedOnlyForAsciiLetters) {
  const struct {
    const char16_t* stored;
    char16_t code;
  } cases[] = {{u"d", u'D'}, {u"D", u'D'}, {u"dolny", u'D'}, {u"w", u'W'},
               {u"1", u'1'}, {u"ą", u'ą'}, {u" x", u' '},    {u"zZ", u'Z'}};
  for (const auto& c : cases)
    EXPECT_EQ(letterCode(QString::fromUtf16(c.stored), QStringLiteral("F")), QChar(c.code))
        << QString::fromUtf16(c.stored).toStdString();
}

// Empty text has no first character and is the one input shown to stop letterCode. The error must
// name the field, in field() and in the message, so that the faulty record can be found.
TEST(LetterCode, EmptyTextStopsWithTheFieldNamed) {
  try {
    letterCode(QString(), QStringLiteral("Szkola"));
    FAIL() << "no error";
  } catch (const ReportFillError& e) {
    EXPECT_EQ(e.field(), QStringLiteral("Szkola"));
    EXPECT_TRUE(e.message().contains(QStringLiteral("Szkola")));
  }
}

// Case is changed letter by letter: k, m and a are raised, while ł and ż keep their small form, as
// do the digit and the hyphen.
TEST(UpperCasedLetters, LeavesEverythingButAsciiLetters) {
  EXPECT_EQ(upperCasedLetters(u"kłm-ż9a"), QStringLiteral("KłM-ż9A"));
}

// The text must be a number from end to end: one optional sign, then ASCII digits, read as decimal
// even with leading zeros. Blanks, hexadecimal forms, decimal points and digits of other scripts
// are refused. The limits are tested on both sides: 2147483647 is accepted and 2147483648 is not,
// and twenty digits must be refused too instead of wrapping round to some valid number.
TEST(NumberCode, OptionalSignAndDigitsWithin32Bits) {
  const struct {
    const char* stored;
    std::optional<std::int32_t> value;
  } cases[] = {
      {"3", 3},
      {"+3", 3},
      {"-2", -2},
      {"007", 7},
      {"0", 0},
      {"2147483647", std::numeric_limits<std::int32_t>::max()},
      {"-2147483648", std::numeric_limits<std::int32_t>::min()},
      {"2147483648", {}},
      {"-2147483649", {}},
      {"99999999999999999999", {}},
      {"", {}},
      {" 3", {}},
      {"3 ", {}},
      {"3a", {}},
      {"1.0", {}},
      {"$1F", {}},
      {"0x1F", {}},
      {"+", {}},
      {"-", {}},
      {"+-3", {}},
      {"٣", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(readNumberCode(QString::fromUtf8(c.stored)), c.value) << c.stored;
}

// Applies the rule of readNumberCode but throws where that one returns an empty optional. The
// error carries the text exactly as stored, including the trailing space of "1 ", so the reason
// for the refusal stays visible.
TEST(NumberCode, UnreadableStopsWithTheFieldNamed) {
  EXPECT_EQ(numberCode(QStringLiteral("12"), QStringLiteral("Kalib")), 12);
  for (const char* bad : {"", "x", "1 "}) {
    try {
      numberCode(QString::fromUtf8(bad), QStringLiteral("Kalib"));
      ADD_FAILURE() << "no error for '" << bad << "'";
    } catch (const ReportFillError& e) {
      EXPECT_EQ(e.field(), QStringLiteral("Kalib"));
      EXPECT_EQ(e.value(), QString::fromUtf8(bad));
    }
  }
}

// The table knows capitals only: W has a province and w has none. Callers must therefore pass the
// stored text through letterCode first, as the last check does. Codes such as M and A are plain
// gaps in the table and give an empty result, not an error.
TEST(PersonTables, Province) {
  const struct {
    char16_t code;
    Word text;
  } cases[] = {
      {u'B', word(u"podlaskie")},
      {u'C', word(u"kujawsko-pomorskie")},
      {u'D', word(u"dolnośląskie")},
      {u'E', word(u"łódzkie")},
      {u'F', word(u"lubuskie")},
      {u'G', word(u"pomorskie")},
      {u'K', word(u"małopolskie")},
      {u'L', word(u"lubelskie")},
      {u'N', word(u"warmińsko-mazurskie")},
      {u'O', word(u"opolskie")},
      {u'P', word(u"wielkopolskie")},
      {u'R', word(u"podkarpackie")},
      {u'S', word(u"śląskie")},
      {u'T', word(u"świętokrzyskie")},
      {u'W', word(u"mazowieckie")},
      {u'Z', word(u"zachodniopomorskie")},
      {u'M', none()},
      {u'A', none()},
      {u'w', none()},
      {u'1', none()},
  };
  for (const auto& c : cases) EXPECT_EQ(provinceName(QChar(c.code)), c.text) << char(c.code);
  // Both letter cases reach the table through the letter code.
  EXPECT_EQ(provinceName(letterCode(QStringLiteral("w"), {})), word(u"mazowieckie"));
}

// Codes run from 0 to 3. The rows for 4 and -1 sit just outside, so an index used without a range
// check would be caught at both ends.
TEST(PersonTables, Residence) {
  const struct {
    int code;
    Word text;
  } cases[] = {{0, word(u"wieś")},
               {1, word(u"miasto poniżej 20 tys. m.")},
               {2, word(u"miasto powyżej 20 tys. m.")},
               {3, word(u"miasto powyżej 100 tys. m.")},
               {4, none()},
               {-1, none()}};
  for (const auto& c : cases) EXPECT_EQ(residenceName(c.code), c.text) << c.code;
}

// As with the provinces, small letters are not accepted by the table itself; l finds nothing
// although L does.
TEST(PersonTables, SchoolKind) {
  const struct {
    char16_t code;
    Word text;
  } cases[] = {{u'G', word(u"gimnazjum")},
               {u'I', word(u"inna")},
               {u'L', word(u"Liceum")},
               {u'N', word(u"nie uczęszcza")},
               {u'P', word(u"szkoła podstawowa")},
               {u'T', word(u"technikum")},
               {u'Z', word(u"szkoła zawodowa")},
               {u'X', none()},
               {u'l', none()}};
  for (const auto& c : cases) EXPECT_EQ(schoolKindName(QChar(c.code)), c.text) << char(c.code);
}

// Codes start at 1 here, unlike the residence codes, so 0 is unknown and must not return the first
// word.
TEST(PersonTables, Grade) {
  const struct {
    int code;
    Word text;
  } cases[] = {{1, word(u"nie dotyczy")},
               {2, word(u"mierne")},
               {3, word(u"dostateczne")},
               {4, word(u"dobre")},
               {5, word(u"bardzo dobre")},
               {0, none()},
               {6, none()}};
  for (const auto& c : cases) EXPECT_EQ(gradeName(c.code), c.text) << c.code;
}

// The answers go through letterCode, so a full word and its initial mean the same: "Nie" and "N"
// both read as N. The field name is left empty because none of these texts can raise the error.
TEST(PersonTables, Repeats) {
  const struct {
    const char16_t* stored;
    Word text;
  } cases[] = {{u"tak", word(u"tak")},
               {u"Nie", word(u"nie")},
               {u"N", word(u"nie")},
               {u"p", word(u"nie dotyczy")},
               {u"X", none()}};
  for (const auto& c : cases)
    EXPECT_EQ(repeatsName(letterCode(QString::fromUtf16(c.stored), {})), c.text)
        << QString::fromUtf16(c.stored).toStdString();
}

// The whole text has to be K or M in either case. Taking the first character, as letterCode does,
// would turn "Kobieta" and "KK" into K, but here they give an empty text, as does " K" with its
// leading space. Nothing throws, so a form can print the result directly.
TEST(PersonTables, SexComparesTheWholeText) {
  const struct {
    const char* stored;
    const char* shown;
  } cases[] = {{"K", "K"}, {"k", "K"},      {"M", "M"}, {"m", "M"}, {"", ""},
               {"KK", ""}, {"Kobieta", ""}, {"X", ""},  {" K", ""}};
  for (const auto& c : cases) EXPECT_EQ(sexText(QString::fromUtf8(c.stored)), QString::fromUtf8(c.shown)) << c.stored;
}

TEST(PersonTables, ExaminationNumber) {
  EXPECT_EQ(examinationNumber(2, 3), QStringLiteral("2/3"));
  EXPECT_EQ(examinationNumber(1, 1), QStringLiteral("1/1"));
  EXPECT_EQ(examinationNumber(3, 3), QStringLiteral("3/3"));
}

// The wording depends on the question as well as the code: A is "Zawsze" for question 1, "Często"
// for question 2 and "Tak" for question 6. Questions are numbered from 1, and a number outside 1
// to 6 gives an empty result just as an unknown letter does.
TEST(HearingTables, Answers) {
  const struct {
    int question;
    char16_t code;
    Word text;
  } cases[] = {
      {1, u'A', word(u"Zawsze")},
      {1, u'B', word(u"Prawie zawsze")},
      {1, u'C', word(u"Sprawia mi to kłopoty")},
      {2, u'A', word(u"Często")},
      {3, u'B', word(u"Czasami")},
      {5, u'C', word(u"Raczej nigdy")},
      {4, u'A', word(u"Często")},
      {6, u'A', word(u"Tak")},
      {6, u'B', word(u"Nie")},
      {6, u'C', word(u"Nie pamiętam")},
      {1, u'D', none()},
      {3, u'D', none()},
      {6, u'0', none()},
      {7, u'A', none()},
      {0, u'A', none()},
  };
  for (const auto& c : cases) EXPECT_EQ(hearingAnswer(c.question, QChar(c.code)), c.text) << c.question;
}

// Verdicts cover 0 to 3 and calibration 0 and 1. Zero has a word of its own in both, so it must
// not be handled as a missing value.
TEST(HearingTables, VerdictsAndCalibration) {
  EXPECT_EQ(hearingVerdict(0), word(u"test niewykonany"));
  EXPECT_EQ(hearingVerdict(1), word(u"test zaliczony"));
  EXPECT_EQ(hearingVerdict(2), word(u"może mieć problemy ze słuchem"));
  EXPECT_EQ(hearingVerdict(3), word(u"na pewno ma problemy ze słuchem"));
  EXPECT_EQ(hearingVerdict(4), none());
  EXPECT_EQ(hearingVerdict(-1), none());
  EXPECT_EQ(calibrationText(0), word(u"nie ma kalibratora"));
  EXPECT_EQ(calibrationText(1), word(u"ma kalibrator"));
  EXPECT_EQ(calibrationText(2), none());
}

// A negative score means that there is no result and shows a dash; the hearing parser stores -1
// when the entry is missing. NaN and infinity give the same dash. Other scores are rounded to
// whole percent with halves going up: 82.5 gives 83% and 2.5 gives 3%, where rounding halves to
// even would give 82% and 2%. There is no upper limit at 100.
TEST(HearingTables, WordTestScore) {
  const struct {
    float value;
    const char* shown;
  } cases[] = {{-1.0F, " - "},
               {-0.5F, " - "},
               {0.0F, "0%"},
               {82.5F, "83%"},
               {66.7F, "67%"},
               {100.0F, "100%"},
               {0.5F, "1%"},
               {1.5F, "2%"},
               {2.5F, "3%"},
               {0.49F, "0%"},
               {12345.6F, "12346%"},
               {std::numeric_limits<float>::quiet_NaN(), " - "},
               {std::numeric_limits<float>::infinity(), " - "}};
  for (const auto& c : cases) EXPECT_EQ(wordTestScore(c.value), QString::fromUtf8(c.shown)) << c.value;
}

// Shares the wording style of the hearing questions but not the table. Question 2 has its own
// seating answers, and question 6 has no C, while the hearing table does have one.
TEST(VisionTables, Answers) {
  const struct {
    int question;
    char16_t code;
    Word text;
  } cases[] = {
      {1, u'A', word(u"Zawsze")},
      {1, u'C', word(u"Sprawia mi to kłopoty")},
      {2, u'A', word(u"W pierwszych rzędach")},
      {2, u'B', word(u"W środkowych rzędach")},
      {2, u'C', word(u"W końcowych rzędach")},
      {3, u'A', word(u"Często")},
      {4, u'B', word(u"Czasami")},
      {5, u'C', word(u"Raczej nigdy")},
      {6, u'A', word(u"Tak")},
      {6, u'B', word(u"Nie")},
      {6, u'C', none()},
      {2, u'D', none()},
  };
  for (const auto& c : cases) EXPECT_EQ(visionAnswer(c.question, QChar(c.code)), c.text) << c.question;
}

// The right eye uses the first four characters and the left eye the next four, each compared with
// a minimum for its place. "5743" passes; a first digit of 4 or a last digit of 2 fails. Reading
// ends at the first score that is too low, so in "5743062x" the left eye fails on its 0 and never
// meets the x.
TEST(VisionTables, ContrastPerEye) {
  const QString ok = QStringLiteral("prawidłowy"), bad = QStringLiteral("nieprawidłowy");
  const struct {
    const char* stored;
    QString right;
    QString left;
  } cases[] = {
      {"57435743", ok, ok},  {"47435743", bad, ok},   {"57429999", bad, ok},
      {"99995742", ok, bad}, {"57435743xyz", ok, ok},  // characters after the eighth play no part
      {"4xxx5743", bad, ok},                           // the scores after the first one below its minimum are not read
      {"5743062x", ok, bad},
  };
  for (const auto& c : cases) {
    const QString k = QString::fromUtf8(c.stored);
    EXPECT_EQ(contrastVerdict(k, Eye::Right), c.right) << c.stored;
    EXPECT_EQ(contrastVerdict(k, Eye::Left), c.left) << c.stored;
  }
}

// A missing or non-digit character is an error only if reading gets that far. In "5x435743" the
// leading 5 passes, so the x is reached and throws, unlike the x in "4xxx5743". Empty text throws
// as well, so a caller that wants a dash for a test not done has to check for that before calling.
TEST(VisionTables, ContrastStopsWhenShortOrNotADigit) {
  const struct {
    const char* stored;
    Eye eye;
  } cases[] = {{"574", Eye::Right},      {"", Eye::Right},        {"574357", Eye::Left},
               {"5x435743", Eye::Right}, {"5743574+", Eye::Left}, {"5743 743", Eye::Left}};
  for (const auto& c : cases)
    EXPECT_THROW(contrastVerdict(QString::fromUtf8(c.stored), c.eye), ReportFillError) << c.stored;
  // Six characters: the right eye is read, the left one stops.
  EXPECT_EQ(contrastVerdict(QStringLiteral("574357"), Eye::Right), QStringLiteral("prawidłowy"));
}

// The first character plays no part. A 9 in second place marks the simplified test, where a third
// character of 0 is good and 1 or 5 means colour problems. Otherwise the normal test applies: a
// third character other than 0 gives the worst verdict, and with 0 there the second decides, so
// "x10" is good and "x20" means colour problems. Text after the third character is ignored.
TEST(VisionTables, ColourTest) {
  const QString simple = QStringLiteral("test uproszczony"), normal = QStringLiteral("test normalny");
  const QString fine = QStringLiteral("wzrok prawidłowy"), colours = QStringLiteral("problemy z rozpoznawaniem barw"),
                worse = QStringLiteral("poważniejsze problemy ze wzrokiem");
  const struct {
    const char* stored;
    QString type;
    QString result;
  } cases[] = {
      {"x90", simple, fine},
      {"x91", simple, colours},
      {"x95", simple, colours},
      {"x00", normal, fine},
      {"x10", normal, fine},
      {"x01", normal, worse},
      {"x11", normal, worse},
      {"x20", normal, colours},
      {"x80", normal, colours},
      {"x32", normal, worse},
      {"x89", normal, worse},
      {"a10zzz", normal, fine},
      {"", QStringLiteral("  -  "), QString()},
  };
  for (const auto& c : cases) {
    const ColourTest t = colourTest(QString::fromUtf8(c.stored));
    EXPECT_EQ(t.type, c.type) << c.stored;
    EXPECT_EQ(t.result, c.result) << c.stored;
  }
  // Both used places need a digit. "90" fails because its 9 is the ignored first character and
  // nothing stands in third place.
  for (const char* bad : {"9", "90", "xa0", "x9-", "x 0"})
    EXPECT_THROW(colourTest(QString::fromUtf8(bad)), ReportFillError) << bad;
}

// The number is a set of bits, one per plate: 1 for the first, 2 for the second and 4 for the
// third. So 5 is 4 + 1 and gives good, poor, good. Text that is no number, or too large for 32
// bits, gives three dashes, while a readable number outside 0 to 7 gives an empty optional and
// leaves the choice of text to the caller.
TEST(VisionTables, StereoPlates) {
  const QString good = QStringLiteral("dobrze"), poor = QStringLiteral("źle"), none3 = QStringLiteral("  -  ");
  using Plates = std::array<QString, 3>;
  const struct {
    const char* stored;
    std::optional<Plates> plates;
  } cases[] = {
      {"0", Plates{poor, poor, poor}},
      {"1", Plates{good, poor, poor}},
      {"3", Plates{good, good, poor}},
      {"4", Plates{poor, poor, good}},
      {"5", Plates{good, poor, good}},
      {"7", Plates{good, good, good}},
      {"+6", Plates{poor, good, good}},
      {"", Plates{none3, none3, none3}},
      {"abc", Plates{none3, none3, none3}},
      {" 3", Plates{none3, none3, none3}},
      {"8", std::nullopt},
      {"-1", std::nullopt},
      {"99999999999", Plates{none3, none3, none3}},
  };
  for (const auto& c : cases) EXPECT_EQ(stereoPlates(QString::fromUtf8(c.stored)), c.plates) << c.stored;
}

// Codes are the digit characters '0' to '2', not letters as in the other two systems, so A is
// unknown here. Questions 6, 8 and 10 are yes or no questions, but only 8 accepts '2'; for 6 and
// 10 that code has no word.
TEST(SpeechTables, Answers) {
  const struct {
    int question;
    char16_t code;
    Word text;
  } cases[] = {
      {1, u'0', word(u"Bardzo często")},
      {3, u'0', word(u"Bardzo często")},
      {2, u'1', word(u"Czasami")},
      {9, u'2', word(u"Nigdy")},
      {7, u'2', word(u"Nigdy")},
      {6, u'0', word(u"Tak")},
      {10, u'1', word(u"Nie")},
      {6, u'2', none()},
      {10, u'2', none()},
      {8, u'0', word(u"Tak")},
      {8, u'2', word(u"Nie wiem")},
      {5, u'3', none()},
      {4, u'A', none()},
      {11, u'0', none()},
  };
  for (const auto& c : cases) EXPECT_EQ(speechAnswer(c.question, QChar(c.code)), c.text) << c.question;
}

// Each character of the result text is a code of its own, and the length of the text picks the
// form: none, five or eight characters. Other lengths, including near misses such as four, six or
// nine, are Unknown and not rounded to the nearest form.
TEST(SpeechTables, AssessmentsAndForms) {
  EXPECT_EQ(speechAssessment(u'0'), word(u"brak"));
  EXPECT_EQ(speechAssessment(u'1'), word(u"poprawna"));
  EXPECT_EQ(speechAssessment(u'2'), word(u"niepoprawna"));
  EXPECT_EQ(speechAssessment(u'3'), none());
  EXPECT_EQ(speechAssessment(u' '), none());

  const struct {
    const char* wyniki;
    SpeechForm form;
  } cases[] = {
      {"", SpeechForm::Empty},           {"01201", SpeechForm::FiveParts}, {"11111111", SpeechForm::EightParts},
      {"0120", SpeechForm::Unknown},     {"012012", SpeechForm::Unknown},  {"112", SpeechForm::Unknown},
      {"111111111", SpeechForm::Unknown}};
  for (const auto& c : cases) EXPECT_EQ(speechForm(QString::fromUtf8(c.wyniki)), c.form) << c.wyniki;

  // A part can belong to one form and not to the other, so membership has to be asked for the form
  // at hand. SL is in the five-part form but not in the eight-part one, and the empty form still
  // has GR.
  EXPECT_TRUE(partInForm(SpeechPart::SL, SpeechForm::FiveParts));
  EXPECT_FALSE(partInForm(SpeechPart::G1, SpeechForm::FiveParts));
  EXPECT_FALSE(partInForm(SpeechPart::SL, SpeechForm::EightParts));
  EXPECT_TRUE(partInForm(SpeechPart::PA, SpeechForm::EightParts));
  EXPECT_TRUE(partInForm(SpeechPart::GR, SpeechForm::Empty));
}

}  // namespace
