#include "import/BatchImport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <deque>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "catalogue/Catalogue.h"
#include "db/DbConnection.h"
#include "db/DbError.h"
#include "import/BatchStops.h"
#include "import/FileDisposal.h"
#include "import/ImportNotices.h"
#include "import/ImportOneFile.h"
#include "import/NamedDatabase.h"
#include "import/ReadAhead.h"
#include "results/FormatCode.h"
#include "results/ResultFile.h"

namespace {

// A file whose result is in the database, waiting for its group's commit.
// Of two imports meeting on one file, the one that stored its result counts
// it as imported, whichever deletes it; the other counts it as taken (stored
// while it ran) or as stored before (stored from the very same file before it
// began), so the summaries together count each file imported once.
struct PendingFile {
  QString path;
  FileStamp stamp;
  int index;    // its place in the batch
  QString own;  // the result this batch stored from it (ownKey), or empty
  bool taken;   // counted as taken by another import rather than imported
  // Found stored before: the notice that says so, told once the file is
  // deleted. Gone by then, another import took it.
  QString storedBefore;
  // Found stored from this very file before this batch: counted as stored
  // before rather than imported.
  bool earlier = false;
};

// Names a result stored by this batch: its system's format code, Id and Nr.
QString ownKey(const QString& firstLine, const QString& id, int nr) {
  return formatCode(firstLine) + QLatin1Char('/') + id + QLatin1Char('/') + QString::number(nr);
}

// How often one group is done again after the server undid it.
constexpr int kGroupRetries = 5;

// Stores grouped into one transaction; the imported files of the group are
// deleted only after its commit, so a file never goes before its result is
// on disk.
class CommitGroup {
 public:
  // `again` receives the places of the files to import again when the
  // server undoes the group.
  CommitGroup(DbConnection& db, BatchCounts& counts, const BatchHooks& hooks, std::deque<int>& again, qsizetype files)
      : db_(db), counts_(counts), hooks_(hooks), again_(again), named_(db), files_(int(files)) {}
  ~CommitGroup() {
    if (open_) rollBack();  // left by an error: the group's files are all still there
  }
  CommitGroup(const CommitGroup&) = delete;
  CommitGroup& operator=(const CommitGroup&) = delete;

  // Opens a group when none is open; answers why the database refused, or
  // nothing when it is open.
  std::optional<DbError> open() {
    if (open_) return std::nullopt;
    try {
      // Beside other stations' batches on a server, each store locking its person.
      db_.begin(dialect::WriteLock::Shared);
      open_ = true;
      since_.start();
    } catch (const DbError& e) {
      return e;
    }
    return std::nullopt;
  }

  // A file whose result is stored: deleted now when its store committed
  // itself, else with its group.
  void stored(PendingFile file) {
    if (lost_) {
      forget(file);
      return;
    }
    if (!file.own.isEmpty()) own_.insert(file.own);
    if (open_) {
      pending_.push_back(std::move(file));
    } else if (named_.stillNamed()) {
      remove(file);
    } else {
      pending_.push_back(std::move(file));
      const QString text = leaveGroup(false);
      if (hooks_.box) hooks_.box(BoxKind::Error, text);
    }
  }

  // A store found the disk full: the group's commit, should it fail, fails for that.
  void diskFull() { full_ = true; }

  // Whether this batch stored the result named by ownKey() and it is kept.
  bool isOwn(const QString& key) const { return own_.contains(key); }

  // A commit of the group failed since the batch began: the batch stops.
  bool lost() const { return lost_; }

  // The server undid the group's transaction (a deadlock or a conflict with
  // another station): nothing of it is stored and its files are all still
  // there. Its files are imported again before any other, `last` (the file
  // whose store met the undoing) after them; they no longer count as
  // imported. Answers false, undoing nothing, when the group was undone too
  // often since the last commit.
  bool redo(std::optional<int> last) {
    if (retries_ >= kGroupRetries) return false;
    ++retries_;
    if (open_) {
      open_ = false;
      rollBack();
    }
    requeue(last);
    return true;
  }

  bool due(const BatchGrouping& g) const {
    return open_ && (qsizetype(pending_.size()) >= g.files || since_.elapsed() >= g.milliseconds);
  }

