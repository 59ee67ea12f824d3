#include "results/LineFault.h"
#include "results/LineReader.h"
#include "results/Parsers.h"
#include "results/PersonBlock.h"

bool ParseVisimoLine(TPerson& person, TVisimo& result, const QString& line) {
  if (line.isEmpty() || holdsNul(line)) return false;
  results::LineReader r(line);
  QString* const answers[] = {&result.Pyt1, &result.Pyt2, &result.Pyt3, &result.Pyt4, &result.Pyt5, &result.Pyt6};
  if (!results::readPersonBlock(r, person, {result.PID, result.SID, answers})) return false;
  const results::Entry entries[] = {
      {u"Kontrast", &result.Kontrast},
      {u"Dalton", &result.Dalton},
      {u"Anaglif", &result.Anaglif, nullptr, true},
  };
  return results::readEntryList(r, entries);
}
