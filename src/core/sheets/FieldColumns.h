#pragma once

#include "sheets/Workbook.h"

struct TableDef;

namespace sheets {

// A stored field as a sheet column: its title in Polish as the windows name
// it, and its kind by what it holds. Identifiers, PESEL, codes and answers
// are text, so a leading zero or a sign stays; counters and scores are
// numbers; examination days are dates and the journal's times date-times.
// The key fields, names and the journal's file name tell a row in a message.
SheetColumn fieldColumn(const TableDef& table, const QString& field);

// Every field of the table in order.
QList<SheetColumn> fieldColumns(const TableDef& table);

// The name of the table's sheet: "Osoby", "Audimo", "Visimo", "Fonimo", "Historia".
QString tableSheetName(const TableDef& table);

}  // namespace sheets
