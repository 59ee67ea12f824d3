/*
 * Looks a hearing test's number up in one constant table, so word and verdict come from the same
 * row; a number without a row gives nullopt, which judgeHearing reports as outside the tables.
 */
#include "findings/HearingCodes.h"

namespace findings {

namespace {

constexpr HearingVerdictCode kVerdicts[] = {
    {0, {u"test niewykonany", kNone}},
    {1, {u"test zaliczony", kNone}},
    {2, {u"może mieć problemy ze słuchem", kFound}},
    {3, {u"na pewno ma problemy ze słuchem", kFound}},
};

}  // namespace

std::span<const HearingVerdictCode> hearingVerdicts() { return kVerdicts; }

std::optional<Reading> hearingVerdict(int code) {
  for (const HearingVerdictCode& v : kVerdicts)
    if (v.code == code) return v.reading;
  return std::nullopt;
}

}  // namespace findings
