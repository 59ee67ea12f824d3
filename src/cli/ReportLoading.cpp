/*
 * Fills a person record and a result record from the database tables for one report. Each loader
 * first moves the current rows of the person table and its system's result table, then copies
 * columns from those rows by name. The rows stay where they were placed, so a later reader of the
 * same TDM sees the new position. The caller's records are written only once both rows are found;
 * an exception during the copying can leave them partly filled.
 */
#include "ReportLoading.h"

#include "db/TDM.h"

namespace reportloading {

namespace {

// Places the person table on `id` and the result table on its result `nr`.
Found locate(TDM& dm, TTable& results, const QString& id, std::int32_t nr) {
  // The person goes first because the result lookup gives only Nr and no person, so it depends on
  // the result table following the current person. An unknown person ends here with the result
  // table not searched.
  if (!dm.PersonTable.locate(QStringLiteral("Id"), id)) return Found::NoPerson;
  if (!results.locate(QStringLiteral("Nr"), nr)) return Found::NoResult;
  return Found::Yes;
}

// The person fields every report reads, and the one result counter of its system.
void readPerson(TTable& t, TPerson& p, const QString& counter) {
  p.Imie = t.fieldText(QStringLiteral("Imie"));
  p.Nazwisko = t.fieldText(QStringLiteral("Nazwisko"));
  p.PESEL = t.fieldText(QStringLiteral("PESEL"));
  p.Wojewodztwo = t.fieldText(QStringLiteral("Wojewodztwo"));
  p.Plec = t.fieldText(QStringLiteral("Plec"));
  p.Szkola = t.fieldText(QStringLiteral("Szkola"));
  p.SzkolaNr = t.fieldInt(QStringLiteral("SzkolaNr"));
  p.Kod = t.fieldText(QStringLiteral("Kod"));
  p.Zamieszkanie = t.fieldText(QStringLiteral("Zamieszkanie"));
  p.Ocena = t.fieldText(QStringLiteral("Ocena"));
  p.Powtarza = t.fieldText(QStringLiteral("Powtarza"));
  // The counter text is both the column to read and the choice of the field to fill. With "W" the
  // W column goes to p.W, while p.S and p.M keep what the caller had in them.
  const int value = t.fieldInt(counter);
  if (counter == QLatin1String("S")) p.S = value;
  if (counter == QLatin1String("W")) p.W = value;
  if (counter == QLatin1String("M")) p.M = value;
}

// N comes from the array's length, and position decides the column: index 0 reads Pyt1, index 5
// reads Pyt6. The pointers must therefore be listed in question order.
template <std::size_t N>
void readAnswers(TTable& t, QString* (&fields)[N]) {
  for (std::size_t i = 0; i < N; ++i) *fields[i] = t.fieldText(QStringLiteral("Pyt%1").arg(i + 1));
}

}  // namespace

// On NoPerson or NoResult both records are left as they came, so the caller must check the answer
// before using them.
Found loadHearing(TDM& dm, const QString& id, std::int32_t nr, TPerson& person, TAudimo& r) {
  const Found found = locate(dm, dm.AudimoTable, id, nr);
  if (found != Found::Yes) return found;
  readPerson(dm.PersonTable, person, QStringLiteral("S"));
  TTable& t = dm.AudimoTable;
  r.DataBad = t.fieldText(QStringLiteral("DataBad"));
  QString* answers[] = {&r.Pyt1, &r.Pyt2, &r.Pyt3, &r.Pyt4, &r.Pyt5, &r.Pyt6};
  readAnswers(t, answers);
  r.BID_X = t.fieldText(QStringLiteral("BID_X"));
  r.BID_Y = t.fieldText(QStringLiteral("BID_Y"));
  r.BID_Z = t.fieldText(QStringLiteral("BID_Z"));
  r.Kalib = t.fieldText(QStringLiteral("Kalib"));
  r.TonalL = t.fieldText(QStringLiteral("TonalL"));
  r.TonalR = t.fieldText(QStringLiteral("TonalR"));
  r.TestWord = static_cast<float>(t.fieldFloat(QStringLiteral("TestWord")));
  r.TestIlustr = static_cast<float>(t.fieldFloat(QStringLiteral("TestIlustr")));
  r.SID = t.fieldText(QStringLiteral("SID"));
  r.Nr = t.fieldInt(QStringLiteral("Nr"));
  return Found::Yes;
}

// Same steps as loadHearing, with the vision table and the person's W counter.
Found loadVision(TDM& dm, const QString& id, std::int32_t nr, TPerson& person, TVisimo& r) {
  const Found found = locate(dm, dm.VisimoTable, id, nr);
  if (found != Found::Yes) return found;
  readPerson(dm.PersonTable, person, QStringLiteral("W"));
  TTable& t = dm.VisimoTable;
  r.DataBad = t.fieldText(QStringLiteral("DataBad"));
  QString* answers[] = {&r.Pyt1, &r.Pyt2, &r.Pyt3, &r.Pyt4, &r.Pyt5, &r.Pyt6};
  readAnswers(t, answers);
  r.Kontrast = t.fieldText(QStringLiteral("Kontrast"));
  r.Dalton = t.fieldText(QStringLiteral("Dalton"));
  r.Anaglif = t.fieldText(QStringLiteral("Anaglif"));
  r.SID = t.fieldText(QStringLiteral("SID"));
  r.Nr = t.fieldInt(QStringLiteral("Nr"));
  return Found::Yes;
}

// Speech has ten questions, so the longer array makes readAnswers go on to Pyt10.
Found loadSpeech(TDM& dm, const QString& id, std::int32_t nr, TPerson& person, TFonimo& r) {
  const Found found = locate(dm, dm.FonimoTable, id, nr);
  if (found != Found::Yes) return found;
  readPerson(dm.PersonTable, person, QStringLiteral("M"));
  TTable& t = dm.FonimoTable;
  r.DataBad = t.fieldText(QStringLiteral("DataBad"));
  QString* answers[] = {&r.Pyt1, &r.Pyt2, &r.Pyt3, &r.Pyt4, &r.Pyt5, &r.Pyt6, &r.Pyt7, &r.Pyt8, &r.Pyt9, &r.Pyt10};
  readAnswers(t, answers);
  r.Wyniki = t.fieldText(QStringLiteral("Wyniki"));
  r.SID = t.fieldText(QStringLiteral("SID"));
  r.Nr = t.fieldInt(QStringLiteral("Nr"));
  return Found::Yes;
}

}  // namespace reportloading
