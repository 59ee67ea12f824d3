#pragma once

#include <QString>
#include <optional>

#include "db/Storing.h"
#include "import/ImportBox.h"

class DbConnection;

// Imports the one result file the operator chose, wherever it lies: reads its
// first line (" Błąd odczytu pliku. " when it cannot), imports it and, once
// the result is stored durably, deletes the file (a failed deletion leaves it
// silently). Every failure leaves the file; the boxes to show (a failure, a
// file found stored already, a file not deleted) are appended to `boxes`.
// Answers what was stored (or found stored already: receipt.alreadyStored),
// nothing when the result was not stored. Must not be called while a batch
// import holds its transaction open (throws DbError), since the file would be
// deleted before its result is committed.
std::optional<StoreReceipt> importChosenFile(DbConnection& db, const QString& path, ImportBoxes& boxes);
