#pragma once

#include <QChar>
#include <QString>
#include <array>
#include <optional>
#include <span>

#include "findings/Verdict.h"

// The speech system's codes that tell a finding: the stored Wyniki text holds
// one assessment character per part of the test's form.
namespace findings {

// The parts of the speech test, in the order of the page's lines.
enum class SpeechPart { SF, MO, AR, SL, GR, G1, G2, G3, PM, PA };
inline constexpr int kSpeechPartCount = 10;

// The test form, told by the length of the stored Wyniki text; a text of
// another length is unreadable (its page shows no part).
enum class SpeechForm { Empty, FiveParts, EightParts, Unknown };
SpeechForm speechForm(const QString& wyniki);
// The part each character of Wyniki assesses, in order.
const std::array<SpeechPart, 5>& fivePartOrder();
const std::array<SpeechPart, 8>& eightPartOrder();
// Whether a part is on the given form (for Empty and Unknown: every part).
bool partInForm(SpeechPart part, SpeechForm form);

struct SpeechAssessmentCode {
  char16_t code;
  Reading reading;
};

// The assessment of one part: "0", "1", "2"; "2" is a finding. Any other
// character is shown as stored and is unreadable.
std::span<const SpeechAssessmentCode> speechAssessments();
std::optional<Reading> speechAssessment(QChar c);
// What a line shows for a part the stored text does not assess.
inline constexpr Reading kNoAssessment{u" - ", kNone};

}  // namespace findings
