/*
 * Builds databases in the state of an earlier schema version and fills them with fixed data.
 * create runs the schema steps up to the wanted version; fill then stores three persons and nine
 * results, with whatever that version kept beside them. fill expects the tables to exist already
 * and should get the same version, because it decides by that number which columns and tables to
 * write. Each of the two opens its own RawDb and does its work in one transaction. Columns and
 * values are matched by position alone, so a list of names and its rows must change together.
 */
#include "OldDatabases.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QVariant>

#include "RawDb.h"
#include "db/Dialect.h"
#include "db/SchemaSteps.h"
#include "db/StoredFindings.h"
#include "db/StoredRecords.h"

namespace olddb {
namespace {

QString text(const char* utf8) { return QString::fromUtf8(utf8); }
// Splits at a comma followed by one space. A list broken over several literals needs that space at
// the end of each piece, or two names would run together into one.
QStringList names(const char* list) { return QString::fromLatin1(list).split(QStringLiteral(", ")); }

// The first version's person columns, with the hidden search copies.
const char kPersonColumns[] =
    "Id, Imie, Nazwisko, PESEL, Wojewodztwo, Plec, Szkola, SzkolaNr, Kod, Zamieszkanie, Ocena, Powtarza, S, M, W, "
    "ImieFold, NazwiskoFold, PESELFold";

// Each row has 18 values in the order of kPersonColumns. The counters stand there as S, M, W, so
// 1, 0, 1 means S 1, M 0 and W 1.
QList<QVariantList> persons() {
  return {
      {text("ŁŻ05210112345"), text("Łucja"), text("Żółtowska"), text("05210112345"), text("W"), text("K"), text("P"),
       12, text("00-950"), text("2"), text("4"), text("N"), 1, 0, 1, text("łucja"), text("żółtowska"),
       text("05210112345")},
      {text("JK04300154321"), text("Jan"), text("Kowalski"), text("04300154321"), text("W"), text(""), text("P"), 12,
       text("00-950"), text("2"), text("4"), text("N"), 1, 1, 0, text("jan"), text("kowalski"), text("04300154321")},
      // No province, school number or code: the counts per group take them as empty and 0.
      {text(kUnknownCodes), text("Ścibor"), text("Ćwik"), text("98060612345"), QVariant(), text("M"),
       text("Szkoła nr 3 w Łodzi"), QVariant(), QVariant(), text("1"), text("3"), text("N"), 0, 0, 1, text("ścibor"),
       text("ćwik"), text("98060612345")},
  };
}

// The code below takes values[0] as the Id and values[1] as the Nr, so these two columns must stay
// first in each table's list.
struct Result {
  const char* table;
  QVariantList values;  // in the order of columnsOf(table)
  int foundThen;        // the finding versions 3 and 4 stored
  bool deleted;         // stored and deleted again
};

QStringList columnsOf(const QString& table) {
  if (table == QLatin1String("audimo"))
    return names(
        "Id, Nr, PID, SID, TonalL, TonalR, TestWord, TestIlustr, BID_X, BID_Y, BID_Z, Kalib, Pyt1, Pyt2, Pyt3, Pyt4, "
        "Pyt5, Pyt6, DataBad");
  if (table == QLatin1String("visimo"))
    return names("Id, Nr, PID, SID, Kontrast, Dalton, Anaglif, Pyt1, Pyt2, Pyt3, Pyt4, Pyt5, Pyt6, DataBad");
  // Reached for a name that is neither audimo nor visimo, so a misspelt table would get the speech
  // columns; judgedToday falls through in the same way.
  return names(
      "Id, Nr, PID, SID, Wyniki, AR, SF, MO, PA_X, PA_Y, G1_X, G1_Y, G2, G3, PM, GR, SL, Pyt1, Pyt2, Pyt3, Pyt4, "
      "Pyt5, Pyt6, Pyt7, Pyt8, Pyt9, Pyt10, DataBad");
}

// `verdicts`: the codes of BID_X, BID_Y and BID_Z; `answers`: the six questions' answers.
QVariantList hearing(const char* id, int nr, int pid, const char* verdicts, const char* answers, const char* date) {
  QVariantList v{text(id), nr, pid, text("3"), text("1"), text("2"), 100.0, -1.0};
  // One character goes to one column: "013" gives BID_X 0, BID_Y 1 and BID_Z 3. There must be
  // exactly three verdicts and six answers, because another length would shift the values after
  // them away from their columns.
  for (const QChar c : text(verdicts)) v << QString(c);
  v << text("1");
  for (const QChar c : text(answers)) v << QString(c);
  return v << text(date);
}

QVariantList vision(const char* id, int nr, int pid, const char* anaglif) {
  // The 14 values follow the visimo columns; apart from the keys only Anaglif varies between
  // results.
  return {text(id),  nr,        pid,       text("3"), text(""),  text("090"), text(anaglif),
          text("A"), text("B"), text("C"), text("A"), text("B"), text("A"),   text("2005-03-08")};
}

QVariantList speech(const char* id, int nr, int pid, const char* wyniki) {
  QVariantList v{text(id), nr, pid, text("3"), text(wyniki), text("2"), text("1"), text("1")};
  // Eight empty values for the columns PA_X to GR. With the eight before them and the twelve after
  // them they make up the 28 speech columns.
  for (int i = 0; i < 8; ++i) v << text("");
  // SL comes first, then the ten answers and the date.
  v << text("1") << text("0") << text("1") << text("2") << text("0") << text("1") << text("1") << text("0") << text("1")
    << text("2") << text("1") << text("2005-03-09");
  return v;
}

// In the order they were stored.
QList<Result> results() {
  // The order counts: fill numbers the journal rows by it, and journalRow gives the third one a
  // note about the name in the file. An entry added before the third would move that note to
  // another result.
  const int none = findings::kNone, found = findings::kFound;
  return {
      {"audimo", hearing("ŁŻ05210112345", 1, 104, "013", "ABCABA", "2005-03-07"), found, false},
      {"visimo", vision("ŁŻ05210112345", 1, 105, "7"), none, false},
      {"audimo", hearing("JK04300154321", 1, 107, "013", "ABCABA", "2005-04-01"), found, false},
      // A speech result of another length: version 4 saw no finding in it.
      {"fonimo", speech("JK04300154321", 1, 106, "112"), none, false},
      // The child's latest hearing result has another finding than the first.
      {"audimo", hearing("ŁŻ05210112345", 2, 108, "111", "AAAAAA", "2005-05-02"), none, false},
      {"audimo", hearing("JK04300154321", 2, 109, "111", "AAAAAA", "2005-05-03"), none, true},
      // Codes outside the report's tables: version 4 saw no finding in them.
      {"audimo", hearing(kUnknownCodes, 1, 110, "711", "AAAAAA", "2005-05-04"), none, false},
      {"visimo", vision(kUnknownCodes, 1, 111, "8"), none, false},
      {"fonimo", speech(kUnknownCodes, 1, 112, "1111112"), none, false},
  };
}

// Fills both records column by column from the same values that are inserted, so the finding fits
// the stored row, and then applies the current rules.
template <typename Record>
int judgedToday(const QVariantList& person, const QString& table, const QVariantList& values) {
  TPerson p;
  const QStringList personColumns = names(kPersonColumns);
  for (qsizetype i = 0; i < personColumns.size(); ++i) stored::setPersonField(p, personColumns[i], person[i]);
  Record r;
  const QStringList columns = columnsOf(table);
  for (qsizetype i = 0; i < columns.size(); ++i) stored::setResultField(r, columns[i], values[i]);
  return findings::judge(p, r);
}

int judgedToday(const Result& r) {
  QVariantList person;
  // Each result's Id must occur in persons(). Otherwise the list stays empty, and the template
  // above, which indexes it once per person column, would read beyond its end.
  for (const QVariantList& p : persons())
    if (p[0] == r.values[0]) person = p;
  const QString table = QLatin1String(r.table);
  if (table == QLatin1String("audimo")) return judgedToday<TAudimo>(person, table, r.values);
  if (table == QLatin1String("visimo")) return judgedToday<TVisimo>(person, table, r.values);
  return judgedToday<TFonimo>(person, table, r.values);
}

// The journal row of a stored result, as version 2 and later wrote it.
QVariantList journalRow(const Result& r, int n) {
  // The running number n, from 1, makes each row distinct. For n = 3 the size is 103, the file
  // time is on 3 May at 10:00, the import time is 08:03, and the hash column gets 63 times "a" and
  // then "3".
  const QString id = r.values[0].toString();
  return {text("wynik_") + id + QStringLiteral("_%1.txt").arg(n),
          text("/home/gabinet/wyniki/Łódź"),
          100 + n,
          QStringLiteral("2005-05-%1T10:00:00.000Z").arg(n, 2, 10, QLatin1Char('0')),
          QStringLiteral("%1").arg(n, 64, 16, QLatin1Char('a')),
          text(r.table),
          id,
          r.values[1],
          QStringLiteral("2005-06-01T08:%1:00.000Z").arg(n, 2, 10, QLatin1Char('0')),
          text("GABINET-2"),
          text("PESEL;Imię;Nazwisko"),
          n == 3 ? text("w pliku: Janek Kowalski; w bazie: Jan Kowalski") : text("")};
}

QString insert(const QString& table, const QStringList& columns) {
  // One mark per column, with the last added without a comma: three columns give "?, ?, ?". The
  // list must have at least one column.
  const QString marks = QStringLiteral("?, ").repeated(columns.size() - 1) + QStringLiteral("?");
  return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(QStringLiteral(", ")), marks);
}

}  // namespace