  // Commits the group and deletes its files; answers false when the database
  // refused the commit, leaving every file of the group in place, which one
  // box says.
  bool commit() {
    const QString lost = commitUntold();
    if (!lost.isEmpty() && hooks_.box) hooks_.box(BoxKind::Error, lost);
    return lost.isEmpty();
  }

  // The same, answering the text of that box instead of showing it; empty
  // when the group is committed, or none is open.
  QString commitUntold() {
    if (!open_) return {};
    open_ = false;
    if (!named_.stillNamed()) return leaveGroup(true);
    try {
      db_.commit();
    } catch (const DbError& e) {
      if (e.isAborted() && !full_ && retries_ < kGroupRetries) {
        // Undone by the server as it committed: done again, as when a store met it.
        ++retries_;
        rollBack();
        requeue(std::nullopt);
        return {};
      }
      lost_ = true;
      rollBack();
      if (full_ || e.engineCode() == DbError::kFull) return leaveFull();
      // The group's results are not stored after all: their files stay and
      // count as bad, told in one box rather than one per file. A file
      // another import stored stays counted as its.
      const std::vector<PendingFile> lost = std::exchange(pending_, {});
      for (const PendingFile& file : lost) {
        if (file.taken) {
          if (hooks_.notice) hooks_.notice(file.path, notices::takenByOther());
          continue;
        }
        forget(file);
        ++counts_.bad;
        if (hooks_.storeFailed) hooks_.storeFailed(file.path, e.message());
      }
      return groupLostText(e.message(), int(lost.size()));
    }
    retries_ = 0;
    // Replaced between the look and the commit: the group went into a file no longer under the name.
    if (!named_.stillNamed()) return leaveGroup(false);
    for (const PendingFile& file : pending_) remove(file);
    pending_.clear();
    return {};
  }

 private:
  void rollBack() {
    try {
      db_.rollback();
    } catch (const DbError&) {
      // the engine or the server ended it already: nothing of the group is kept either way
    }
  }

  // The group's files, then `last`, to be imported again first.
  void requeue(std::optional<int> last) {
    std::vector<int> again;
    for (const PendingFile& file : pending_) {
      forget(file);
      again.push_back(file.index);
    }
    pending_.clear();
    if (last) again.push_back(*last);
    again_.insert(again_.begin(), again.begin(), again.end());
  }

  // The disk is full: the group is not stored, its files wait for the next
  // batch, neither bad nor told of one by one. Answers the one box's text.
  QString leaveFull() {
    for (const PendingFile& file : std::exchange(pending_, {})) {
      if (file.taken) {
        if (hooks_.notice) hooks_.notice(file.path, notices::takenByOther());
        continue;
      }
      forget(file);
    }
    return diskFullText(counts_.imported, counts_.uncounted(files_));
  }

  // The database is no longer the file under its name: the group's results
  // are not in the named database, so its files all stay, neither imported
  // nor bad, and the batch stops. Answers the text of the one box.
  QString leaveGroup(bool open) {
    lost_ = true;
    if (open) rollBack();
    for (const PendingFile& file : std::exchange(pending_, {})) forget(file);
    named_.letGo();
    return named_.stopText(counts_.uncounted(files_));
  }

  // The count a pending file is in.
  int& counted(const PendingFile& file) {
    if (file.taken) return counts_.takenByOther;
    return file.earlier ? counts_.storedBefore : counts_.imported;
  }

  // A pending file whose result is not kept after all: it no longer counts.
  void forget(const PendingFile& file) {
    --counted(file);
    if (!file.own.isEmpty()) own_.remove(file.own);
  }

  void remove(const PendingFile& file) {
    const Disposal disposal = removeIfUnchanged(file.path, file.stamp);
    // Gone: another import, which found it stored, deleted it first (between
    // the look and the delete, too). One this batch stored stays its
    // imported file; one it found stored was taken by the other.
    const bool gone = disposal != Disposal::Done && isGone(file.path);
    const bool taken = file.taken || (gone && file.own.isEmpty());
    if (taken != file.taken) {
      --counted(file);
      ++counts_.takenByOther;
    }
    if (hooks_.notice) {
      if (taken)
        hooks_.notice(file.path, notices::takenByOther());
      else if (!file.storedBefore.isEmpty())
        hooks_.notice(file.path, file.storedBefore);
    }
    if (gone || disposal == Disposal::Done) return;
    if (disposal == Disposal::Changed) {
      // Replaced or written to since it was read: the new content waits for the next import.
      if (hooks_.notice) hooks_.notice(file.path, notices::changedSinceRead());
      return;
    }
    counts_.notDeleted << file.path;
    if (hooks_.notice) hooks_.notice(file.path, notices::notDeleted());
  }

