#pragma once

// The batch's files read before their turn, while no transaction is open.

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "import/BatchImport.h"
#include "import/FileDisposal.h"
#include "results/ResultFile.h"

// A file read before its turn: what readResultFileStart() answered.
struct ReadFile {
  std::optional<ResultFileStart> start;
  QString error;
  bool database = false;  // one of the database's own files: left unread
};

// Reads the file at `path` unless it is one of the database's own files;
// each is looked at once.
ReadFile readUnlessDatabase(const QString& path, const DatabaseFiles& database);

// Reads the batch's next files before a group opens. Reading and hashing
// takes no lock, so a batch reads ahead while no transaction of its own is
// open: on a shared database, the write lock is then held only for the
// statements, and several stations read while one of them writes.
class ReadAhead {
 public:
  ReadAhead(const QStringList& paths, const DatabaseFiles& database, const BatchGrouping& grouping)
      : paths_(paths), database_(database), grouping_(grouping) {}

  bool has(int i) const { return i >= first_ && i < first_ + qsizetype(files_.size()); }

  // Reads the files from `i` on, as many as one group takes or as its time
  // allows. The database's own files are left unread.
  void fill(int i);

  ReadFile take(int i) { return std::move(files_[std::size_t(i - first_)]); }

 private:
  const QStringList& paths_;
  const DatabaseFiles& database_;
  const BatchGrouping& grouping_;
  int first_ = 0;
  std::vector<ReadFile> files_;
};
