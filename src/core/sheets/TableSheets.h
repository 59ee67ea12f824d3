#pragma once

#include <QString>
#include <functional>

#include "db/ExportRows.h"
#include "sheets/Workbook.h"

class DbConnection;

namespace sheets {

// Told the rows written so far, now and then during a long table.
using RowProgress = std::function<void(qint64 rows)>;

// Adds the table ("person", "audimo", "visimo" or "fonimo") as a sheet in
// the order of its export: every field with its type, persons by Id,
// results by Id then Nr. Rows are streamed, never held. Throws DbError for
// an unknown table or a failure of the database; false when the workbook
// failed (Workbook::error says why).
bool addTableSheet(Workbook& book, DbConnection& db, const QString& table, const RowProgress& progress = {});

// Adds the journal of imported files as a sheet "Historia", newest first.
bool addJournalSheet(Workbook& book, DbConnection& db, const JournalFilter& filter);

}  // namespace sheets
