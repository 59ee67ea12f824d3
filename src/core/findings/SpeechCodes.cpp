/*
 * Tells the form of a speech test from the length of its stored text, names the part each position
 * stands for and looks up the word and verdict of a single character. The form depends on the
 * length alone: "abcde" counts as five parts, and its characters are refused only by
 * speechAssessment. The two order arrays are the one source for which parts a form has, as
 * partInForm searches them too.
 */
#include "findings/SpeechCodes.h"

namespace findings {

namespace {

constexpr SpeechAssessmentCode kAssessments[] = {
    {u'0', {u"brak", kNone}},
    {u'1', {u"poprawna", kNone}},
    {u'2', {u"niepoprawna", kFound}},
};

template <std::size_t N>
bool holds(const std::array<SpeechPart, N>& order, SpeechPart part) {
  for (SpeechPart p : order)
    if (p == part) return true;
  return false;
}

}  // namespace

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
  // Static, so the reference returned stays valid after the call.
  static constexpr std::array<SpeechPart, 5> order = {SpeechPart::SF, SpeechPart::MO, SpeechPart::AR, SpeechPart::SL,
                                                      SpeechPart::GR};
  return order;
}

const std::array<SpeechPart, 8>& eightPartOrder() {
  // The first three parts match the five-part form, then the two differ: the fourth character is
  // G1 here and SL there.
  static constexpr std::array<SpeechPart, 8> order = {SpeechPart::SF, SpeechPart::MO, SpeechPart::AR, SpeechPart::G1,
                                                      SpeechPart::G2, SpeechPart::G3, SpeechPart::PM, SpeechPart::PA};
  return order;
}

// SL is on the five-part form only and G1 on the eight-part form only, while SF is on both.
bool partInForm(SpeechPart part, SpeechForm form) {
  switch (form) {
    case SpeechForm::FiveParts:
      return holds(fivePartOrder(), part);
    case SpeechForm::EightParts:
      return holds(eightPartOrder(), part);
    case SpeechForm::Empty:
    case SpeechForm::Unknown:
      break;
  }
  return true;
}

std::span<const SpeechAssessmentCode> speechAssessments() { return kAssessments; }

std::optional<Reading> speechAssessment(QChar c) {
  for (const SpeechAssessmentCode& a : kAssessments)
    if (a.code == c.unicode()) return a.reading;
  return std::nullopt;
}

}  // namespace findings
