/*
 * Copies database rows into a sheet one at a time, through a reader callback that both the tables
 * and the journal pass to addSheet. Failures take two ways: the workbook's are returned as false,
 * while the database's pass through as exceptions and can leave the sheet partly filled.
 */
#include "sheets/TableSheets.h"

#include <QLocale>

#include "db/DbError.h"
#include "db/Schema.h"
#include "results/FloatText.h"
#include "sheets/FieldColumns.h"

namespace sheets {

namespace {

constexpr qint64 kProgressEvery = 100000;

// Streams the rows into a new sheet of the table's columns.
bool addSheet(Workbook& book, const TableDef& def, const std::function<void(const ExportRow&)>& rows,
              const RowProgress& progress) {
  Sheet* sheet = book.addSheet(tableSheetName(def), fieldColumns(def));
  if (sheet == nullptr) return false;
  QList<qsizetype> floats;
  for (qsizetype i = 0; i < def.fields.size(); ++i)
    if (def.typeOf(def.fields[i]) == FieldType::Float) floats << i;
  rows([&](const QVariantList& row) {
    // The callback has no result to stop the reader with, so after a workbook error the remaining
    // rows are read and dropped.
    if (!book.error().isEmpty()) return;
    QVariantList values = row;
    // Scores are kept in single precision: 0.1 is written as 0.1, not as the
    // 0.10000000149 its double reads.
    for (const qsizetype i : floats)
      if (i < values.size() && values[i].typeId() == QMetaType::Double)
        values[i] = QLocale::c().toDouble(floatText(static_cast<float>(values[i].toDouble())));
    sheet->addRow(values);
    if (progress && sheet->rowCount() % kProgressEvery == 0) progress(sheet->rowCount());
  });
  // Tells the final count unless the callback just did: 250000 rows give 100000, 200000 and
  // 250000, while 200000 rows give no third call and an empty table none.
  if (progress && sheet->rowCount() % kProgressEvery != 0) progress(sheet->rowCount());
  return book.error().isEmpty();
}

}  // namespace

bool addTableSheet(Workbook& book, DbConnection& db, const QString& table, const RowProgress& progress) {
  const TableDef* def = schema::byName(table);
  if (def == nullptr) throw DbError(QStringLiteral("Nie ma tabeli \"%1\".").arg(table));
  return addSheet(
      book, *def, [&](const ExportRow& row) { forEachTableRow(db, *def, row); }, progress);
}

bool addJournalSheet(Workbook& book, DbConnection& db, const JournalFilter& filter) {
  return addSheet(book, schema::journal(), [&](const ExportRow& row) { forEachJournalRow(db, filter, row); }, {});
}

}  // namespace sheets
