#include "sheets/FieldColumns.h"

#include "db/Schema.h"

namespace sheets {

namespace {

CellKind kindOf(const TableDef& table, const QString& field) {
  // Names are tested before the type because the stored types tell apart only integer, float and
  // text. Without these two tests a day or time would get the kind of its storage type.
  if (field == QLatin1String("DataBad")) return CellKind::Date;
  // The journal keeps the file's modification time and the import's, in UTC.
  if (field == QLatin1String("Zmieniony") || field == QLatin1String("Zaimportowano")) return CellKind::DateTime;
  // The switch has no default, so the compiler can warn when a new FieldType is not handled here.
  switch (table.typeOf(field)) {
    case FieldType::Integer:
      return CellKind::Integer;
    case FieldType::Float:
      return CellKind::Decimal;
    case FieldType::Text:
      break;
  }
  return CellKind::Text;
}

}  // namespace

SheetColumn fieldColumn(const TableDef& table, const QString& field) {
  // A row is told by its key (a person's Id, a result's Id and Nr) and a person also by name.
  const bool names = table.keyFields.contains(field) || field == QLatin1String("Nazwisko") ||
                     field == QLatin1String("Imie") || field == QLatin1String("Plik");
  return {table.titleOf(field), kindOf(table, field), names};
}

QList<SheetColumn> fieldColumns(const TableDef& table) {
  QList<SheetColumn> columns;
  for (const QString& f : table.fields) columns << fieldColumn(table, f);
  return columns;
}

QString tableSheetName(const TableDef& table) {
  if (table.name == QLatin1String("person")) return QStringLiteral("Osoby");
  if (table.name == QLatin1String("journal")) return QStringLiteral("Historia");
  // Other tables get a capital first letter: "audimo" becomes "Audimo".
  return table.name.left(1).toUpper() + table.name.mid(1);
}

}  // namespace sheets
