/*
 * Turns stored codes into the words printed on the reports. A code is handled in two steps:
 * letterCode or numberCode reads it from the text and throws if that fails, then a table gives its
 * word or nullopt. The split lets a report stop at unreadable data yet still show a readable code
 * that has no word. Codes that express a finding are passed on to the findings functions, and
 * their readings are turned into text here. Nothing is kept between calls except the constant
 * tables.
 */
#include "reports/Vocabulary.h"

#include <cmath>

#include "findings/HearingCodes.h"
#include "reports/ReportFillError.h"

namespace reports {

namespace {

// The comparison is exact and case-sensitive, so letters in a table must be upper case to match
// what letterCode returns.
struct LetterEntry {
  char16_t code;
  const char16_t* text;
};

struct NumberEntry {
  int code;
  const char16_t* text;
};

// The row count is deduced from the array, so a row can be added without changing a number
// elsewhere. The first match wins; a second row with the same code would never be reached.
template <std::size_t N>
std::optional<QString> lookUp(const LetterEntry (&table)[N], QChar code) {
  for (const LetterEntry& e : table)
    if (code.unicode() == e.code) return QString::fromUtf16(e.text);
  return std::nullopt;
}

template <std::size_t N>
std::optional<QString> lookUp(const NumberEntry (&table)[N], int code) {
  for (const NumberEntry& e : table)
    if (code == e.code) return QString::fromUtf16(e.text);
  return std::nullopt;
}

// Keeps a missing reading apart from an empty word, so the caller can still fall back to the
// stored text.
std::optional<QString> wordOf(const std::optional<findings::Reading>& reading) {
  if (!reading) return std::nullopt;
  return reading->text();
}

}  // namespace

// --- Reading a code -------------------------------------------------------

QChar letterCode(const QString& stored, const QString& field) {
  // Only the first character counts: "bx" and "B" both give 'B'.
  const std::optional<QChar> code = findings::readLetterCode(stored);
  if (!code) throw ReportFillError(field, stored);
  return *code;
}

std::int32_t numberCode(const QString& stored, const QString& field) {
  // Only readability is checked here. A residence code of 7 passes and then gets nullopt from
  // residenceName, because the table ends at 3.
  const std::optional<std::int32_t> n = readNumberCode(stored);
  if (!n) throw ReportFillError(field, stored);
  return *n;
}

// --- Personal data ---------------------------------------------------------

std::optional<QString> provinceName(QChar code) {
  // The code is not always the initial of the name: 'B' is podlaskie while 'G' is pomorskie, so it
  // can't be worked out from the word.
  static const LetterEntry table[] = {
      {u'B', u"podlaskie"},
      {u'C', u"kujawsko-pomorskie"},
      {u'D', u"dolnośląskie"},
      {u'E', u"łódzkie"},
      {u'F', u"lubuskie"},
      {u'G', u"pomorskie"},
      {u'K', u"małopolskie"},
      {u'L', u"lubelskie"},
      {u'N', u"warmińsko-mazurskie"},
      {u'O', u"opolskie"},
      {u'P', u"wielkopolskie"},
      {u'R', u"podkarpackie"},
      {u'S', u"śląskie"},
      {u'T', u"świętokrzyskie"},
      {u'W', u"mazowieckie"},
      {u'Z', u"zachodniopomorskie"},
  };
  return lookUp(table, code);
}

std::optional<QString> residenceName(int code) {
  static const NumberEntry table[] = {
      {0, u"wieś"},
      {1, u"miasto poniżej 20 tys. m."},
      {2, u"miasto powyżej 20 tys. m."},
      {3, u"miasto powyżej 100 tys. m."},
  };
  return lookUp(table, code);
}

std::optional<QString> schoolKindName(QChar code) {
  static const LetterEntry table[] = {
      {u'G', u"gimnazjum"},         {u'I', u"inna"},      {u'L', u"Liceum"},          {u'N', u"nie uczęszcza"},
      {u'P', u"szkoła podstawowa"}, {u'T', u"technikum"}, {u'Z', u"szkoła zawodowa"},
  };
  return lookUp(table, code);
}

std::optional<QString> gradeName(int code) {
  // Code 1 means that no grade applies; the marks themselves run from 2 to 5, and 0 or 6 gives
  // nullopt.
  static const NumberEntry table[] = {
      {1, u"nie dotyczy"}, {2, u"mierne"}, {3, u"dostateczne"}, {4, u"dobre"}, {5, u"bardzo dobre"},
  };
  return lookUp(table, code);
}

std::optional<QString> repeatsName(QChar code) {
  static const LetterEntry table[] = {{u'N', u"nie"}, {u'P', u"nie dotyczy"}, {u'T', u"tak"}};
  return lookUp(table, code);
}

QString sexText(const QString& stored) {
  // The whole text must match, unlike letterCode, which looks at the first character: "k" gives
  // "K", but "KM" gives an empty text. Empty input does not throw here.
  const QString upper = upperCasedLetters(stored);
  if (upper == u"K" || upper == u"M") return upper;
  return {};
}

QString examinationNumber(std::int32_t nr, std::int32_t counter) {
  return QString::number(nr) + QLatin1Char('/') + QString::number(counter);
}

// --- Hearing -----------------------------------------------------------------

std::optional<QString> hearingAnswer(int question, QChar code) {
  static const LetterEntry first[] = {{u'A', u"Zawsze"}, {u'B', u"Prawie zawsze"}, {u'C', u"Sprawia mi to kłopoty"}};
  static const LetterEntry middle[] = {{u'A', u"Często"}, {u'B', u"Czasami"}, {u'C', u"Raczej nigdy"}};
  static const LetterEntry last[] = {{u'A', u"Tak"}, {u'B', u"Nie"}, {u'C', u"Nie pamiętam"}};
  // A question number outside 1 to 6 gives the same nullopt as an unknown code, so the caller
  // can't tell the two apart.
  if (question == 1) return lookUp(first, code);
  if (question >= 2 && question <= 5) return lookUp(middle, code);
  if (question == 6) return lookUp(last, code);
  return std::nullopt;
}

// The findings:: prefix is needed: this function has the same name and parameter, and would
// otherwise call itself.
std::optional<QString> hearingVerdict(int code) { return wordOf(findings::hearingVerdict(code)); }

std::optional<QString> calibrationText(int code) {
  static const NumberEntry table[] = {{0, u"nie ma kalibratora"}, {1, u"ma kalibrator"}};
  return lookUp(table, code);
}

QString wordTestScore(float value) {
  // The negated comparison also catches NaN, for which every ordering comparison is false;
  // isfinite then stops infinity. So 66.5 gives "67%", 0 gives "0%" and -1 gives " - ".
  if (!(value >= 0.0F) || !std::isfinite(value)) return QStringLiteral(" - ");
  // std::round rounds halves away from zero; 'f' with no decimals writes no separators.
  return QString::number(std::round(static_cast<double>(value)), 'f', 0) + QLatin1Char('%');
}

// --- Vision ------------------------------------------------------------------

std::optional<QString> visionAnswer(int question, QChar code) {
  static const LetterEntry first[] = {{u'A', u"Zawsze"}, {u'B', u"Prawie zawsze"}, {u'C', u"Sprawia mi to kłopoty"}};
  static const LetterEntry second[] = {
      {u'A', u"W pierwszych rzędach"}, {u'B', u"W środkowych rzędach"}, {u'C', u"W końcowych rzędach"}};
  static const LetterEntry middle[] = {{u'A', u"Często"}, {u'B', u"Czasami"}, {u'C', u"Raczej nigdy"}};
  // There is no row for 'C', so that answer to question 6 gives nullopt and the report shows the
  // stored text.
  static const LetterEntry last[] = {{u'A', u"Tak"}, {u'B', u"Nie"}};
  if (question == 1) return lookUp(first, code);
  if (question == 2) return lookUp(second, code);
  if (question >= 3 && question <= 5) return lookUp(middle, code);
  if (question == 6) return lookUp(last, code);
  return std::nullopt;
}

QString contrastVerdict(const QString& kontrast, Eye eye) {
  const std::optional<findings::Reading> verdict = findings::eyeVerdict(kontrast, eye);
  if (!verdict) throw ReportFillError(QStringLiteral("Kontrast"), kontrast);
  return verdict->text();
}

QString contrastLabel(const QString& kontrast, Eye eye) {
  const std::optional<findings::Reading> shown = findings::contrastReading(kontrast, eye);
  // The error carries the field and its full text but not the eye, as both eyes are read from the
  // same field.
  if (!shown) throw ReportFillError(QStringLiteral("Kontrast"), kontrast);
  return shown->text();
}

ColourTest colourTest(const QString& dalton) {
  const std::optional<findings::ColourReading> colour = findings::colourReading(dalton);
  if (!colour) throw ReportFillError(QStringLiteral("Dalton"), dalton);
  // The type is a UTF-16 string that fromUtf16 reads up to its terminating zero, while the result
  // is a reading that supplies its own text.
  return {QString::fromUtf16(colour->type), colour->result.text()};
}

std::optional<std::array<QString, 3>> stereoPlates(const QString& anaglif) {
  const std::optional<std::array<findings::Reading, 3>> plates = findings::stereoPlates(anaglif);
  // A missing answer is passed on as it is, since the elements below may only be read when the
  // optional holds a value.
  if (!plates) return std::nullopt;
  return std::array<QString, 3>{(*plates)[0].text(), (*plates)[1].text(), (*plates)[2].text()};
}

// --- Speech ------------------------------------------------------------------

std::optional<QString> speechAnswer(int question, QChar code) {
  static const LetterEntry often[] = {{u'0', u"Bardzo często"}, {u'1', u"Czasami"}, {u'2', u"Nigdy"}};
  static const LetterEntry yesNo[] = {{u'0', u"Tak"}, {u'1', u"Nie"}};
  static const LetterEntry bite[] = {{u'0', u"Tak"}, {u'1', u"Nie"}, {u'2', u"Nie wiem"}};
  // Questions 6, 8 and 10 must be tested before the range below, which also covers 6 and 8.
  // Otherwise code '2' for question 6 would give "Nigdy" instead of nullopt.
  if (question == 6 || question == 10) return lookUp(yesNo, code);
  if (question == 8) return lookUp(bite, code);
  if (question >= 1 && question <= 9) return lookUp(often, code);
  return std::nullopt;
}

// Takes the character as it stands, without letterCode, because the caller has already picked it
// out of the assessment text.
std::optional<QString> speechAssessment(QChar c) { return wordOf(findings::speechAssessment(c)); }

}  // namespace reports
