// orbanta-bench-db: writes a results database of N synthetic persons (Polish
// names, valid PESEL numbers) with about three results each, spread over the
// three systems, through the program's own table definitions.

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QTextStream>
#include <algorithm>
#include <exception>
#include <vector>

#include "PolishNames.h"
#include "db/DbConnection.h"
#include "db/Schema.h"

namespace {

// The population is drawn in memory first and then written in one pass. main() lets DbConnection
// create the tables, has makePersons() draw the persons and hands them to writeDatabase(), which
// inserts them over its own SQLite connection. One seeded generator runs through both steps, so
// the order of the draws decides the data. The counts tie the steps together: drawn with the
// person, they go into the person row and set how many result rows follow. A failed open, prepare
// or insert is thrown by Db and ends the program with code 1.
struct Person {
  QString id, imie, nazwisko, pesel;
  int counts[3] = {0, 0, 0};  // hearing, vision, speech
};

class Db {
 public:
  explicit Db(const QString& path) {
    if (sqlite3_open(path.toUtf8().constData(), &db_) != SQLITE_OK) fail("open");
  }
  ~Db() { sqlite3_close(db_); }
  void exec(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(sql);
  }
  sqlite3_stmt* prepare(const QString& sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &s, nullptr) != SQLITE_OK) fail("prepare");
    return s;
  }
  // Takes statements that give no rows, since a returned row would count as a failure. The reset
  // readies the statement for its next run but keeps the bound values, so callers bind each
  // placeholder anew.
  void step(sqlite3_stmt* s) {
    if (sqlite3_step(s) != SQLITE_DONE) fail("insert");
    sqlite3_reset(s);
  }
  // Must directly follow the failing call: sqlite3_errmsg() describes the connection's most recent
  // one.
  [[noreturn]] void fail(const char* what) { throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db_)); }

 private:
  sqlite3* db_ = nullptr;
};

