#pragma once

#include <optional>
#include <span>

#include "findings/Verdict.h"

// The hearing system's codes that tell a finding.
namespace findings {

struct HearingVerdictCode {
  int code;
  Reading reading;
};

// The verdicts of the tonal and word tests (BID_X, BID_Y, BID_Z), codes 0 to 3:
// 2 and 3 are findings. Any other code is shown as stored and is unreadable.
std::span<const HearingVerdictCode> hearingVerdicts();
std::optional<Reading> hearingVerdict(int code);

}  // namespace findings
