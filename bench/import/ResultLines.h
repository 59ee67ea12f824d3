#pragma once

#include "ResultData.h"

// The first line of a result file of each screening system, as the screening
// programs write it (without the line end).
namespace benchgen {

QString hearingLine(const PersonData& person, const HearingData& result);
QString visionLine(const PersonData& person, const VisionData& result);
QString speechLine(const PersonData& person, const SpeechData& result);

}  // namespace benchgen
