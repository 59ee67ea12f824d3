#pragma once

#include <QString>
#include <QStringList>

// The table "group_counts": per province, sex and school (the person rows'
// Wojewodztwo, Plec, Szkola, SzkolaNr, Kod as stored, a missing value as an
// empty text or 0) the number of children and, per system, of children
// examined, of results, and of children whose latest result has a finding or
// is unreadable. Triggers on the person table (made by the schema's third
// step) keep it true, so statistics of the whole database read a few
// thousand rows instead of every child.
namespace groupcounts {

inline constexpr char kTable[] = "group_counts";

// The grouping columns, in the table's key order.
QStringList keyColumns();
// "Dzieci", then per result table t: t's stem + "Zbadane", "Wyniki", "Problem", "Nieczytelne".
QStringList counterColumns();
// What one person row (table alias `person`) adds to each of those counters,
// as SQL expressions in the same order: summed over chosen person rows they
// give those children's counts.
QStringList counts(const QString& person);

}  // namespace groupcounts
