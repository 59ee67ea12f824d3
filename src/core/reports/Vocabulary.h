#pragma once

#include <QChar>
#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <optional>

#include "findings/CodeText.h"
#include "findings/SpeechCodes.h"
#include "findings/VisionCodes.h"

// The words the reports give the stored codes. Each table answers nullopt for
// a code it does not hold, so a caller decides what to show then; the readers
// of codes throw ReportFillError where a report cannot go on. The codes that
// tell a finding take their words from the findings tables (findings/*Codes.h).
namespace reports {

// --- Reading a code -------------------------------------------------------

using findings::readNumberCode;
using findings::upperCasedLetters;
// Letter code: the first character of the upper-cased text. Throws
// ReportFillError naming `field` when the text is empty.
QChar letterCode(const QString& stored, const QString& field);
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

using findings::Eye;
// Verdict of one eye from the contrast text (findings::eyeVerdict). The text
// must not be empty. Throws ReportFillError when the text is too short for
// the eye or a score read is not a digit.
QString contrastVerdict(const QString& kontrast, Eye eye);
// What an eye's contrast label shows: the no-test word for an empty text,
// otherwise as contrastVerdict.
QString contrastLabel(const QString& kontrast, Eye eye);

struct ColourTest {
  QString type;    // "test uproszczony" or "test normalny"
  QString result;  // the verdict
};
// The colour vision test from Dalton (findings::colourReading). An empty
// text gives "  -  " and "". Throws ReportFillError for a text of one or two
// characters or a non-digit read.
ColourTest colourTest(const QString& dalton);

// The three plates of the stereoscopic test from Anaglif (findings::stereoPlates):
// "dobrze" or "źle"; an empty or unreadable text gives "  -  " three times;
// a number outside 0 to 7 nullopt.
std::optional<std::array<QString, 3>> stereoPlates(const QString& anaglif);

// --- Speech ------------------------------------------------------------------

// Answer to question 1 to 10; codes 0, 1, 2 (questions 6 and 10 have no 2).
std::optional<QString> speechAnswer(int question, QChar code);
// Assessment of one test part: "0", "1", "2".
std::optional<QString> speechAssessment(QChar c);

using findings::eightPartOrder;
using findings::fivePartOrder;
using findings::kSpeechPartCount;
using findings::partInForm;
using findings::SpeechForm;
using findings::speechForm;
using findings::SpeechPart;

}  // namespace reports
