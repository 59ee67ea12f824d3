#pragma once

#include <QString>
#include <QStringList>

// What an import says of result files whose names cannot be read
// (results/UnreadableNames.h): they are not imported, and stay.

// Why such a file cannot be read.
QString unreadableNameFault();
// Told of each such file an import leaves, after its name.
QString unreadableNameReason();

// The summary's line counting them; empty when there are none.
QString unreadableNamesSummaryLine(qsizetype count);

// The warning naming them; empty when there are none.
QString unreadableNamesText(const QStringList& paths);
