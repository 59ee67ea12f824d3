/*
 * Parses one result line with a single reader, first the person block and then the named entries,
 * and answers false as soon as either is refused.
 */
#include "results/AnswerFields.h"
#include "results/LineFault.h"
#include "results/LineReader.h"
#include "results/Parsers.h"
#include "results/PersonBlock.h"

bool ParseVisimoLine(TPerson& person, TVisimo& result, const QString& line) {
  // Refused before the person or the result is touched.
  if (line.isEmpty() || holdsNul(line)) return false;
  results::LineReader r(line);
  const auto answers = survey::places(result);
  if (!results::readPersonBlock(r, person, {result.PID, result.SID, answers})) return false;
  const results::Entry entries[] = {
      {u"Kontrast", &result.Kontrast},
      {u"Dalton", &result.Dalton},
      {u"Anaglif", &result.Anaglif, nullptr, true},
  };
  return results::readEntryList(r, entries);
}
