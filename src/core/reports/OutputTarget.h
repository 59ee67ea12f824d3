#pragma once

#include <QString>

// Where a document the program makes (a report PDF, a CSV list, a
// spreadsheet) may be
// written: never over the database or a file of another kind, never into a
// device, pipe or folder.
namespace reports {

// The kinds of document written, each known by how its file begins.
enum class DocumentKind {
  Pdf,   // "%PDF-"
  Csv,   // the UTF-8 byte order mark the program's CSV files start with
  Xlsx,  // a spreadsheet: a ZIP archive, "PK\x03\x04"
};

struct OutputTarget {
  QString path;
  DocumentKind kind = DocumentKind::Pdf;
  QString databasePath;  // the database in use: it and its companions are never written over
};

// Why a document may not be written at the target, in words for the
// operator; empty when it may. An existing file is replaced only when it is
// empty or a document of the same kind, so a result file waiting for import
// or any other file is never lost. Nothing is opened but a regular file, so
// a pipe cannot hold the caller.
QString outputRefusal(const OutputTarget& target);

}  // namespace reports
