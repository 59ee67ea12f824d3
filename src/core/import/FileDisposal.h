#pragma once

#include <QString>
#include <vector>

#include "results/DatabaseFile.h"
#include "results/FileStamp.h"

// Deleting and moving result files safely: only the very file that was read,
// unchanged, is ever deleted or moved, and the database never counts as a
// result file.

// The folder, beside the results, that takes files whose first line was refused.
inline constexpr char kRefusedFolderName[] = "odrzucone";

// isDatabaseFile for many files in a row: the database's files are looked at once,
// each candidate then costs one look of its own.
class DatabaseFiles {
 public:
  explicit DatabaseFiles(const QString& databasePath);
  bool contains(const QString& path) const;

 private:
  QString databasePath_;
  QString databaseName_;  // its last part, which its companions' names begin with
  std::vector<FileStamp> stamps_;
};

enum class Disposal {
  Done,     // deleted or moved
  Changed,  // the name no longer holds the file that was read: left alone
  Failed,   // the file could not be deleted or moved
};

// Nothing is there under the name any more (a link that lost its file is
// still there): another import took the file away.
bool isGone(const QString& path);

// Deletes `path` while it still holds the file stamped when it was read.
// Of several processes deleting one file at the same moment, exactly one
// answers Done.
Disposal removeIfUnchanged(const QString& path, const FileStamp& stamp);

// Moves `path`, while it still holds the file that was read, into the refused
// folder beside it, keeping its name; when that name is taken there, a number
// is added ("wynik (2).txt"), never overwriting a file. `movedTo` receives the
// new path.
Disposal moveToRefused(const QString& path, const FileStamp& stamp, QString* movedTo = nullptr);

// The message shown when the database itself is offered as a result file.
QString databaseFileMessage();
