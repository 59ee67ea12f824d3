#pragma once

#include <QString>

#include "findings/Verdict.h"
#include "results/Records.h"

// Whether a stored result sends the child to a specialist, judged from its
// stored codes with the tables the report pages show them by:
//   hearing: any of the three test verdicts with code 2 or 3;
//   vision:  either eye "nieprawidłowy", a colour vision verdict of a problem,
//            any plate "źle";
//   speech:  any part of the test's form assessed "2".
// A result is unreadable where its page cannot be filled (a letter code
// empty, a number code not a number, a contrast or colour text too short or
// with a non-digit where a digit is read, in the personal data, the survey
// or the tests) or where a test code is outside the tables (a verdict other
// than 0 to 3, a plate number other than 0 to 7, a speech result neither of
// five nor of eight parts or with a part other than 0, 1, 2): the page then
// shows the code as stored, which tells nothing either way.
namespace findings {

struct Judgement {
  Code code = kNone;
  // kUnreadable: the field and stored value that made it so, the first in
  // the order the page reads them; outsideTables when the value was read
  // but is in no table (the page is filled and shows it as stored).
  const char* field = nullptr;
  QString value;
  bool outsideTables = false;
};

Judgement judgeHearing(const TPerson& person, const TAudimo& result);
Judgement judgeVision(const TPerson& person, const TVisimo& result);
Judgement judgeSpeech(const TPerson& person, const TFonimo& result);

inline Code judge(const TPerson& person, const TAudimo& result) { return judgeHearing(person, result).code; }
inline Code judge(const TPerson& person, const TVisimo& result) { return judgeVision(person, result).code; }
inline Code judge(const TPerson& person, const TFonimo& result) { return judgeSpeech(person, result).code; }

}  // namespace findings
