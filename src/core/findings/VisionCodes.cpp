/*
 * Decodes the three vision texts, each by its own rule: contrast by comparing digits with
 * minimums, colour by two digits, plates by the bits of a number. The decoders return entries of
 * the same word tables that the span functions hand out. An empty text means no test in
 * contrastReading, colourReading and stereoPlates, while eyeVerdict refuses it, so contrastReading
 * has to catch it first.
 */
#include "findings/VisionCodes.h"

#include "findings/CodeText.h"

namespace findings {

namespace {

constexpr Reading kContrast[] = {
    {u"  -   ", kNone},
    {u"prawidłowy", kNone},
    {u"nieprawidłowy", kFound},
};
// These names are bound by position, here and in the two tables below: moving a row without its
// index would change the verdict given.
constexpr const Reading& kNoContrast = kContrast[0];
constexpr const Reading& kEyeNormal = kContrast[1];
constexpr const Reading& kEyeAbnormal = kContrast[2];

constexpr Reading kColour[] = {
    {u"", kNone},
    {u"wzrok prawidłowy", kNone},
    {u"problemy z rozpoznawaniem barw", kFound},
    {u"poważniejsze problemy ze wzrokiem", kFound},
};
constexpr const Reading& kColourNotDone = kColour[0];
constexpr const Reading& kColourNormal = kColour[1];
constexpr const Reading& kColourProblems = kColour[2];
constexpr const Reading& kColourWorse = kColour[3];

constexpr Reading kPlates[] = {
    {u"dobrze", kNone},
    {u"źle", kFound},
    {u"  -  ", kNone},
};
constexpr const Reading& kPlateGood = kPlates[0];
constexpr const Reading& kPlatePoor = kPlates[1];
constexpr const Reading& kPlateNotRead = kPlates[2];

// A character of a test result read as a one-digit number; nullopt when
// the text is too short or the character is no digit.
std::optional<int> digitAt(const QString& stored, qsizetype index) {
  // Only the upper end is checked, so the index must not be negative; the callers pass 0 to 7.
  if (index >= stored.size()) return std::nullopt;
  const char16_t c = stored.at(index).unicode();
  if (c < u'0' || c > u'9') return std::nullopt;
  return c - u'0';
}

}  // namespace

std::span<const Reading> contrastReadings() { return kContrast; }

std::optional<Reading> eyeVerdict(const QString& kontrast, Eye eye) {
  static constexpr int kMinimums[4] = {5, 7, 4, 3};
  const qsizetype first = eye == Eye::Right ? 0 : 4;
  // The eye's four characters must all be there, even when an early score decides.
  if (kontrast.size() < first + 4) return std::nullopt;
  // A score equal to its minimum passes: "5743" is normal for the right eye and "5733" abnormal,
  // as 3 is below 4. "4xyz" is abnormal at its first score, while "5xyz" gives nullopt at the "x".
  for (int i = 0; i < 4; ++i) {
    const std::optional<int> score = digitAt(kontrast, first + i);
    if (!score) return std::nullopt;
    if (*score < kMinimums[i]) return kEyeAbnormal;
  }
  return kEyeNormal;
}

std::optional<Reading> contrastReading(const QString& kontrast, Eye eye) {
  if (kontrast.isEmpty()) return kNoContrast;
  return eyeVerdict(kontrast, eye);
}

std::span<const Reading> colourResults() { return kColour; }

std::optional<ColourReading> colourReading(const QString& dalton) {
  if (dalton.isEmpty()) return ColourReading{u"  -  ", kColourNotDone};
  // Index 1 is the second character; the first is never looked at, so "x10" reads like "110".
  const std::optional<int> t = digitAt(dalton, 1);
  if (dalton.size() < 3 || !t) return std::nullopt;
  const std::optional<int> d = digitAt(dalton, 2);
  if (!d) return std::nullopt;
  // The 9 has to be handled before the last line, where "190" would count as a problem because 9
  // is above 1. Here it is normal, and "191" is a problem.
  if (*t == 9) return ColourReading{u"test uproszczony", *d == 0 ? kColourNormal : kColourProblems};
  // Any error digit other than 0 decides the normal test alone: "121" is the worse verdict, "120"
  // a problem and "110" normal.
  if (*d != 0) return ColourReading{u"test normalny", kColourWorse};
  return ColourReading{u"test normalny", *t <= 1 ? kColourNormal : kColourProblems};
}

std::span<const Reading> plateReadings() { return kPlates; }

std::optional<std::array<Reading, 3>> stereoPlates(const QString& anaglif) {
  const std::optional<std::int32_t> n = readNumberCode(anaglif);
  if (!n) return std::array<Reading, 3>{kPlateNotRead, kPlateNotRead, kPlateNotRead};
  if (*n < 0 || *n > 7) return std::nullopt;
  std::array<Reading, 3> plates{kPlateNotRead, kPlateNotRead, kPlateNotRead};
  // Anaglif "5" is binary 101, so plates 1 and 3 are good and plate 2 is poor. "0" makes all three
  // poor, unlike an empty text, which leaves them not read.
  for (int i = 0; i < 3; ++i) plates[static_cast<std::size_t>(i)] = (*n & (1 << i)) != 0 ? kPlateGood : kPlatePoor;
  return plates;
}

}  // namespace findings