  DbConnection& db_;
  BatchCounts& counts_;
  const BatchHooks& hooks_;
  std::deque<int>& again_;
  bool open_ = false;
  bool lost_ = false;
  bool full_ = false;
  // How often the current group was undone since the last commit.
  int retries_ = 0;
  std::vector<PendingFile> pending_;
  QSet<QString> own_;
  QElapsedTimer since_;
  NamedDatabase named_;
  int files_;  // in the whole batch
};

// Every box the batch asks for waits until the group is committed: an
// operator who leaves a box open must not keep other programs and stations
// from writing. The next file begins a new group.
class CommitBeforeTelling {
 public:
  CommitBeforeTelling(CommitGroup& group, const BatchHooks& hooks) : group_(group), hooks_(hooks) {}

  void error(const QString& text) {
    const QString lost = group_.commitUntold();
    if (hooks_.box) hooks_.box(BoxKind::Error, text);
    // The group's loss is told after the file's own box, as when it is
    // committed after that file.
    if (!lost.isEmpty() && hooks_.box) hooks_.box(BoxKind::Error, lost);
  }

 private:
  CommitGroup& group_;
  const BatchHooks& hooks_;
};

// Where the journal ends as the batch begins: a file found stored under a
// later row, not by this batch, was taken by another import meanwhile.
qint64 journalEnd(DbConnection& db) {
  try {
    return lastJournalRow(db);
  } catch (const DbError&) {
    return std::numeric_limits<qint64>::max();  // unknown: every such file counts as stored before
  }
}

// A file whose first line was refused leaves the results folder for the
// refused folder, where the operator can look at it and import it again.
void setAside(const QString& path, const FileStamp& stamp, const BatchHooks& hooks) {
  QString movedTo;
  switch (moveToRefused(path, stamp, &movedTo)) {
    case Disposal::Done:
      if (hooks.notice) hooks.notice(path, notices::movedToRefused(movedTo));
      break;
    case Disposal::Changed:
      // Gone: another import of the same folder moved it aside first.
      if (hooks.notice && !isGone(path)) hooks.notice(path, notices::changedSinceRead());
      break;
    case Disposal::Failed:
      if (hooks.notice) hooks.notice(path, notices::notMovedToRefused());
      break;
  }
}

// One batch: the files in order, each read, stored in the open group and
// disposed of once the group is committed.
class BatchRun {
 public:
  BatchRun(DbConnection& db, const QStringList& paths, const BatchHooks& hooks, const BatchGrouping& grouping)
      : db_(db),
        paths_(paths),
        hooks_(hooks),
        grouping_(grouping),
        group_(db, counts_, hooks, again_, paths.size()),
        tell_(group_, hooks),
        database_(db.path()),
        journalAtStart_(journalEnd(db)),
        ahead_(paths, database_, grouping) {}

  BatchCounts run() {
    int next = 0;
    while (!again_.empty() || next < paths_.size()) {
      // Stopped by the caller: what is stored is committed, the rest stays.
      if (again_.empty() && hooks_.stopRequested && hooks_.stopRequested()) break;
      const bool repeated = !again_.empty();
      int i = 0;
      if (repeated) {
        i = again_.front();
        again_.pop_front();
      } else {
        i = next++;
      }
      const Step step = importFile(i, repeated);
      if (step == Step::Retry) continue;
      if (step == Step::Stop) break;
      tellProgress(i);
      if (stored_) group_.stored(*std::exchange(stored_, std::nullopt));
      if (group_.due(grouping_)) group_.commit();
      // A commit failed, here or before a box: its box said the batch stops.
      if (group_.lost()) break;
      // The last group, undone as it committed, is done again.
      if (again_.empty() && next >= paths_.size()) group_.commit();
    }
    group_.commit();
    counts_.waiting = counts_.uncounted(int(paths_.size()));
    return counts_;
  }