// The length is in bytes, as a Polish letter takes two in UTF-8. SQLITE_TRANSIENT makes SQLite
// copy the text, because utf8 is gone when this returns.
void bindText(sqlite3_stmt* s, int i, const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  sqlite3_bind_text(s, i, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

QString makePesel(QRandomGenerator& rnd, bool male, QSet<QString>& used) {
  static const int weights[10] = {1, 3, 7, 9, 1, 3, 7, 9, 1, 3};
  for (;;) {
    // Offsets 0 to 3649 end at 1999-12-29, so the month needs none of the century offset that
    // PESEL adds for births from 2000 on.
    const QDate birth = QDate(1990, 1, 1).addDays(rnd.bounded(365 * 10));
    QString pesel =
        birth.toString(QStringLiteral("yyMMdd")) + QStringLiteral("%1").arg(rnd.bounded(1000), 3, 10, QLatin1Char('0'));
    // The tenth digit carries the sex: odd for male, even for female.
    pesel += QString::number(rnd.bounded(5) * 2 + (male ? 1 : 0));
    int sum = 0;
    for (int i = 0; i < 10; ++i) sum += pesel.at(i).digitValue() * weights[i];
    // For 9001010001 the weighted sum is 9 + 9 + 3 + 3 = 24, so the check digit is 6. The outer %
    // 10 turns 10 into 0 when the sum is a multiple of ten.
    pesel += QString::number((10 - sum % 10) % 10);
    if (!used.contains(pesel)) {
      used.insert(pesel);
      return pesel;
    }
  }
}

// The persons, sorted by identifier as the program's key keeps them.
std::vector<Person> makePersons(QRandomGenerator& rnd, int count) {
  QSet<QString> used;
  used.reserve(count);
  std::vector<Person> persons(static_cast<size_t>(count));
  for (Person& p : persons) {
    const bool male = rnd.bounded(2) == 1;
    p.imie = male ? benchgen::boysNames().at(rnd.bounded(benchgen::boysNames().size()))
                  : benchgen::girlsNames().at(rnd.bounded(benchgen::girlsNames().size()));
    const qsizetype common = benchgen::commonSurnames().size();
    const qsizetype adjective = benchgen::adjectiveSurnames().size();
    // One draw over both lists laid end to end: with 40 common surnames, a pick of 40 would be the
    // first adjective one.
    const qsizetype pick = rnd.bounded(common + adjective);
    if (pick < common) {
      p.nazwisko = benchgen::commonSurnames().at(pick);
    } else {
      const QString m = benchgen::adjectiveSurnames().at(pick - common);
      p.nazwisko = male ? m : benchgen::feminineSurname(m);
    }
    p.pesel = makePesel(rnd, male, used);
    // Unique because the PESEL in it is.
    p.id = p.imie.left(1) + p.nazwisko.left(1) + p.pesel;
    for (int& c : p.counts) c = rnd.bounded(3);  // 0, 1 or 2: one of each system on average
  }
  std::sort(persons.begin(), persons.end(), [](const Person& a, const Person& b) { return a.id < b.id; });
  return persons;
}

// Writes the persons and their results; the number of results.
int writeDatabase(const QString& path, const std::vector<Person>& persons, QRandomGenerator& rnd) {
  Db db(path);
  // Without journal and syncing the load is faster, but an interrupted run can leave an unusable
  // file. The negative cache size is in KiB.
  db.exec("PRAGMA journal_mode = OFF");
  db.exec("PRAGMA synchronous = OFF");
  db.exec("PRAGMA cache_size = -400000");
  // One transaction spares a commit for each row.
  db.exec("BEGIN");
  sqlite3_stmt* person = db.prepare(QStringLiteral(
      "INSERT INTO person (Id, Imie, Nazwisko, PESEL, Wojewodztwo, Plec, Szkola, SzkolaNr, Kod, Zamieszkanie, "
      "Ocena, Powtarza, S, W, M, ImieFold, NazwiskoFold, PESELFold) "
      "VALUES (?, ?, ?, ?, 'M', '', 'P', 12, '30-001', '1', '3', 'N', ?, ?, ?, ?, ?, ?)"));
  const char* tables[3] = {"audimo", "visimo", "fonimo"};
  sqlite3_stmt* result[3];
  for (int t = 0; t < 3; ++t)
    result[t] = db.prepare(QStringLiteral("INSERT INTO %1 (Id, Nr, PID, SID, Pyt1, DataBad) "
                                          "VALUES (?, ?, ?, 'ST01', 'T', ?)")
                               .arg(QLatin1String(tables[t])));
  // Runs on across the three tables, so no PID repeats and the last one is also the number of
  // results.
  int pid = 0;
  for (const Person& p : persons) {
    bindText(person, 1, p.id);
    bindText(person, 2, p.imie);
    bindText(person, 3, p.nazwisko);
    bindText(person, 4, p.pesel);
    // Placeholders are numbered without the literals between them, so S is the fifth although it
    // is the thirteenth column.
    sqlite3_bind_int(person, 5, p.counts[0]);
    sqlite3_bind_int(person, 6, p.counts[1]);
    sqlite3_bind_int(person, 7, p.counts[2]);
    // The hand-written searches fold their texts with the same function; folded differently here,
    // names could be missed.
    bindText(person, 8, schema::fold(p.imie));
    bindText(person, 9, schema::fold(p.nazwisko));
    bindText(person, 10, schema::fold(p.pesel));
    db.step(person);
    for (int t = 0; t < 3; ++t) {
      // A count of 2 gives Nr 1 and 2; a count of 0 writes no row.
      for (int nr = 1; nr <= p.counts[t]; ++nr) {
        bindText(result[t], 1, p.id);
        sqlite3_bind_int(result[t], 2, nr);
        sqlite3_bind_int(result[t], 3, ++pid);
        bindText(result[t], 4, QDate(2005, 3, 1).addDays(rnd.bounded(90)).toString(Qt::ISODate));
        db.step(result[t]);
      }
    }
  }
  // sqlite3_close() refuses to close a connection that still has statements, so they end before db
  // does.
  sqlite3_finalize(person);
  for (sqlite3_stmt* s : result) sqlite3_finalize(s);
  db.exec("COMMIT");
  return pid;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTextStream err(stderr);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() != 3) {
    err << "usage: orbanta-bench-db PERSONS OUT.sqlite | orbanta-bench-db --schema DATABASE\n";
    return 2;
  }
  if (args[1] == QLatin1String("--schema")) {
    // Only the program's tables, indexes and triggers: a server database to
    // copy a generated file into (copy-to-server.sh).
    try {
      DbConnection schemaOnly(args[2]);
    } catch (const std::exception& e) {
      err << "orbanta-bench-db: " << e.what() << '\n';
      return 1;
    }
    return 0;
  }
  bool ok = false;
  const int count = args[1].toInt(&ok);
  const QString path = args[2];
  // An existing file is refused, so the rows go into fresh tables.
  if (!ok || count < 1 || QFile::exists(path)) {
    err << "orbanta-bench-db: PERSONS must be a positive number and OUT.sqlite must not exist\n";
    return 2;
  }
  // The inner braces end the program's connection before writeDatabase() opens the file; its
  // inserts can only be prepared once the tables exist.
  try {
    { DbConnection schemaOnly(path); }  // the program's own tables and indexes

    // The fixed seed gives the same persons and results again for the same count.
    QRandomGenerator rnd(2005);
    const std::vector<Person> persons = makePersons(rnd, count);
    const int pid = writeDatabase(path, persons, rnd);
    QTextStream(stdout) << count << " persons, " << pid << " results written to " << path << '\n';
  } catch (const std::exception& e) {
    err << "orbanta-bench-db: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
