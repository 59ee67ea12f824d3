#include "db/GroupCounts.h"

#include "db/DbConnection.h"
#include "db/Dialect.h"
#include "db/Schema.h"
#include "db/StoredFindings.h"

namespace groupcounts {

namespace {

QStringList contributions() { return counts(QStringLiteral("ROW")); }

// The row's group, as the key columns hold it.
QStringList keyValues() {
  QStringList out;
  for (const QString& k : keyColumns())
    out << QStringLiteral("COALESCE(ROW.%1, %2)")
               .arg(k, k == QLatin1String("SzkolaNr") ? QStringLiteral("0") : QStringLiteral("''"));
  return out;
}

QString addRow() {
  const QStringList counters = counterColumns();
  QStringList sets;
  for (const QString& c : counters) sets << QStringLiteral("%1 = %2.%1 + excluded.%1").arg(c, QLatin1String(kTable));
  return QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (%4, %5) ON CONFLICT (%2) DO UPDATE SET %6;")
      .arg(QLatin1String(kTable), keyColumns().join(QStringLiteral(", ")), counters.join(QStringLiteral(", ")),
           keyValues().join(QStringLiteral(", ")), contributions().join(QStringLiteral(", ")),
           sets.join(QStringLiteral(", ")));
}

QString subtractRow() {
  const QStringList counters = counterColumns();
  const QStringList amounts = contributions();
  QStringList sets;
  for (qsizetype i = 0; i < counters.size(); ++i) sets << QStringLiteral("%1 = %1 - %2").arg(counters[i], amounts[i]);
  QStringList where;
  const QStringList keys = keyColumns(), values = keyValues();
  for (qsizetype i = 0; i < keys.size(); ++i) where << keys[i] + QStringLiteral(" = ") + values[i];
  return QStringLiteral("UPDATE %1 SET %2 WHERE %3;")
      .arg(QLatin1String(kTable), sets.join(QStringLiteral(", ")), where.join(QStringLiteral(" AND ")));
}

}  // namespace

QStringList keyColumns() {
  return {QStringLiteral("Wojewodztwo"), QStringLiteral("Plec"), QStringLiteral("Szkola"), QStringLiteral("SzkolaNr"),
          QStringLiteral("Kod")};
}

QStringList counterColumns() {
  QStringList out{QStringLiteral("Dzieci")};
  for (const QString& t : findings::resultTables())
    for (const char* what : {"Zbadane", "Wyniki", "Problem", "Nieczytelne"}) out << findings::systemColumn(t, what);
  return out;
}

QStringList counts(const QString& person) {
  const QString p = person + QLatin1Char('.');
  QStringList out{QStringLiteral("1")};
  for (const QString& t : findings::resultTables()) {
    const QString count = p + findings::countColumn(t);
    const QString latest = p + findings::latestColumn(t);
    out << QStringLiteral("CASE WHEN %1 > 0 THEN 1 ELSE 0 END").arg(count)
        << QStringLiteral("COALESCE(%1, 0)").arg(count)
        << QStringLiteral("CASE WHEN %1 = %2 THEN 1 ELSE 0 END").arg(latest).arg(findings::kFound)
        << QStringLiteral("CASE WHEN %1 = %2 THEN 1 ELSE 0 END").arg(latest).arg(findings::kUnreadable);
  }
  return out;
}

void addToSchema(DbConnection& db) {
  const QString text = dialect::columnType(db.engine(), FieldType::Text);
  QStringList columns;
  for (const QString& k : keyColumns())
    columns << k + QLatin1Char(' ') + (k == QLatin1String("SzkolaNr") ? QStringLiteral("INTEGER") : text) +
                   QStringLiteral(" NOT NULL");
  for (const QString& c : counterColumns()) columns << c + QStringLiteral(" INTEGER NOT NULL");
  const QString keys = keyColumns().join(QStringLiteral(", "));
  db.execute(QStringLiteral("CREATE TABLE %1 (%2, PRIMARY KEY (%3))")
                 .arg(QLatin1String(kTable), columns.join(QStringLiteral(", ")), keys));

  // The first fill, grouped from the person rows.
  QStringList sums;
  for (const QString& c : counts(QStringLiteral("p"))) sums << QStringLiteral("SUM(%1)").arg(c);
  const QString groups = keyValues().join(QStringLiteral(", ")).replace(QStringLiteral("ROW."), QStringLiteral("p."));
  db.execute(QStringLiteral("INSERT INTO %1 (%2, %3) SELECT %4, %5 FROM person p GROUP BY %4")
                 .arg(QLatin1String(kTable), keys, counterColumns().join(QStringLiteral(", ")), groups,
                      sums.join(QStringLiteral(", "))));

  QStringList watched = keyColumns();
  for (const QString& t : findings::resultTables()) watched << findings::countColumn(t) << findings::latestColumn(t);
  for (const QString& sql :
       dialect::rowTriggers(db.engine(), QStringLiteral("person_grouped"), QStringLiteral("person"),
                            watched.join(QStringLiteral(", ")), addRow(), subtractRow()))
    db.execute(sql);
}

}  // namespace groupcounts
