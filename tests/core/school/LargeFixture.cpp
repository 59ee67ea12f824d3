/*
 * Fills a database with generated children and results whose values follow from the child's
 * number, so that tests can work out what to expect. Every 21st child goes to school G nr 2 and
 * the others to P nr 1; selectedIds lists the latter, backwards. Separately, an extension
 * registered with SQLite at program start lowers the bound-value limit of the connections opened
 * and counts them, so that a test can check that the limit was in force.
 */
#include "LargeFixture.h"

#include <sqlite3.h>

#include <atomic>

#include "db/DbConnection.h"
#include "db/Schema.h"
#include "db/StoredFindings.h"

bool inOtherSchool(int i) { return i % 21 == 0; }

// Leading zeros fill six digits, so child 7 is L000007 and sorting the Ids as text gives the order
// of the numbers.
QString idOf(int i) { return QStringLiteral("L%1").arg(i, 6, 10, QLatin1Char('0')); }

namespace {

std::atomic<int> limitedSinceAsked{0};

// Run by the engine for every connection it opens in this program.
int limitBoundValues(sqlite3* db, const char**, const sqlite3_api_routines*) {
  // The limit belongs to the connection, and the library may be built with a higher one, so it is
  // set each time.
  sqlite3_limit(db, SQLITE_LIMIT_VARIABLE_NUMBER, 32766);
  ++limitedSinceAsked;
  return SQLITE_OK;
}

// Registered before any test opens a database.
const bool limitRegistered = sqlite3_auto_extension(reinterpret_cast<void (*)()>(&limitBoundValues)) == SQLITE_OK;

}  // namespace

// Reading also resets the count, so the next call tells just of connections opened in between.
int limitBoundValuesAsSQLiteDoes() { return limitRegistered ? limitedSinceAsked.exchange(0) : 0; }

QStringList selectedIds() {
  QStringList ids;
  for (int i = kChildren - 1; i >= 0; --i)
    if (!inOtherSchool(i)) ids << idOf(i);
  return ids;
}

void writeLargeDatabase(const QString& path) {
  DbConnection dm(path);
  DbConnection& db = dm;
  // One transaction holds all the rows, so SQLite need not sync to disk after each insert.
  db.begin();
  for (int i = 0; i < kChildren; ++i) {
    const QString imie = QStringLiteral("Imię%1").arg(i), nazwisko = QStringLiteral("Nazwisko%1").arg(i % 977);
    const QString pesel = QStringLiteral("9%1").arg(i, 10, 10, QLatin1Char('0'));
    const bool other = inOtherSchool(i);
    db.execute(
        QStringLiteral("INSERT INTO person (Id, Imie, Nazwisko, PESEL, Wojewodztwo, Plec, Szkola, SzkolaNr, Kod, "
                       "Zamieszkanie, Ocena, Powtarza, S, M, W, ImieFold, NazwiskoFold, PESELFold) "
                       "VALUES (?,?,?,?,?,?,?,?,?,'1','3','N',?,?,?,?,?,?)"),
        {idOf(i), imie, nazwisko, pesel, i % 3 == 0 ? QStringLiteral("K") : QStringLiteral("S"),
         i % 2 == 0 ? QStringLiteral("K") : QStringLiteral("M"), other ? QStringLiteral("G") : QStringLiteral("P"),
         other ? 2 : 1, QStringLiteral("00-001"), i % 97 == 0 ? 2 : 0, i % 83 == 0 ? 1 : 0, i % 89 == 0 ? 1 : 0,
         schema::fold(imie), schema::fold(nazwisko), schema::fold(pesel)});
    const QString march = QStringLiteral("2005-03-01"), april = QStringLiteral("2005-04-01");
    if (i % 97 == 0) {
      // Two hearing results: the later one's word test verdict 0 to 3, or 7 (unreadable).
      static const char* const verdicts[] = {"0", "1", "2", "3", "7"};
      // The second result's verdict moves on with the child: 97 gets verdicts[1], which is 1, 388
      // gets verdicts[4], which is 7, and 485 starts again at 0.
      for (int nr = 1; nr <= 2; ++nr)
        db.execute(QStringLiteral("INSERT INTO audimo (Id, Nr, PID, SID, TonalL, TonalR, TestWord, TestIlustr, BID_X, "
                                  "BID_Y, BID_Z, Kalib, Pyt1, Pyt2, Pyt3, Pyt4, Pyt5, Pyt6, DataBad) "
                                  "VALUES (?,?,1,'3','1','2',82.5,-1,?,'1','1','1','A','A','B','C','A','C',?)"),
                   {idOf(i), nr, nr == 1 ? QStringLiteral("1") : QLatin1String(verdicts[(i / 97) % 5]),
                    nr == 1 ? march : april});
    }
    // The day alternates: child 89 has its result in April, child 178 in March.
    if (i % 89 == 0)
      db.execute(QStringLiteral("INSERT INTO visimo (Id, Nr, PID, SID, Kontrast, Dalton, Anaglif, Pyt1, Pyt2, Pyt3, "
                                "Pyt4, Pyt5, Pyt6, DataBad) VALUES (?,1,2,'7','57435743','x90',?,'A','A','B','C','A',"
                                "'B',?)"),
                 {idOf(i), QString::number((i / 89) % 9), (i / 89) % 2 == 0 ? march : april});
    if (i % 83 == 0)
      db.execute(QStringLiteral("INSERT INTO fonimo (Id, Nr, PID, SID, Wyniki, Pyt1, Pyt2, Pyt3, Pyt4, Pyt5, Pyt6, "
                                "Pyt7, Pyt8, Pyt9, Pyt10, DataBad) "
                                "VALUES (?,1,3,'4',?,'0','1','2','0','1','1','0','2','1','1',?)"),
                 {idOf(i), (i / 83) % 3 == 0 ? QStringLiteral("11211") : QStringLiteral("11111"),
                  (i / 83) % 2 == 0 ? march : april});
  }
  // Runs after the last insert, since it works on the results already stored, and before the
  // commit, so that its work belongs to the same transaction.
  findings::judgeStoredResults(db);
  db.commit();
}
