#pragma once

#include <QString>
#include <array>
#include <optional>
#include <span>

#include "findings/Verdict.h"

// The vision system's codes that tell a finding: the contrast text (one
// verdict per eye), the colour vision test and the stereoscopic plates.
namespace findings {

enum class Eye { Right, Left };

// The words of the contrast labels: none for an empty contrast text, then
// "prawidłowy" and the finding "nieprawidłowy".
std::span<const Reading> contrastReadings();
// Verdict of one eye from the contrast text: characters 1 to 4 are the
// right eye's scores, 5 to 8 the left eye's, compared in order with the
// minimums 5, 7, 4, 3; the first score below its minimum makes the eye
// "nieprawidłowy" and the rest are not read. Nullopt (unreadable) when the
// text is too short for the eye (the empty text too) or a score read is not a digit.
std::optional<Reading> eyeVerdict(const QString& kontrast, Eye eye);
// What an eye's label shows: for an empty contrast text the no-test word,
// otherwise eyeVerdict.
std::optional<Reading> contrastReading(const QString& kontrast, Eye eye);

// The colour vision verdicts: none for a test not done, "wzrok prawidłowy",
// then the findings "problemy z rozpoznawaniem barw" and "poważniejsze
// problemy ze wzrokiem".
std::span<const Reading> colourResults();
struct ColourReading {
  const char16_t* type;  // "test uproszczony", "test normalny", or "  -  " for no test
  Reading result;
};
// The colour vision test from Dalton: character 2 is the kind of test,
// character 3 the errors. An empty text is no test; nullopt (unreadable) for
// a text of one or two characters or a non-digit read.
std::optional<ColourReading> colourReading(const QString& dalton);

// The words of one stereoscopic plate: "dobrze", the finding "źle", and none
// for plates not read.
std::span<const Reading> plateReadings();
// The three plates from Anaglif: bit 1 plate 1, bit 2 plate 2, bit 4 plate 3,
// "dobrze" when set, "źle" otherwise. An empty or unreadable text gives no
// plates read; a number outside 0 to 7 nullopt (shown as stored, unreadable).
std::optional<std::array<Reading, 3>> stereoPlates(const QString& anaglif);

}  // namespace findings
