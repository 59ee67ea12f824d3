/*
 * Reads a stretch of the batch from first_ on, before its turn.
 */
#include "import/ReadAhead.h"

#include <QElapsedTimer>

ReadFile readUnlessDatabase(const QString& path, const DatabaseFiles& database) {
  ReadFile read;
  read.database = database.contains(path);
  if (!read.database) read.start = readResultFileStart(path, &read.error);
  return read;
}

void ReadAhead::fill(int i) {
  files_.clear();
  first_ = i;
  QElapsedTimer since;
  since.start();
  for (int k = i; k < paths_.size() && k - i < grouping_.files; ++k) {
    files_.push_back(readUnlessDatabase(paths_[k], database_));
    // Checked after a read, so a slow first file is still kept; 250 milliseconds stop the reading
    // from 125 on.
    if (since.elapsed() >= grouping_.milliseconds / 2) break;
  }
}
