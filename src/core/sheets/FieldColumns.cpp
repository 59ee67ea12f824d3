#include "sheets/FieldColumns.h"

#include <QHash>

#include "db/Schema.h"

namespace sheets {

namespace {

// The titles of fields whose names are not already words a reader knows.
const QHash<QString, QString>& titles() {
  static const QHash<QString, QString> t{
      {QStringLiteral("Id"), QStringLiteral("Identyfikator")},
      {QStringLiteral("Imie"), QStringLiteral("Imię")},
      {QStringLiteral("Wojewodztwo"), QStringLiteral("Województwo")},
      {QStringLiteral("Plec"), QStringLiteral("Płeć")},
      {QStringLiteral("Szkola"), QStringLiteral("Szkoła")},
      {QStringLiteral("SzkolaNr"), QStringLiteral("Numer szkoły")},
      {QStringLiteral("S"), QStringLiteral("Licznik wyników słuchu")},
      {QStringLiteral("M"), QStringLiteral("Licznik wyników mowy")},
      {QStringLiteral("W"), QStringLiteral("Licznik wyników wzroku")},
      {QStringLiteral("DataBad"), QStringLiteral("Data badania")},
      {QStringLiteral("Lp"), QStringLiteral("Lp.")},
      {QStringLiteral("Rozmiar"), QStringLiteral("Rozmiar (bajty)")},
      {QStringLiteral("Zmieniony"), QStringLiteral("Zmieniony")},
      {QStringLiteral("SHA256"), QStringLiteral("SHA-256")},
      {QStringLiteral("Linia"), QStringLiteral("Pierwszy wiersz")},
      {QStringLiteral("Pomylka"), QStringLiteral("Pomyłka")},
      {QStringLiteral("Usuniety"), QStringLiteral("Usunięty")},
  };
  return t;
}

CellKind kindOf(const TableDef& table, const QString& field) {
  if (field == QLatin1String("DataBad")) return CellKind::Date;
  // The journal keeps the file's modification time and the import's, in UTC.
  if (field == QLatin1String("Zmieniony") || field == QLatin1String("Zaimportowano")) return CellKind::DateTime;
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
  return {titles().value(field, field), kindOf(table, field), names};
}

QList<SheetColumn> fieldColumns(const TableDef& table) {
  QList<SheetColumn> columns;
  for (const QString& f : table.fields) columns << fieldColumn(table, f);
  return columns;
}

QString tableSheetName(const TableDef& table) {
  if (table.name == QLatin1String("person")) return QStringLiteral("Osoby");
  if (table.name == QLatin1String("journal")) return QStringLiteral("Historia");
  return table.name.left(1).toUpper() + table.name.mid(1);
}

}  // namespace sheets
