/*
 * Stamps the database file and those of its -wal and -shm companions that exist when remember()
 * runs; stillThere() later stamps the same names again and compares. A companion absent at first
 * is not listed, so its later appearance changes nothing.
 */
#include "db/OpenedFiles.h"

#include <QFileInfo>
#include <optional>

#include "results/DatabaseFile.h"

void OpenedFiles::remember(const QString& path) {
  files_.clear();
  file_ = QFileInfo(path).absoluteFilePath();
  if (const std::optional<FileStamp> s = stampOf(file_)) files_.emplace_back(file_, *s);
  // The engine keeps its companions beside the file a link leads to.
  const QString target = linkTarget(file_);
  const QString base = target.isEmpty() ? file_ : QFileInfo(target).absoluteFilePath();
  for (const char* suffix : {"-wal", "-shm"}) {
    const QString name = base + QLatin1String(suffix);
    if (const std::optional<FileStamp> s = stampOf(name)) files_.emplace_back(name, *s);
  }
}

bool OpenedFiles::stillThere() const {
  for (const auto& [name, stamp] : files_) {
    const std::optional<FileStamp> now = stampOf(name);
    if (!now || !now->sameFileAs(stamp)) return false;
  }
  return true;
}
