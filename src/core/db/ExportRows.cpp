/*
 * Builds one SELECT per kind of export and hands the caller's sink straight to the database, so
 * the SQL alone fixes column and row order.
 */
#include "db/ExportRows.h"

#include <QDateTime>

#include "db/DbConnection.h"
#include "db/Schema.h"

void forEachTableRow(DbConnection& db, const TableDef& table, const ExportRow& row) {
  // Identifiers cannot be bound, so names enter the text unquoted; an empty key list would leave a
  // bare ORDER BY.
  db.forEachRow(
      QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
          .arg(table.fields.join(QStringLiteral(", ")), table.name, table.keyFields.join(QStringLiteral(", "))),
      {}, row);
}

void forEachJournalRow(DbConnection& db, const JournalFilter& filter, const ExportRow& row) {
  const TableDef& def = schema::journal();
  QStringList conditions;
  QVariantList values;
  if (filter.since.isValid()) {
    // Import times are kept in UTC; the day starts at local midnight.
    conditions << QStringLiteral("Zaimportowano >= ?");
    // At UTC+2 the bound becomes 22:00 UTC of the previous day.
    values << filter.since.startOfDay().toUTC().toString(Qt::ISODateWithMs);
  }
  // A NULL Pomylka fails this comparison too, so its row is left out.
  if (filter.mixupsOnly) conditions << QStringLiteral("Pomylka <> ''");
  // The leading space matters: the clause directly follows the table name.
  const QString where =
      conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
  db.forEachRow(QStringLiteral("SELECT %1 FROM journal%2 ORDER BY Zaimportowano DESC, Lp DESC")
                    .arg(def.fields.join(QStringLiteral(", ")), where),
                values, row);
}
