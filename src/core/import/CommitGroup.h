#pragma once

#include <QElapsedTimer>
#include <QSet>
#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "db/DbConnection.h"
#include "db/DbError.h"
#include "import/BatchImport.h"
#include "import/BatchStops.h"
#include "import/FileDisposal.h"
#include "import/ImportNotices.h"
#include "import/NamedDatabase.h"

// The commit groups of a batch import (BatchImport.cpp).
namespace batchimport {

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

  // Whether the group holds no file stored by itself (nor its person).
  bool holdsNoStore() const { return pending_.empty(); }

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

  bool due(const BatchGrouping& g, qsizetype queued = 0) const {
    return open_ && (qsizetype(pending_.size()) + queued >= g.files || since_.elapsed() >= g.milliseconds);
  }

  // Called as the group commits, before the commit: stores what waits to be
  // stored with the group (a server's merge).
  // Failing so that the group is lost, it answers why, having counted the
  // files it held bad (how many: `lostFiles`).
  void beforeCommit(std::function<std::optional<DbError>(int& lostFiles)> merge) { merge_ = std::move(merge); }

  // Undoes the group: its files, then `more`, are imported again first. A
  // group the server undid counts towards its retries; answers false, undoing
  // nothing, when it was undone too often.
  bool restart(const std::vector<int>& more, bool aborted) {
    if (aborted && retries_ >= kGroupRetries) return false;
    if (aborted) ++retries_;
    if (open_) {
      open_ = false;
      rollBack();
    }
    const auto first = std::ptrdiff_t(pending_.size());
    requeue(std::nullopt);
    again_.insert(again_.begin() + first, more.begin(), more.end());
    return true;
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
    if (merge_ && named_.stillNamed()) {
      int lostFiles = 0;
      const std::optional<DbError> failed = merge_(lostFiles);
      if (!open_) return {};  // undone, to be done again
      if (failed) {
        open_ = false;
        return loseGroup(*failed, lostFiles);
      }
    }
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
      return loseGroup(e, 0);
    }
    retries_ = 0;
    // Replaced between the look and the commit: the group went into a file no longer under the name.
    if (!named_.stillNamed()) return leaveGroup(false);
    for (const PendingFile& file : pending_) remove(file);
    pending_.clear();
    return {};
  }

 private:
  // The group's results are not stored after all: their files stay and
  // count as bad, told in one box rather than one per file (with `more`
  // files counted so by the caller). A file another import stored stays
  // counted as its. Answers the box's text.
  QString loseGroup(const DbError& e, int more) {
    lost_ = true;
    rollBack();
    if (full_ || e.engineCode() == DbError::kFull) return leaveFull();
    const std::vector<PendingFile> lost = std::exchange(pending_, {});
    // A group of no file lost nothing: the box says that the batch stops and how many files wait.
    if (lost.empty() && more == 0) return stoppedText(e.message(), counts_.uncounted(files_));
    for (const PendingFile& file : lost) {
      if (file.taken) {
        if (hooks_.notice) hooks_.notice(file.path, notices::takenByOther());
        continue;
      }
      forget(file);
      ++counts_.bad;
      if (hooks_.storeFailed) hooks_.storeFailed(file.path, e.message());
    }
    return groupLostText(e.message(), int(lost.size()) + more);
  }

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
  std::function<std::optional<DbError>(int& lostFiles)> merge_;
};

}  // namespace batchimport
