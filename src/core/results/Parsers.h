#pragma once

#include <QLocale>
#include <QString>

#include "results/Records.h"

// The parsers of the three result-line formats. Each takes the whole first
// line of a result file, format code included, fills the person record and
// its result record, and answers whether the line is well formed. They show
// nothing and throw nothing: every fault of the line is answered with false,
// and fields read before the fault keep their values. A line holding a NUL
// character is refused at once, touching nothing (results/LineFault.h). `Id`, `Nr`, `DataBad`
// and the counters are never written.

// Hearing ("KS"). Decimal scores follow the system's regional settings.
bool ParseAudimoLine(TPerson& person, TAudimo& result, const QString& line);
// The same with the decimal separator of `locale`.
bool ParseAudimoLine(TPerson& person, TAudimo& result, const QString& line, const QLocale& locale);
// Vision ("KW").
bool ParseVisimoLine(TPerson& person, TVisimo& result, const QString& line);
// Speech ("KM").
bool ParseFonimoLine(TPerson& person, TFonimo& result, const QString& line);

// The parser of a record's system, chosen by the record's type.
inline bool parseLine(TPerson& person, TAudimo& result, const QString& line) {
  return ParseAudimoLine(person, result, line);
}
inline bool parseLine(TPerson& person, TVisimo& result, const QString& line) {
  return ParseVisimoLine(person, result, line);
}
inline bool parseLine(TPerson& person, TFonimo& result, const QString& line) {
  return ParseFonimoLine(person, result, line);
}
