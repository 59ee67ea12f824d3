/*
 * Parses one speech result line in two steps over a single reader: the person block first, then
 * the keyed entries, which start where that block ended.
 */
#include "results/AnswerFields.h"
#include "results/LineFault.h"
#include "results/LineReader.h"
#include "results/Parsers.h"
#include "results/PersonBlock.h"

bool ParseFonimoLine(TPerson& person, TFonimo& result, const QString& line) {
  if (line.isEmpty() || holdsNul(line)) return false;
  results::LineReader r(line);
  // Pointers into result, so the answers are written straight to its fields.
  const auto answers = survey::places(result);
  if (!results::readPersonBlock(r, person, {result.PID, result.SID, answers})) return false;
  // Ties each key to its target field; PA and G1 have two.
  const results::Entry entries[] = {
      {u"W", &result.Wyniki},
      {u"AR", &result.AR},
      {u"SF", &result.SF},
      {u"MO", &result.MO},
      {u"PA", &result.PA_X, &result.PA_Y},
      {u"G1", &result.G1_X, &result.G1_Y},
      {u"G2", &result.G2},
      {u"G3", &result.G3},
      {u"PM", &result.PM},
      {u"GR", &result.GR},
      {u"SL", &result.SL},
  };
  return results::readEntryList(r, entries);
}
