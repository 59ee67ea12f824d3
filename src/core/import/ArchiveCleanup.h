#pragma once

#include <QString>
#include <QStringList>
#include <functional>

struct CleanupCounts {
  int listed = 0;
  int deleted = 0;
};

// Deletes the given files (the archive's *.txt names, fixed when the clean-up
// starts), whatever they hold, except the files of the database at
// `databasePath` (the file, its -wal, -shm and -journal, under any name or
// link: the archive may be the database's folder). A file that cannot be
// deleted, or is kept so, is passed over silently and only missing from the
// count. After each file `progress` is told the file's index. It handles no
// events: the window runs it on a thread of its own.
CleanupCounts cleanArchive(const QStringList& paths, const QString& databasePath,
                           const std::function<void(int index)>& progress = {});

// "Usunięto z archiwum plików: 5 z 5"
QString archiveSummaryText(const CleanupCounts& counts);

// The *.txt files of `folder`, sorted by name, as paths within it.
QStringList resultFilesIn(const QString& folder);
