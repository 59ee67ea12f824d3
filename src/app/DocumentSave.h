#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <functional>

#include "reports/OutputTarget.h"

// Writes a document the operator chose to save (`path` from a save dialog)
// through reports::writeDocumentFile, never over the database in use or a
// file of another kind; an error box with the reason when it is refused or
// cannot be written. True when written. `databaseInUse`: the database the
// window works on; empty, the one the settings name.
bool saveDocument(const QByteArray& document, const QString& path, reports::DocumentKind kind,
                  const QString& databaseInUse);
// Where a document the operator chose to save goes: `path`, never over the database in use.
reports::OutputTarget documentTarget(const QString& path, reports::DocumentKind kind, const QString& databaseInUse);
// The error box of a document that could not be written, with its reason; answers false.
bool showDocumentWriteError(const QString& reason);

namespace sheets {
class Workbook;
}

// The filter of a table's save dialog: a spreadsheet first, CSV second.
QString tableFileFilter();

// Saves a table the operator chose to save, as saveDocument does: a
// spreadsheet made by `sheet` when the name ends in ".xlsx" (as the first
// filter offers), else CSV made by `csv`. True when written.
bool saveTable(const QString& path, const QString& databaseInUse, const std::function<bool(QIODevice&)>& csv,
               const std::function<bool(sheets::Workbook&)>& sheet);
