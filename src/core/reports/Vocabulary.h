#pragma once

#include <QChar>
#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <optional>

// The words the reports give the stored codes. Each table answers nullopt for
// a code it does not hold, so a caller decides what to show then; the readers
// of codes throw ReportFillError where a report cannot go on.
namespace reports {

// --- Reading a code -------------------------------------------------------

// The text with "a" to "z" turned into "A" to "Z" and every other character kept.
QString upperCasedLetters(QStringView stored);
// Letter code: the first character of the upper-cased text. Throws
// ReportFillError naming `field` when the text is empty.
QChar letterCode(const QString& stored, const QString& field);
// Number code: the whole text as a decimal number, an optional sign then
// digits, within the 32-bit signed range; nullopt otherwise (the empty text too).
std::optional<std::int32_t> readNumberCode(QStringView stored);
// As readNumberCode, throwing ReportFillError naming `field` when unreadable.
std::int32_t numberCode(const QString& stored, const QString& field);

// --- Personal data ---------------------------------------------------------

std::optional<QString> provinceName(QChar code);    // from Wojewodztwo, letter code
std::optional<QString> residenceName(int code);     // from Zamieszkanie, number code
std::optional<QString> schoolKindName(QChar code);  // from Szkola, letter code
std::optional<QString> gradeName(int code);         // from Ocena, number code
std::optional<QString> repeatsName(QChar code);     // from Powtarza, letter code
// Sex: the whole upper-cased text "K" or "M" as it is, anything else "".
QString sexText(const QString& stored);
// "Nr/counter", for example "2/3".
QString examinationNumber(std::int32_t nr, std::int32_t counter);

// --- Hearing -----------------------------------------------------------------

// Answer to question 1 to 6; codes A, B, C.
std::optional<QString> hearingAnswer(int question, QChar code);
// Verdict of the tonal and word tests (BID_X, BID_Y, BID_Z), codes 0 to 3.
std::optional<QString> hearingVerdict(int code);
// Calibration state (Kalib), codes 0 and 1.
std::optional<QString> calibrationText(int code);
// A word test score: a value of 0 or more rounded half away from zero with
// "%" after it; a negative or unknown value (a test not done) " - ".
QString wordTestScore(float value);

// --- Vision ------------------------------------------------------------------

// Answer to question 1 to 6; codes A, B, C (question 6 has no C).
std::optional<QString> visionAnswer(int question, QChar code);

enum class Eye { Right, Left };
// What the contrast labels show for an empty contrast text.
inline const QString kNoContrast = QStringLiteral("  -   ");
// Verdict of one eye from the contrast text: characters 1 to 4 are the
// right eye's scores, 5 to 8 the left eye's, compared in order with the
// minimums 5, 7, 4, 3; the first score below its minimum makes the eye
// "nieprawidłowy" and the rest are not read. The text must not be empty.
// Throws ReportFillError when the text is too short for the eye or a score
// read is not a digit.
QString contrastVerdict(const QString& kontrast, Eye eye);

struct ColourTest {
  QString type;    // "test uproszczony" or "test normalny"
  QString result;  // the verdict
};
// The colour vision test from Dalton: character 2 is the kind of test,
// character 3 the errors. An empty text gives "  -  " and "". Throws
// ReportFillError for a text of one or two characters or a non-digit read.
ColourTest colourTest(const QString& dalton);

// The three plates of the stereoscopic test from Anaglif: bit 1 plate 1,
// bit 2 plate 2, bit 4 plate 3, "dobrze" when set, "źle" otherwise. An empty
// or unreadable text gives "  -  " three times; a number outside 0 to 7 nullopt.
std::optional<std::array<QString, 3>> stereoPlates(const QString& anaglif);

// --- Speech ------------------------------------------------------------------

// Answer to question 1 to 10; codes 0, 1, 2 (questions 6 and 10 have no 2).
std::optional<QString> speechAnswer(int question, QChar code);
// Assessment of one test part: "0", "1", "2".
std::optional<QString> speechAssessment(QChar c);

// The parts of the speech test, in the order of the page's lines.
enum class SpeechPart { SF, MO, AR, SL, GR, G1, G2, G3, PM, PA };
inline constexpr int kSpeechPartCount = 10;

// The test form, told by the length of the stored Wyniki text.
enum class SpeechForm { Empty, FiveParts, EightParts, Unknown };
SpeechForm speechForm(const QString& wyniki);
// The part each character of Wyniki assesses, in order; empty for Empty and Unknown.
const std::array<SpeechPart, 5>& fivePartOrder();
const std::array<SpeechPart, 8>& eightPartOrder();
// Whether a part is on the given form (for Empty and Unknown: every part).
bool partInForm(SpeechPart part, SpeechForm form);

}  // namespace reports
