#include "reports/Vocabulary.h"

#include <cmath>
#include <limits>

#include "reports/ReportFillError.h"

namespace reports {

namespace {

struct LetterEntry {
  char16_t code;
  const char16_t* text;
};

struct NumberEntry {
  int code;
  const char16_t* text;
};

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

// A character of a test result read as a one-digit number.
int digitAt(const QString& stored, qsizetype index, const QString& field) {
  if (index >= stored.size()) throw ReportFillError(field, stored);
  const char16_t c = stored.at(index).unicode();
  if (c < u'0' || c > u'9') throw ReportFillError(field, stored);
  return c - u'0';
}

}  // namespace

// --- Reading a code -------------------------------------------------------

QString upperCasedLetters(QStringView stored) {
  QString out = stored.toString();
  for (QChar& c : out)
    if (c.unicode() >= u'a' && c.unicode() <= u'z') c = QChar(c.unicode() - u'a' + u'A');
  return out;
}

QChar letterCode(const QString& stored, const QString& field) {
  if (stored.isEmpty()) throw ReportFillError(field, stored);
  return upperCasedLetters(QStringView(stored).first(1)).at(0);
}

std::optional<std::int32_t> readNumberCode(QStringView stored) {
  qsizetype i = 0;
  bool negative = false;
  if (i < stored.size() && (stored[i] == u'+' || stored[i] == u'-')) negative = stored[i++] == u'-';
  if (i == stored.size()) return std::nullopt;
  std::int64_t value = 0;
  for (; i < stored.size(); ++i) {
    const char16_t c = stored[i].unicode();
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + (c - u'0');
    if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

std::int32_t numberCode(const QString& stored, const QString& field) {
  const std::optional<std::int32_t> n = readNumberCode(stored);
  if (!n) throw ReportFillError(field, stored);
  return *n;
}

// --- Personal data ---------------------------------------------------------

std::optional<QString> provinceName(QChar code) {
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
  if (question == 1) return lookUp(first, code);
  if (question >= 2 && question <= 5) return lookUp(middle, code);
  if (question == 6) return lookUp(last, code);
  return std::nullopt;
}

std::optional<QString> hearingVerdict(int code) {
  static const NumberEntry table[] = {
      {0, u"test niewykonany"},
      {1, u"test zaliczony"},
      {2, u"może mieć problemy ze słuchem"},
      {3, u"na pewno ma problemy ze słuchem"},
  };
  return lookUp(table, code);
}

std::optional<QString> calibrationText(int code) {
  static const NumberEntry table[] = {{0, u"nie ma kalibratora"}, {1, u"ma kalibrator"}};
  return lookUp(table, code);
}

QString wordTestScore(float value) {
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
  static const LetterEntry last[] = {{u'A', u"Tak"}, {u'B', u"Nie"}};
  if (question == 1) return lookUp(first, code);
  if (question == 2) return lookUp(second, code);
  if (question >= 3 && question <= 5) return lookUp(middle, code);
  if (question == 6) return lookUp(last, code);
  return std::nullopt;
}

QString contrastVerdict(const QString& kontrast, Eye eye) {
  static constexpr int kMinimums[4] = {5, 7, 4, 3};
  const QString field = QStringLiteral("Kontrast");
  const qsizetype first = eye == Eye::Right ? 0 : 4;
  // The eye's four characters must all be there, even when an early score decides.
  if (kontrast.size() < first + 4) throw ReportFillError(field, kontrast);
  for (int i = 0; i < 4; ++i)
    if (digitAt(kontrast, first + i, field) < kMinimums[i]) return QStringLiteral("nieprawidłowy");
  return QStringLiteral("prawidłowy");
}

ColourTest colourTest(const QString& dalton) {
  if (dalton.isEmpty()) return {QStringLiteral("  -  "), QString()};
  const QString field = QStringLiteral("Dalton");
  if (dalton.size() < 3) throw ReportFillError(field, dalton);
  const int t = digitAt(dalton, 1, field);
  const int d = digitAt(dalton, 2, field);
  if (t == 9)
    return {QStringLiteral("test uproszczony"),
            d == 0 ? QStringLiteral("wzrok prawidłowy") : QStringLiteral("problemy z rozpoznawaniem barw")};
  if (d != 0) return {QStringLiteral("test normalny"), QStringLiteral("poważniejsze problemy ze wzrokiem")};
  return {QStringLiteral("test normalny"),
          t <= 1 ? QStringLiteral("wzrok prawidłowy") : QStringLiteral("problemy z rozpoznawaniem barw")};
}

std::optional<std::array<QString, 3>> stereoPlates(const QString& anaglif) {
  const QString none = QStringLiteral("  -  ");
  const std::optional<std::int32_t> n = readNumberCode(anaglif);
  if (!n) return std::array<QString, 3>{none, none, none};
  if (*n < 0 || *n > 7) return std::nullopt;
  std::array<QString, 3> plates;
  for (int i = 0; i < 3; ++i) plates[i] = (*n & (1 << i)) != 0 ? QStringLiteral("dobrze") : QStringLiteral("źle");
  return plates;
}

// --- Speech ------------------------------------------------------------------

std::optional<QString> speechAnswer(int question, QChar code) {
  static const LetterEntry often[] = {{u'0', u"Bardzo często"}, {u'1', u"Czasami"}, {u'2', u"Nigdy"}};
  static const LetterEntry yesNo[] = {{u'0', u"Tak"}, {u'1', u"Nie"}};
  static const LetterEntry bite[] = {{u'0', u"Tak"}, {u'1', u"Nie"}, {u'2', u"Nie wiem"}};
  if (question == 6 || question == 10) return lookUp(yesNo, code);
  if (question == 8) return lookUp(bite, code);
  if (question >= 1 && question <= 9) return lookUp(often, code);
  return std::nullopt;
}

std::optional<QString> speechAssessment(QChar c) {
  static const LetterEntry table[] = {{u'0', u"brak"}, {u'1', u"poprawna"}, {u'2', u"niepoprawna"}};
  return lookUp(table, c);
}

SpeechForm speechForm(const QString& wyniki) {
  switch (wyniki.size()) {
    case 0:
      return SpeechForm::Empty;
    case 5:
      return SpeechForm::FiveParts;
    case 8:
      return SpeechForm::EightParts;
    default:
      return SpeechForm::Unknown;
  }
}

const std::array<SpeechPart, 5>& fivePartOrder() {
  static constexpr std::array<SpeechPart, 5> order = {SpeechPart::SF, SpeechPart::MO, SpeechPart::AR, SpeechPart::SL,
                                                      SpeechPart::GR};
  return order;
}

const std::array<SpeechPart, 8>& eightPartOrder() {
  static constexpr std::array<SpeechPart, 8> order = {SpeechPart::SF, SpeechPart::MO, SpeechPart::AR, SpeechPart::G1,
                                                      SpeechPart::G2, SpeechPart::G3, SpeechPart::PM, SpeechPart::PA};
  return order;
}

bool partInForm(SpeechPart part, SpeechForm form) {
  switch (form) {
    case SpeechForm::FiveParts:
      for (SpeechPart p : fivePartOrder())
        if (p == part) return true;
      return false;
    case SpeechForm::EightParts:
      for (SpeechPart p : eightPartOrder())
        if (p == part) return true;
      return false;
    case SpeechForm::Empty:
    case SpeechForm::Unknown:
      break;
  }
  return true;
}

}  // namespace reports