 private:
  enum class Step { Next, Retry, Stop };

  // Each file's progress is told once: a file done again after the server
  // undid its group was told already, unless it was the one the undoing met.
  void tellProgress(int i) {
    if (!hooks_.progress || told_[std::size_t(i)]) return;
    told_[std::size_t(i)] = true;
    hooks_.progress(i);
  }

  // The file's content, read ahead of its turn; a file done again after
  // its group was undone is read anew.
  ReadFile read(int i, bool repeated) {
    if (repeated) return readUnlessDatabase(paths_[i], database_);
    if (!ahead_.has(i)) {
      // What is stored so far is committed first, so no lock is held while reading.
      group_.commit();
      ahead_.fill(i);
    }
    return ahead_.take(i);
  }

  Step importFile(int i, bool repeated) {
    const QString& path = paths_[i];
    ReadFile file = read(i, repeated);
    if (group_.lost()) return Step::Stop;  // the commit before reading failed, and its box said so
    if (hooks_.starting) hooks_.starting(path);
    if (file.database) {
      ++counts_.bad;
      tell_.error(databaseFileMessage());
      return Step::Next;
    }
    // Read ahead, then gone before its turn: another import took it.
    if (file.start && !repeated && isGone(path)) file = ReadFile{std::nullopt, {}};
    const std::optional<ResultFileStart>& start = file.start;
    const QString& readError = file.error;
    if (!start || start->firstLine.isEmpty()) {
      if (!start && isGone(path)) {
        // Listed, then stored and deleted by another import before this one came to it.
        ++counts_.takenByOther;
        if (hooks_.notice) hooks_.notice(path, notices::takenByOther());
      } else {
        ++counts_.bad;  // unreadable or without a first line: kept, no message
        if (hooks_.unreadable)
          hooks_.unreadable(path,
                            start ? QStringLiteral("plik jest pusty albo jego pierwszy wiersz jest pusty") : readError);
      }
      return Step::Next;
    }
    if (const std::optional<DbError> refused = group_.open()) {
      // The database takes no writes now (held by another program past the
      // wait, read-only, full): every further file would fail the same way
      // after its own wait, so the batch stops and leaves them all in place.
      ++counts_.bad;
      tell_.error(stoppedText(refused->message(), int(paths_.size() - i)));
      tellProgress(i);
      return Step::Stop;
    }
    return storeFile(i, *start);
  }

  Step storeFile(int i, const ResultFileStart& start) {
    const QString& path = paths_[i];
    QString reason;
    QString message;
    StoreOutcome store;
    const ImportResult result = importOneFile(db_, start, path, hooks_.records, &reason, &store, &message);
    // One box for a full disk, in place of the file's own.
    if (result == ImportResult::StoreFailed && store.failureCode == DbError::kFull) return stopOnFullDisk(i);
    if (!message.isEmpty()) tell_.error(message);
    if (result == ImportResult::StoreFailed && store.failureCode == DbError::kPersonBusy)
      return waitForPersonAndStore(i, start, store.receipt.id);
    const bool aborted = result == ImportResult::StoreFailed && store.failureCode == DbError::kAborted;
    // Not a failure of the file: the whole group is done again, this file last.
    if (aborted && group_.redo(i)) return Step::Retry;
    if (aborted)
      tell_.error(catalogue::message(catalogue::Message::DataInsertError));  // undone too often: kept as failed
    if (result == ImportResult::Imported || result == ImportResult::AlreadyStored) {
      stored(i, start, result == ImportResult::AlreadyStored, store.receipt);
      return Step::Next;
    }
    ++counts_.bad;
    if (result == ImportResult::StoreFailed) {
      // Kept: the result is valid, only the database could not take it.
      if (hooks_.storeFailed) hooks_.storeFailed(path, reason);
      if (DbError::isRefusalCode(store.failureCode)) {
        // The database itself fails (full, read-only, failing disk): what
        // the group stored so far is kept if it can be, the rest of the
        // batch waits where it is.
        tellProgress(i);
        if (group_.commit() && !group_.lost()) tell_.error(stoppedText(reason, int(paths_.size() - i - 1)));
        return Step::Stop;
      }
    } else if (result == ImportResult::WrongFormat) {
      setAside(path, start.stamp, hooks_);
    }
    // Kept as well when its records could not be created: the file is sound.
    return Step::Next;
  }

