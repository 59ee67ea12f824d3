#pragma once

#include <QString>

#include "results/Records.h"

class TDM;

// Read the current person row and the current row of one system's result
// table back into records for a report. Each puts the person row into
// editing and reads its fields, then does the same with the result row; the
// rows stay in editing unchanged until the tables move. Only the fields a
// report uses are read: the person's Id, the counters of the other systems
// and the result's PID (and the speech test parts) keep what the records
// hold. False, at once, when a record is missing; false when a row cannot
// be put into editing or a field is missing or of the wrong kind, with the
// records filled up to that field; `reason`, when given, then says why.
bool LoadAudimoResult(TDM& dm, TPerson* person, TAudimo* result, QString* reason = nullptr);
bool LoadVisimoResult(TDM& dm, TPerson* person, TVisimo* result, QString* reason = nullptr);
bool LoadFonimoResult(TDM& dm, TPerson* person, TFonimo* result, QString* reason = nullptr);

// The same, chosen by the record's type.
inline bool loadResult(TDM& dm, TPerson* person, TAudimo* result, QString* reason = nullptr) {
  return LoadAudimoResult(dm, person, result, reason);
}
inline bool loadResult(TDM& dm, TPerson* person, TVisimo* result, QString* reason = nullptr) {
  return LoadVisimoResult(dm, person, result, reason);
}
inline bool loadResult(TDM& dm, TPerson* person, TFonimo* result, QString* reason = nullptr) {
  return LoadFonimoResult(dm, person, result, reason);
}
