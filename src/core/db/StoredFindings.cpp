/*
 * Recomputes the finding code kept in the Wniosek column of the result tables and names the
 * columns that findings need. For each screening system, judgeTable reads the results joined with
 * their persons part by part, runs judge on each pair and writes back only the codes that differ.
 * The column helpers derive their names from the result table names, and columnsAdded combines
 * them per table.
 */
#include "db/StoredFindings.h"

#include <limits>
#include <vector>

#include "db/DbConnection.h"
#include "db/Schema.h"
#include "db/StoredRecords.h"
#include "findings/Judge.h"
#include "results/ScreeningSystem.h"

namespace findings {

namespace {

// Rows are judged in parts of this many, so that a large database is never
// held in memory at once.
constexpr int kPart = 5000;

template <typename Result>
void judgeTable(DbConnection& db, const TableDef& results) {
  const TableDef& person = schema::person();
  // The order here fixes the row layout that the indexes below rely on: person fields, result
  // fields, then the stored Wniosek last.
  QStringList columns;
  for (const QString& f : person.fields) columns << QStringLiteral("p.") + f;
  for (const QString& f : results.fields) columns << QStringLiteral("r.") + f;
  columns << QStringLiteral("r.Wniosek");
  const QString from = QStringLiteral("SELECT %1 FROM %2 r JOIN person p ON p.Id = r.Id ")
                           .arg(columns.join(QStringLiteral(", ")), results.name);
  // Each part resumes after the last (Id, Nr) read, which works only because the rows are sorted
  // by that same pair.
  const QString part =
      from + QStringLiteral("WHERE r.Id > ? OR (r.Id = ? AND r.Nr > ?) ORDER BY r.Id, r.Nr LIMIT %1").arg(kPart);
  const QString update = QStringLiteral("UPDATE %1 SET Wniosek = ? WHERE Id = ? AND Nr = ?").arg(results.name);
  const qsizetype personCount = person.fields.size();
  const qsizetype idAt = personCount + results.fields.indexOf(QStringLiteral("Id"));
  const qsizetype nrAt = personCount + results.fields.indexOf(QStringLiteral("Nr"));
  const qsizetype storedAt = columns.size() - 1;

  // Every row comes after this key.
  QVariant lastId = QString::fromLatin1(""), lastNr = std::numeric_limits<int>::min();
  for (;;) {
    struct Change {
      int code;
      QVariant id, nr;
    };
    std::vector<Change> changes;
    int rows = 0;
    db.forEachRow(part, {lastId, lastId, lastNr}, [&](const QVariantList& row) {
      ++rows;
      TPerson p;
      Result r;
      for (qsizetype i = 0; i < personCount; ++i) stored::setPersonField(p, person.fields[i], row.value(i));
      for (qsizetype i = 0; i < results.fields.size(); ++i)
        stored::setResultField(r, results.fields[i], row.value(personCount + i));
      lastId = row.value(idAt);
      lastNr = row.value(nrAt);
      const int code = judge(p, r);
      // Null is tested apart because toInt() turns it into 0, and an unjudged row with code 0
      // would otherwise stay null.
      if (row.value(storedAt).isNull() || row.value(storedAt).toInt() != code)
        changes.push_back({code, lastId, lastNr});
    });
    // Written once the read is over; Id and Nr stay unchanged, so the key for the next part still
    // holds.
    for (const Change& c : changes) db.execute(update, {c.code, c.id, c.nr});
    // A short part is the last one; with exactly 5000 rows, a second, empty part ends the loop.
    if (rows < kPart) break;
  }
}

void judgeAll(DbConnection& db) {
  screening::forEachSystem([&db]<class Result>(const screening::SystemDescription& s, const Result&) {
    judgeTable<Result>(db, schema::results(s.system));
  });
}

}  // namespace

QStringList resultTables() {
  QStringList tables;
  for (const screening::System s : screening::kSystems) tables << QString::fromLatin1(screening::describe(s).table);
  return tables;
}

// Only the first letter is raised: table "abc" with "Wyniki" gives "AbcWyniki".
QString systemColumn(const QString& resultTable, const char* what) {
  return resultTable.left(1).toUpper() + resultTable.mid(1) + QLatin1String(what);
}
QString countColumn(const QString& resultTable) { return systemColumn(resultTable, "Wyniki"); }
QString latestColumn(const QString& resultTable) { return systemColumn(resultTable, "Wniosek"); }

QStringList columnsAdded(const QString& table) {
  if (table == schema::person().name) {
    QStringList out;
    for (const QString& t : resultTables()) out << countColumn(t) << latestColumn(t);
    return out;
  }
  if (resultTables().contains(table)) return {QStringLiteral("Wniosek")};
  return {};
}

void judgeStoredResults(DbConnection& db) {
  // The triggers carry each changed finding into the person rows and on.
  judgeAll(db);
}

}  // namespace findings
