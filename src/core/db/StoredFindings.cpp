#include "db/StoredFindings.h"

#include <vector>

#include "db/DbConnection.h"
#include "db/Dialect.h"
#include "db/Schema.h"
#include "db/StoredRecords.h"
#include "reports/Findings.h"

namespace findings {

namespace {

reports::FindingReader& reader() {
  // The forms are reused; each thread fills its own.
  thread_local reports::FindingReader r;
  return r;
}

Code codeOf(const reports::Finding& f) {
  switch (f.state) {
    case reports::Finding::State::None:
      return kNone;
    case reports::Finding::State::Found:
      return kFound;
    case reports::Finding::State::Unreadable:
      break;
  }
  return kUnreadable;
}

QString stem(const QString& resultTable) { return resultTable.left(1).toUpper() + resultTable.mid(1); }

// Rows are judged in parts of this many, so that a large database is never
// held in memory at once.
constexpr int kPart = 5000;

template <typename Result>
void judgeTable(DbConnection& db, const TableDef& results) {
  const TableDef& person = schema::person();
  QStringList columns;
  for (const QString& f : person.fields) columns << QStringLiteral("p.") + f;
  for (const QString& f : results.fields) columns << QStringLiteral("r.") + f;
  columns << QStringLiteral("r.Wniosek");
  const QString from = QStringLiteral("SELECT %1 FROM %2 r JOIN person p ON p.Id = r.Id ")
                           .arg(columns.join(QStringLiteral(", ")), results.name);
  const QString first = from + QStringLiteral("ORDER BY r.Id, r.Nr LIMIT %1").arg(kPart);
  const QString next =
      from + QStringLiteral("WHERE r.Id > ? OR (r.Id = ? AND r.Nr > ?) ORDER BY r.Id, r.Nr LIMIT %1").arg(kPart);
  const QString update = QStringLiteral("UPDATE %1 SET Wniosek = ? WHERE Id = ? AND Nr = ?").arg(results.name);
  const qsizetype personCount = person.fields.size();
  const qsizetype idAt = personCount + results.fields.indexOf(QStringLiteral("Id"));
  const qsizetype nrAt = personCount + results.fields.indexOf(QStringLiteral("Nr"));
  const qsizetype storedAt = columns.size() - 1;

  QVariant lastId, lastNr;
  for (bool firstPart = true;; firstPart = false) {
    struct Change {
      int code;
      QVariant id, nr;
    };
    std::vector<Change> changes;
    int rows = 0;
    db.forEachRow(firstPart ? first : next, firstPart ? QVariantList{} : QVariantList{lastId, lastId, lastNr},
                  [&](const QVariantList& row) {
                    ++rows;
                    TPerson p;
                    Result r;
                    for (qsizetype i = 0; i < personCount; ++i)
                      stored::setPersonField(p, person.fields[i], row.value(i));
                    for (qsizetype i = 0; i < results.fields.size(); ++i)
                      stored::setResultField(r, results.fields[i], row.value(personCount + i));
                    lastId = row.value(idAt);
                    lastNr = row.value(nrAt);
                    const int code = judge(p, r);
                    if (row.value(storedAt).isNull() || row.value(storedAt).toInt() != code)
                      changes.push_back({code, lastId, lastNr});
                  });
    for (const Change& c : changes) db.execute(update, {c.code, c.id, c.nr});
    if (rows < kPart) break;
  }
}

const TableDef* const kResultTables[] = {&schema::audimo(), &schema::visimo(), &schema::fonimo()};

void judgeAll(DbConnection& db) {
  judgeTable<TAudimo>(db, schema::audimo());
  judgeTable<TVisimo>(db, schema::visimo());
  judgeTable<TFonimo>(db, schema::fonimo());
}

void refillPersons(DbConnection& db) {
  QStringList sets;
  for (const TableDef* t : kResultTables)
    sets << QStringLiteral(
                "%2 = (SELECT COUNT(*) FROM %1 r WHERE r.Id = person.Id), "
                "%3 = (SELECT r.Wniosek FROM %1 r WHERE r.Id = person.Id ORDER BY r.Nr DESC LIMIT 1)")
                .arg(t->name, countColumn(t->name), latestColumn(t->name));
  db.execute(QStringLiteral("UPDATE person SET ") + sets.join(QStringLiteral(", ")));
}

}  // namespace

Code judge(const TPerson& person, const TAudimo& result) { return codeOf(reader().hearing(person, result)); }
Code judge(const TPerson& person, const TVisimo& result) { return codeOf(reader().vision(person, result)); }
Code judge(const TPerson& person, const TFonimo& result) { return codeOf(reader().speech(person, result)); }

QString countColumn(const QString& resultTable) { return stem(resultTable) + QStringLiteral("Wyniki"); }
QString latestColumn(const QString& resultTable) { return stem(resultTable) + QStringLiteral("Wniosek"); }

QStringList columnsAdded(const QString& table) {
  if (table == schema::person().name) {
    QStringList out;
    for (const TableDef* t : kResultTables) out << countColumn(t->name) << latestColumn(t->name);
    return out;
  }
  for (const TableDef* t : kResultTables)
    if (t->name == table) return {QStringLiteral("Wniosek")};
  return {};
}

void addToSchema(DbConnection& db) {
  for (const TableDef* t : kResultTables) {
    // Judged below; until then, and for a result some other program adds
    // without judging it, a result counts as one that says nothing either way.
    db.execute(
        QStringLiteral("ALTER TABLE %1 ADD COLUMN Wniosek INTEGER NOT NULL DEFAULT %2").arg(t->name).arg(kUnreadable));
    db.execute(QStringLiteral("ALTER TABLE person ADD COLUMN %1 INTEGER NOT NULL DEFAULT 0").arg(countColumn(t->name)));
    db.execute(QStringLiteral("ALTER TABLE person ADD COLUMN %1 INTEGER").arg(latestColumn(t->name)));
  }
  judgeAll(db);
  refillPersons(db);
  // Made after the first fill, which would otherwise run them once per row.
  for (const TableDef* t : kResultTables) {
    // Recounted from the child's own rows (a few), so that the columns stay
    // right whatever order results come and go in.
    const QString refresh =
        QStringLiteral(
            "UPDATE person SET %2 = (SELECT COUNT(*) FROM %1 r WHERE r.Id = ROW.Id), "
            "%3 = (SELECT r.Wniosek FROM %1 r WHERE r.Id = ROW.Id ORDER BY r.Nr DESC LIMIT 1) WHERE Id = ROW.Id;")
            .arg(t->name, countColumn(t->name), latestColumn(t->name));
    for (const QString& sql : dialect::rowTriggers(db.engine(), t->name + QStringLiteral("_counted"), t->name,
                                                   QStringLiteral("Id, Nr, Wniosek"), refresh, refresh))
      db.execute(sql);
  }
}

void judgeStoredResults(DbConnection& db) {
  // The triggers carry each changed finding into the person rows and on.
  judgeAll(db);
}

}  // namespace findings
