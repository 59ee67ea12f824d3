#pragma once

#include <QString>
#include <cstdint>

#include "results/Records.h"

class TDM;

// Reads one person and one of its results into records, field by field as
// the database window's show actions read the selected rows. Throws DbError
// when a field cannot be read.
namespace reportloading {

enum class Found { Yes, NoPerson, NoResult };

Found loadHearing(TDM& dm, const QString& id, std::int32_t nr, TPerson& person, TAudimo& result);
Found loadVision(TDM& dm, const QString& id, std::int32_t nr, TPerson& person, TVisimo& result);
Found loadSpeech(TDM& dm, const QString& id, std::int32_t nr, TPerson& person, TFonimo& result);

}  // namespace reportloading
