#pragma once

#include <QString>
#include <QStringList>
#include <functional>

struct CleanupCounts {
  int listed = 0;
  int deleted = 0;
};

// Deletes the given files (the archive's *.txt names, fixed when the clean-up
// starts), whatever they hold. A file that cannot be deleted is passed over
// silently and only missing from the count. After each file `progress` is
// told the file's index. It handles no events: the window runs it on a
// thread of its own.
CleanupCounts cleanArchive(const QStringList& paths, const std::function<void(int index)>& progress = {});

// "Usunięto z archiwum plików: 5 z 5"
QString archiveSummaryText(const CleanupCounts& counts);

// The *.txt files of `folder`, sorted by name, as paths within it.
QStringList resultFilesIn(const QString& folder);