  // The disk is full: what the group stored is kept if it still can be, and
  // this file and every later one wait where they are, none of them bad.
  Step stopOnFullDisk(int i) {
    tellProgress(i);
    group_.diskFull();
    if (group_.commit() && !group_.lost())
      tell_.error(diskFullText(counts_.imported, counts_.uncounted(int(paths_.size()))));
    return Step::Stop;
  }

  // Another station holds the file's person. Waiting for it while this
  // batch holds persons of its own could close a circle of stations waiting
  // for each other, so what is stored is committed first; the new group then
  // waits for the person, holding nothing else, and the file is stored again.
  Step waitForPersonAndStore(int i, const ResultFileStart& start, const QString& id) {
    if (!group_.commit()) return Step::Stop;
    if (const std::optional<DbError> refused = group_.open()) {
      ++counts_.bad;
      tell_.error(stoppedText(refused->message(), int(paths_.size() - i)));
      tellProgress(i);
      return Step::Stop;
    }
    try {
      waitForPerson(db_, id);
    } catch (const DbError& e) {
      // Undone by the server while waiting (the new group holds nothing
      // yet): it waits again.
      if (e.isAborted() && group_.redo(std::nullopt)) return waitForPersonAndStore(i, start, id);
      ++counts_.bad;
      if (hooks_.storeFailed) hooks_.storeFailed(paths_[i], e.message());
      tellProgress(i);
      if (group_.commit() && !group_.lost()) tell_.error(stoppedText(e.message(), int(paths_.size() - i - 1)));
      return Step::Stop;
    }
    return storeFile(i, start);
  }

  // The file's result is in the database: its file goes once the group is
  // committed, told of after the file's progress.
  void stored(int i, const ResultFileStart& start, bool before, const StoreReceipt& receipt) {
    const QString& path = paths_[i];
    const QString key = ownKey(start.firstLine, receipt.id, receipt.nr);
    // Found stored under a journal row written since the batch began, and
    // not by this batch: another import of the same files stored it.
    const bool own = group_.isOwn(key);
    const bool taken = before && receipt.journalRow > journalAtStart_ && !own;
    // Found stored from this very file (name and folder) before this batch:
    // kept by an import that could not delete it, or interrupted before it
    // could. It was counted imported then; whoever deletes it now, it is not
    // imported again. A copy under another name counts as imported.
    const bool earlier = before && !taken && receipt.samePath && !own;
    ++(taken ? counts_.takenByOther : earlier ? counts_.storedBefore : counts_.imported);
    if (hooks_.notice && !receipt.mixup.isEmpty()) hooks_.notice(path, notices::mixup(receipt));
    stored_ = PendingFile{
        path,   start.stamp, i, before ? QString() : key, taken, before ? notices::alreadyStored(receipt) : QString(),
        earlier};
  }

  DbConnection& db_;
  const QStringList& paths_;
  const BatchHooks& hooks_;
  const BatchGrouping& grouping_;
  BatchCounts counts_;
  // Files to import again, before going on with the next one, after the
  // server undid their group.
  std::deque<int> again_;
  CommitGroup group_;
  CommitBeforeTelling tell_;
  const DatabaseFiles database_;
  const qint64 journalAtStart_;
  ReadAhead ahead_;
  std::vector<bool> told_ = std::vector<bool>(std::size_t(paths_.size()), false);
  std::optional<PendingFile> stored_;
};

}  // namespace

BatchCounts importBatch(DbConnection& db, const QStringList& paths, const BatchHooks& hooks,
                        const std::optional<BatchGrouping>& grouping) {
  if (db.inTransaction()) throw DbError(QStringLiteral("Trwa już inny import; poczekaj na jego koniec."));
  const BatchGrouping chosen = grouping.value_or(BatchGrouping::forEngine(db.engine()));
  return BatchRun(db, paths, hooks, chosen).run();
}
