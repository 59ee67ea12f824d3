#pragma once

#include <QDate>
#include <QVariantList>
#include <functional>

class DbConnection;
struct TableDef;

// The rows every export of a table writes, whatever the file: one list of
// values per row in the order of the table's fields. Rows are streamed,
// never held. Both throw DbError when the database fails.

using ExportRow = std::function<void(const QVariantList&)>;

// Persons by Id, results by Id then Nr.
void forEachTableRow(DbConnection& db, const TableDef& table, const ExportRow& row);

// Which journal rows the history shows.
struct JournalFilter {
  QDate since;              // imported on this day (local time) or later; invalid: all
  bool mixupsOnly = false;  // only files whose names differ from their person's
};

// The journal of imported files, newest first.
void forEachJournalRow(DbConnection& db, const JournalFilter& filter, const ExportRow& row);