void create(const QString& alias, int version) {
  RawDb raw(alias);
  const dialect::Engine engine = dialect::engineOf(alias);
  raw.run(QStringLiteral("BEGIN"));
  for (const schema::Step& step : schema::steps()) {
    // Stops at the first newer step, which relies on the steps being listed by rising version.
    if (step.version > version) break;
    for (const QString& sql : step.statements(engine)) raw.run(sql);
    // An UPDATE changes nothing in an empty table, so the first step has to create schema_info
    // together with its row.
    raw.run(QStringLiteral("UPDATE schema_info SET version = ?"), {step.version});
  }
  raw.run(QStringLiteral("COMMIT"));
}

void fill(const QString& alias, int version, Findings findings) {
  RawDb raw(alias);
  raw.run(QStringLiteral("BEGIN"));
  for (const QVariantList& p : persons()) raw.run(insert(QStringLiteral("person"), names(kPersonColumns)), p);
  // When this is true the result tables must have the Wniosek column, because the name is then
  // added to each insert.
  const bool judged = findings == Findings::JudgedToday || version >= 3;
  const bool journal = version >= 2;
  int n = 0;
  for (const Result& r : results()) {
    QStringList columns = columnsOf(QLatin1String(r.table));
    QVariantList values = r.values;
    if (judged) {
      columns << QStringLiteral("Wniosek");
      // Version 5 judged as today's rules do.
      values << (findings == Findings::JudgedToday || version >= 5 ? judgedToday(r) : r.foundThen);
    }
    // The result goes in before the journal row that refers to it.
    raw.run(insert(QLatin1String(r.table), columns), values);
    if (journal)
      raw.run(insert(QStringLiteral("journal"),
                     names("Plik, Folder, Rozmiar, Zmieniony, SHA256, System, Id, Nr, Zaimportowano, Komputer, "
                           "Linia, Pomylka, Usuniety")),
              journalRow(r, ++n) << 0);
  }
  // Version 12: a letter to the parents about each result, the deleted
  // one's too, which its trigger takes away.
  if (version >= 12)
    for (const Result& r : results())
      raw.run(insert(QStringLiteral("letters"), names("Id, System, Nr, Dzien, Komputer")),
              {r.values[0], text(r.table), r.values[1], text("2005-06-02"), text("GABINET-2")});
  // Deletes only after all rows are in, so the triggers of the chosen version meet a result whose
  // journal row and letter, where that version has them, already exist. Id and Nr together pick
  // the row: the same child's result 1 stays.
  for (const Result& r : results())
    if (r.deleted)
      raw.run(QStringLiteral("DELETE FROM %1 WHERE Id = ? AND Nr = ?").arg(QLatin1String(r.table)),
              {r.values[0], r.values[1]});
  raw.run(QStringLiteral("COMMIT"));
}

}  // namespace olddb
