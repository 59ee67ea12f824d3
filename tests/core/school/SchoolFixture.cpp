/*
 * Fills the test database with plain INSERT statements, one helper for each table, and then lets
 * findings::judgeStoredResults work out the findings. That call has to come last, as it judges
 * rows already stored. The path may also be the alias of a server database, so the SQL must suit
 * both SQLite and PostgreSQL. Each public function opens a connection of its own, which closes
 * when it returns.
 */
#include "SchoolFixture.h"

#include "db/DbConnection.h"
#include "db/Schema.h"
#include "db/StoredFindings.h"

namespace {

// The counts are passed as hearing, vision, speech, but the columns stand as S, M, W, so m is
// bound before w. They are given by hand and have to match the rows inserted later: AA01 has 2, 1,
// 1 for two hearing results, one vision and one speech.
void person(DbConnection& db, const char* id, const char16_t* imie, const char16_t* nazwisko, const char* pesel,
            const char* woj, const char* plec, const char* szkola, int nr, const char* kod, int s, int w, int m) {
  // Names come as UTF-16 so that they can hold any Polish letter; the arguments read as
  // QLatin1String cannot. The Fold columns are filled from the same values, so they agree with the
  // names.
  const QString i = QString::fromUtf16(imie), n = QString::fromUtf16(nazwisko), p = QLatin1String(pesel);
  db.execute(QStringLiteral("INSERT INTO person (Id, Imie, Nazwisko, PESEL, Wojewodztwo, Plec, Szkola, SzkolaNr, Kod, "
                            "Zamieszkanie, Ocena, Powtarza, S, M, W, ImieFold, NazwiskoFold, PESELFold) "
                            "VALUES (?,?,?,?,?,?,?,?,?,'1','3','N',?,?,?,?,?,?)"),
             {QLatin1String(id), i, n, p, QLatin1String(woj), QLatin1String(plec), QLatin1String(szkola), nr,
              QLatin1String(kod), s, m, w, schema::fold(i), schema::fold(n), schema::fold(p)});
}

// The codes x, y and z are the verdicts of the word, the illustrated and the tonal test, in that
// order: "1", "1", "3" is a finding in the tonal test. An empty kalib makes the result unreadable.
void hearing(DbConnection& db, const char* id, int nr, const char* x, const char* y, const char* z, const char* kalib,
             const char* date) {
  db.execute(QStringLiteral("INSERT INTO audimo (Id, Nr, PID, SID, TonalL, TonalR, TestWord, TestIlustr, BID_X, BID_Y, "
                            "BID_Z, Kalib, Pyt1, Pyt2, Pyt3, Pyt4, Pyt5, Pyt6, DataBad) "
                            "VALUES (?,?,1,'3','1','2',82.5,-1,?,?,?,?,'A','A','B','C','A','C',?)"),
             {QLatin1String(id), nr, QLatin1String(x), QLatin1String(y), QLatin1String(z), QLatin1String(kalib),
              QLatin1String(date)});
}

void vision(DbConnection& db, const char* id, int nr, const char* kontrast, const char* dalton, const char* anaglif,
            const char* date) {
  db.execute(QStringLiteral("INSERT INTO visimo (Id, Nr, PID, SID, Kontrast, Dalton, Anaglif, Pyt1, Pyt2, Pyt3, Pyt4, "
                            "Pyt5, Pyt6, DataBad) VALUES (?,?,2,'7',?,?,?,'A','A','B','C','A','B',?)"),
             {QLatin1String(id), nr, QLatin1String(kontrast), QLatin1String(dalton), QLatin1String(anaglif),
              QLatin1String(date)});
}

// Columns of fonimo not named here, such as AR and SF, keep their defaults; the verdict on
// articulation comes from wyniki, where the 2 in "11211" is the finding.
void speech(DbConnection& db, const char* id, int nr, const char* wyniki, const char* date) {
  db.execute(
      QStringLiteral("INSERT INTO fonimo (Id, Nr, PID, SID, Wyniki, Pyt1, Pyt2, Pyt3, Pyt4, Pyt5, Pyt6, Pyt7, "
                     "Pyt8, Pyt9, Pyt10, DataBad) VALUES (?,?,3,'4',?,'0','1','2','0','1','1','0','2','1','1',?)"),
      {QLatin1String(id), nr, QLatin1String(wyniki), QLatin1String(date)});
}

}  // namespace

void writeSchoolFixture(const QString& databasePath) {
  DbConnection dm(databasePath);
  DbConnection& db = dm;
  person(db, "AA01", u"Anna", u"Nowak", "95010112345", "K", "K", "P", 12, "30-001", 2, 1, 1);
  // Province and school kind are in lower case here on purpose: reports must count this child
  // together with the "K" and "P" of AA01.
  person(db, "BB02", u"Bartek", u"Kowalski", "95020212345", "k", "M", "p", 12, "30-001", 1, 1, 0);
  person(db, "CC03", u"Celina", u"O'Hara", "96030312345", "S", "K", "G", 3, "40-100", 1, 0, 1);
  person(db, "DD04", u"Dawid", u"100%", "96040412345", "S", "M", "G", 3, "40-100", 0, 0, 0);
  person(db, "EE05", u"Ewa", u"=SUM(A1)", "97050512345", "K", "K", "P", 12, "30-002", 0, 1, 0);

  hearing(db, "AA01", 1, "1", "1", "1", "1", "2005-03-01");
  // Later than result 1 and with a finding, so AA01 has a hearing problem, unless the days chosen
  // end before 10 March.
  hearing(db, "AA01", 2, "1", "1", "3", "1", "2005-03-10");
  hearing(db, "BB02", 1, "1", "2", "1", "1", "2005-03-02");
  hearing(db, "CC03", 1, "1", "1", "1", "", "2005-04-01");
  vision(db, "AA01", 1, "57435743", "x90", "7", "2005-03-01");
  vision(db, "BB02", 1, "47435743", "x02", "5", "2005-03-02");
  vision(db, "EE05", 1, "", "", "", "2005-05-01");
  speech(db, "AA01", 1, "11211", "2005-03-01");
  speech(db, "CC03", 1, "11111111", "2005-04-01");
  // Written past the store, so judged as results changed outside the program are.
  findings::judgeStoredResults(db);
}

// The database must already have been written by writeSchoolFixture, which leaves its tables and
// five children in place. The results are judged again at the end because these rows were not
// there the first time.
void addChildOfUnknownCodes(const QString& databasePath) {
  DbConnection dm(databasePath);
  DbConnection& db = dm;
  person(db, "FF06", u"Filip", u"Zet", "98060612345", "O", "M", "P", 7, "45-001", 1, 1, 1);
  hearing(db, "FF06", 1, "7", "1", "1", "1", "2005-03-03");
  vision(db, "FF06", 1, "57435743", "x90", "8", "2005-03-03");
  speech(db, "FF06", 1, "11911", "2005-03-03");
  findings::judgeStoredResults(db);
}
