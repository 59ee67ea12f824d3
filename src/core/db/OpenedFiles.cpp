#include "db/OpenedFiles.h"

#include <optional>

#include "results/DatabaseFile.h"

void OpenedFiles::remember(const QString& path) {
  files_.clear();
  if (const std::optional<FileStamp> s = stampOf(path)) files_.emplace_back(path, *s);
  // The engine keeps its companions beside the file a link leads to.
  const QString target = linkTarget(path);
  const QString base = target.isEmpty() ? path : target;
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
