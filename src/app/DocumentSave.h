#pragma once

#include <QByteArray>
#include <QString>

#include "reports/OutputTarget.h"

// Writes a document the operator chose to save (`path` from a save dialog)
// through reports::writeDocumentFile, never over the database in use or a
// file of another kind; an error box with the reason when it is refused or
// cannot be written. True when written.
bool saveDocument(const QByteArray& document, const QString& path, reports::DocumentKind kind);
