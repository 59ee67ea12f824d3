/*
 * Builds the column names of the group counters and the expressions that fill them. Both lists
 * walk the same result tables in the same order and are matched by position, so a counter added to
 * one needs its expression at the same place in the other.
 */
#include "db/GroupCounts.h"

#include "db/StoredFindings.h"

namespace groupcounts {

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
    // A NULL count or latest finding falls to 0. Three results with the latest kFound add 1, 3, 1,
    // 0.
    out << QStringLiteral("CASE WHEN %1 > 0 THEN 1 ELSE 0 END").arg(count)
        << QStringLiteral("COALESCE(%1, 0)").arg(count)
        << QStringLiteral("CASE WHEN %1 = %2 THEN 1 ELSE 0 END").arg(latest).arg(findings::kFound)
        << QStringLiteral("CASE WHEN %1 = %2 THEN 1 ELSE 0 END").arg(latest).arg(findings::kUnreadable);
  }
  return out;
}

}  // namespace groupcounts
