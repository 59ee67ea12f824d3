/*
 * Deletes a list of files one by one, counts the successes against the length of the list and
 * words both counts for the operator.
 */
#include "import/ArchiveCleanup.h"

#include <QDir>
#include <QFile>

#include "catalogue/Catalogue.h"

CleanupCounts cleanArchive(const QStringList& paths, const std::function<void(int index)>& progress) {
  CleanupCounts counts;
  counts.listed = static_cast<int>(paths.size());
  for (int i = 0; i < counts.listed; ++i) {
    if (QFile::remove(paths[i])) ++counts.deleted;
    // Called after a failed deletion too; the default is an empty function, and calling that would
    // throw.
    if (progress) progress(i);
  }
  return counts;
}

QString archiveSummaryText(const CleanupCounts& counts) {
  return catalogue::message(catalogue::Message::ArchiveSummaryDeleted) + QStringLiteral(": ") +
         QString::number(counts.deleted) + QStringLiteral(" z ") + QString::number(counts.listed);
}

QStringList resultFilesIn(const QString& folder) {
  const QDir dir(folder);
  QStringList paths;
  // Matches "*.TXT" as well, since QDir::CaseSensitive is not set; a folder that does not exist
  // gives an empty list.
  for (const QString& name : dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name))
    paths << dir.filePath(name);
  return paths;
}
