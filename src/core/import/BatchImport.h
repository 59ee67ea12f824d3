#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "db/Dialect.h"

#include "shell/Dialogs.h"

class RecordMaker;
class DbConnection;

struct BatchCounts {
  int imported = 0;
  int bad = 0;
  // Files whose result is stored but which could not be deleted; imported
  // again, they are found in the journal and not stored twice.
  QStringList notDeleted;
  // Files another import (of the same folder, elsewhere or on another
  // station) took meanwhile: gone before they could be read or deleted by it
  // first, or a copy found stored by it since this batch began. Neither
  // imported nor bad; the import that deletes a file counts it as imported.
  int takenByOther = 0;
  // Files left where they are, not stored, because the batch stopped before
  // them (the database refused, or is no longer the file under its name).
  int waiting = 0;
  // Files whose result the journal shows stored from the very same file (name
  // and folder) before this batch, by an import that could not delete them
  // or was interrupted: deleted, not stored again, not counted as imported.
  int storedBefore = 0;

  // The files of a batch of `files` counted nowhere above: not reached, or
  // left by a stop (each file is counted once, when dealt with).
  int uncounted(int files) const;
};

// What the caller hears while a batch runs; every member may be left empty.
struct BatchHooks {
  std::function<void(const QString& path)> starting;  // before a file is read
  std::function<void(int index)> progress;            // after file `index` was dealt with
  // A file whose result could not be stored, with the database's reason.
  std::function<void(const QString& path, const QString& reason)> storeFailed;
  // A file counted bad without a box (it cannot be read, or its first line
  // is empty), with the reason.
  std::function<void(const QString& path, const QString& reason)> unreadable;
  // What happened to a file besides its box, for a log: already stored,
  // moved to the refused folder, not deleted.
  std::function<void(const QString& path, const QString& text)> notice;
  // A box to show, in the order the batch meets them (one per bad file, a
  // lost group, a stop). Called only once the stores so far are committed,
  // so the batch holds no write lock while the caller shows it and waits for
  // the operator; the batch goes on when it returns.
  std::function<void(BoxKind kind, const QString& text)> box;
  // Asked before each file: true ends the batch there, committing what is
  // stored and leaving every later file where it is.
  std::function<bool()> stopRequested;
  // Creates the records of each import; null: the ordinary one.
  RecordMaker* records = nullptr;
};

// How stores are grouped into commits: a group is committed (and only then
// its files deleted) after this many imported files or this much time.
struct BatchGrouping {
  int files = 2000;
  int milliseconds = 500;
  // A file's: large groups, for few disk syncs. A server's: short ones, as
  // a group keeps its children locked until its commit, and other stations
  // storing results of those children wait.
  static BatchGrouping forEngine(dialect::Engine engine) {
    return engine == dialect::Engine::PostgreSQL ? BatchGrouping{2000, 20} : BatchGrouping{};
  }
};

// Imports the given result files in order (the list is fixed by the caller
// when the batch starts). The database's own files are refused with a box and
// kept. A file that is gone when its turn comes is counted as taken by
// another import; one that cannot be read or whose first line is empty is
// counted bad and kept, without a box. Any other file goes through
// importOneFile, whose error box the batch asks for: imported files, and files
// whose result the journal shows stored already, are deleted once their
// group is committed; files of an unknown format or rejected by the parser
// are counted bad and moved into the refused folder beside them; a file whose
// result could not be stored, or whose records could not be created, is
// counted bad and kept, so no sound result is lost when the database or the
// memory fails. A file is deleted or moved only while it is still the file
// that was read. Stores are committed in groups (BatchGrouping), and a group
// is committed before any box is asked for (BatchHooks::box), so no write
// lock is held while the operator reads it. When the database refuses to
// start a write at all (held by another program past the wait, read-only),
// one error box says so and the batch stops, leaving that file and every
// later one where they are. After each file the progress hook is told the
// file's index. Shows nothing and handles no events itself: it may run on a
// thread of its own, with a connection opened there.
// Before each commit and before deleting each group's files, the batch makes
// sure the database is still the file under its name (OpenedFiles): deleted,
// renamed or replaced meanwhile, one error box says so and the batch stops,
// every file whose result is not in the named database left where it is.
// Throws DbError when a transaction is already open (another import runs).
// Without a grouping, the database's own (BatchGrouping::forEngine; on a
// server reached with libpq, whose groups go through the group merge,
// ServerGroup's longer ones).
BatchCounts importBatch(DbConnection& db, const QStringList& paths, const BatchHooks& hooks = {},
                        const std::optional<BatchGrouping>& grouping = std::nullopt);

// "Liczba poprawnie wprowadzonych danych: 2,  liczba nieprawidłowych plików: 1",
// then a line with the number of files stored before, when there are any,
// and one with the number of files another import took, when it took some.
QString importSummaryText(const BatchCounts& counts);

// The warning about stored files that could not be deleted; empty when there are none.
QString notDeletedText(const QStringList& paths);
