/*
 * Deletes a given list of files while sparing the database's own, words the outcome for the
 * operator, and lists a folder's text files. The counts filled during deletion are what the
 * summary prints.
 */
#include "import/ArchiveCleanup.h"

#include <QDir>
#include <QFile>

#include "catalogue/Catalogue.h"
#include "import/FileDisposal.h"

CleanupCounts cleanArchive(const QStringList& paths, const QString& databasePath,
                           const std::function<void(int index)>& progress) {
  CleanupCounts counts;
  counts.listed = static_cast<int>(paths.size());
  // Built once for the whole run, then asked about each path in turn.
  const DatabaseFiles database(databasePath);
  for (int i = 0; i < counts.listed; ++i) {
    // Looked at just before its deletion: a companion the engine made since
    // the clean-up began is known too.
    if (!database.contains(paths[i]) && QFile::remove(paths[i])) ++counts.deleted;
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
  // The name filter ignores case, so "A.TXT" is listed too; hidden files are not.
  for (const QString& name : dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name))
    paths << dir.filePath(name);
  return paths;
}
