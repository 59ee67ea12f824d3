#pragma once

#include <QString>
#include <QStringList>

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

// The first ten of `paths`, one a line, and how many more there are.
QString someFileNames(const QStringList& paths);

}  // namespace notices
