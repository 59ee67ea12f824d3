#pragma once

#include <QIODevice>
#include <QString>

#include "db/ExportRows.h"

class DbConnection;

// Writes one table ("person", "audimo", "visimo" or "fonimo") as CSV
// (RFC 4180: comma, CR LF, quotes doubled inside quoted fields), UTF-8 with a
// byte order mark so spreadsheets read the Polish letters right: a header of
// the table's fields in order, then persons by Id, results by Id then Nr.
// Rows are streamed, never held. Throws DbError for an unknown table or a
// failure of the database; answers false when `out` refused to be written.
bool exportCsv(DbConnection& db, const QString& table, QIODevice& out);

// Writes the journal of imported files as CSV in the same form, newest first.
bool exportJournalCsv(DbConnection& db, const JournalFilter& filter, QIODevice& out);

// One field as CSV: quoted when it holds a comma, a quote, CR or LF. A text
// beginning with =, +, -, @, a tab or CR that is not a number gets a leading
// apostrophe, so a spreadsheet shows it instead of running it as a formula.
QString csvField(const QString& text);

// Writes every byte or answers false (a short write counts as a failure).
bool writeAll(QIODevice& out, const QByteArray& bytes);
