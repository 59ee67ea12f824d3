#include "results/AnswerFields.h"
#include "results/LineFault.h"
#include "results/LineReader.h"
#include "results/Parsers.h"

namespace {

using results::LineReader;

// Person block: any run of "_" separates two fields.
void readPerson(LineReader& r, TPerson& person, TAudimo& result) {
  r.wholeNumberAfterSeparators(result.PID);
  r.tokenAfterSeparators(result.SID);
  r.characterAfterSeparators(person.Wojewodztwo);
  r.tokenAfterSeparators(person.Imie);
  r.tokenAfterSeparators(person.Nazwisko);
  QStringView unused;
  for (int i = 0; i < 3; ++i) r.tokenAfterSeparators(unused);
  r.characterAfterSeparators(person.Plec);
  if (r.tokenAfterSeparators(person.PESEL) && person.PESEL.size() <= 6) person.PESEL += QLatin1String("00000");
  r.characterAfterSeparators(person.Szkola);
  r.characterAfterSeparators(person.Zamieszkanie);
  r.characterAfterSeparators(person.Ocena);
  r.characterAfterSeparators(person.Powtarza);
  for (QString* answer : survey::places(result)) r.characterAfterSeparators(*answer);
}

// One entry of the list; the key has been read.
void readEntry(LineReader& r, QStringView key, TAudimo& result) {
  if (results::sameText(key, u"TestTonalny")) {
    r.literal(u"L_");
    r.characterInPlace(result.TonalL, true);
    r.literal(u"_R_");
    r.characterInPlace(result.TonalR, true);
    r.sectionEnd();
  } else if (results::sameText(key, u"TestIlustr") || results::sameText(key, u"Test1word")) {
    r.decimalNumberInPlace(results::sameText(key, u"TestIlustr") ? result.TestIlustr : result.TestWord);
    r.literal(u";_");
  } else {
    // Any other key carries an empty value.
    r.sectionEnd();
  }
}

// The entries end at the first key beginning with "B", which opens the
// closing block.
void readEntries(LineReader& r, TAudimo& result) {
  r.skipSeparators(true);
  while (r.ok() && r.current() != u'B') {
    QStringView key;
    if (!r.tokenInPlace(key)) return;
    readEntry(r, key, result);
    r.skipSeparators();
  }
}

// Closing block, with exact single separators.
bool readClosing(LineReader& r, TPerson& person, TAudimo& result) {
  r.keyword(u"BID");
  r.characterInPlace(result.BID_X);
  r.characterInPlace(result.BID_Y);
  r.characterInPlace(result.BID_Z);
  r.sectionEnd();
  r.keyword(u"Kalib");
  r.characterInPlace(result.Kalib);
  r.sectionEnd();
  r.keyword(u"NrSzkoly");
  r.wholeNumberInPlace(person.SzkolaNr);
  r.keyword(u"Kod");
  // Whatever follows the "_" after the postal code is not read.
  return r.tokenInPlace(person.Kod);
}

bool parse(TPerson& person, TAudimo& result, const QString& line, const QLocale* locale) {
  if (line.isEmpty() || holdsNul(line)) return false;
  LineReader r(line, locale);
  readPerson(r, person, result);
  readEntries(r, result);
  return readClosing(r, person, result);
}

}  // namespace

bool ParseAudimoLine(TPerson& person, TAudimo& result, const QString& line) {
  return parse(person, result, line, nullptr);
}

bool ParseAudimoLine(TPerson& person, TAudimo& result, const QString& line, const QLocale& locale) {
  return parse(person, result, line, &locale);
}
