#pragma once

#include <QString>
#include <utility>
#include <vector>

#include "results/FileStamp.h"

// The files of a database file as its connection opened them: the file and
// the companions the engine keeps open beside it (the write-ahead log and
// its index). The engine goes on writing into what it opened whatever
// happens to the names: deleted, it writes into files nobody will ever read;
// replaced, the file now under the name would take the old file's log for
// its own. So writers that must know their writes reach the file the
// operator named (a batch import, before deleting what it stored) ask.
class OpenedFiles {
 public:
  // Remembers the files there are now under the names of the database at
  // `path` (read through its links as the engine reads them), by their full
  // names: the window changes the program's current folder.
  void remember(const QString& path);
  // The database file's full name as it was opened; empty when nothing was remembered.
  const QString& file() const { return file_; }
  // Whether every remembered name still holds the very file it held then.
  // True when nothing was remembered (a server).
  bool stillThere() const;

 private:
  QString file_;
  std::vector<std::pair<QString, FileStamp>> files_;
};
