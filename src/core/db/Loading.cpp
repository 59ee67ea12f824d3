#include "db/Loading.h"

#include "db/DbError.h"
#include "db/TDM.h"

namespace {

// Reads the person fields the reports use, and of the counters only `counter`.
void readPerson(TTable& t, TPerson& p, const char* counter, std::int32_t TPerson::*counterField) {
  t.edit();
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
  p.*counterField = t.fieldInt(QLatin1String(counter));
}

QString text(TTable& t, const char* field) { return t.fieldText(QLatin1String(field)); }

void readAudimo(TTable& t, TAudimo& r) {
  t.edit();
  r.DataBad = text(t, "DataBad");
  r.Pyt1 = text(t, "Pyt1");
  r.Pyt2 = text(t, "Pyt2");
  r.Pyt3 = text(t, "Pyt3");
  r.Pyt4 = text(t, "Pyt4");
  r.Pyt5 = text(t, "Pyt5");
  r.Pyt6 = text(t, "Pyt6");
  r.BID_X = text(t, "BID_X");
  r.BID_Y = text(t, "BID_Y");
  r.BID_Z = text(t, "BID_Z");
  r.Kalib = text(t, "Kalib");
  r.TonalL = text(t, "TonalL");
  r.TonalR = text(t, "TonalR");
  r.TestWord = static_cast<float>(t.fieldFloat(QStringLiteral("TestWord")));
  r.TestIlustr = static_cast<float>(t.fieldFloat(QStringLiteral("TestIlustr")));
  r.SID = text(t, "SID");
  r.Nr = t.fieldInt(QStringLiteral("Nr"));
}

void readVisimo(TTable& t, TVisimo& r) {
  t.edit();
  r.DataBad = text(t, "DataBad");
  r.Pyt1 = text(t, "Pyt1");
  r.Pyt2 = text(t, "Pyt2");
  r.Pyt3 = text(t, "Pyt3");
  r.Pyt4 = text(t, "Pyt4");
  r.Pyt5 = text(t, "Pyt5");
  r.Pyt6 = text(t, "Pyt6");
  r.Kontrast = text(t, "Kontrast");
  r.Dalton = text(t, "Dalton");
  r.Anaglif = text(t, "Anaglif");
  r.SID = text(t, "SID");
  r.Nr = t.fieldInt(QStringLiteral("Nr"));
}

void readFonimo(TTable& t, TFonimo& r) {
  t.edit();
  r.DataBad = text(t, "DataBad");
  r.Pyt1 = text(t, "Pyt1");
  r.Pyt2 = text(t, "Pyt2");
  r.Pyt3 = text(t, "Pyt3");
  r.Pyt4 = text(t, "Pyt4");
  r.Pyt5 = text(t, "Pyt5");
  r.Pyt6 = text(t, "Pyt6");
  r.Pyt7 = text(t, "Pyt7");
  r.Pyt8 = text(t, "Pyt8");
  r.Pyt9 = text(t, "Pyt9");
  r.Pyt10 = text(t, "Pyt10");
  r.Wyniki = text(t, "Wyniki");
  r.SID = text(t, "SID");
  r.Nr = t.fieldInt(QStringLiteral("Nr"));
}

// The person stage, then the result stage; a failing stage ends the load.
template <class Record, class ReadResult>
bool load(TDM& dm, TPerson* person, Record* result, const char* counter, std::int32_t TPerson::*counterField,
          TTable& table, ReadResult readResult, QString* reason) {
  const auto failed = [reason](const QString& why) {
    if (reason != nullptr) *reason = why;
    return false;
  };
  if (person == nullptr || result == nullptr) return failed(QStringLiteral("Brak rekordu do wypełnienia."));
  try {
    readPerson(dm.PersonTable, *person, counter, counterField);
  } catch (const DbError& e) {
    return failed(e.message());
  }
  try {
    readResult(table, *result);
  } catch (const DbError& e) {
    return failed(e.message());
  }
  return true;
}

}  // namespace

bool LoadAudimoResult(TDM& dm, TPerson* person, TAudimo* result, QString* reason) {
  return load(dm, person, result, "S", &TPerson::S, dm.AudimoTable, readAudimo, reason);
}

bool LoadVisimoResult(TDM& dm, TPerson* person, TVisimo* result, QString* reason) {
  return load(dm, person, result, "W", &TPerson::W, dm.VisimoTable, readVisimo, reason);
}

bool LoadFonimoResult(TDM& dm, TPerson* person, TFonimo* result, QString* reason) {
  return load(dm, person, result, "M", &TPerson::M, dm.FonimoTable, readFonimo, reason);
}
