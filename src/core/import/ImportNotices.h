#pragma once

#include <QString>

#include "db/Storing.h"

// Texts of what an import did to a file besides its boxes, for the
// command-line tool's standard error and the window's information boxes.
namespace notices {

QString alreadyStored(const StoreReceipt& receipt);
QString mixup(const StoreReceipt& receipt);
QString movedToRefused(const QString& movedTo);
QString notMovedToRefused();
QString changedSinceRead();
QString notDeleted();
QString takenByOther();

}  // namespace notices
