#include "import/BatchImport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <deque>
#include <limits>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "catalogue/Catalogue.h"
#include "db/DbConnection.h"
#include "db/DbError.h"
#include "import/BatchStops.h"
#include "import/CommitGroup.h"
#include "import/FileDisposal.h"
#include "import/ImportNotices.h"
#include "import/ImportOneFile.h"
#include "import/NamedDatabase.h"
#include "import/ReadAhead.h"
#include "import/ServerGroup.h"
#include "results/FormatCode.h"
#include "results/ResultFile.h"

namespace {

using batchimport::CommitGroup;
using batchimport::PendingFile;

// Names a result stored by this batch: its system's format code, Id and Nr.
QString ownKey(const QString& firstLine, const QString& id, int nr) {
  return formatCode(firstLine) + QLatin1Char('/') + id + QLatin1Char('/') + QString::number(nr);
}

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
        ahead_(paths, database_, grouping) {
    if (ServerGroup::applies(db)) {
      server_.emplace();
      group_.beforeCommit([this](int& lostFiles) { return mergeServerGroup(lostFiles); });
    }
  }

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
      // A file stored by itself beside a server's groups is committed at
      // once: the person it locked is not held while a merge waits for others.
      if (group_.due(grouping_, server_ ? server_->size() : 0) || single_.count(i) > 0) group_.commit();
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

  // The files not yet dealt with, all still in place; not the files after
  // the one in hand, as files left for later groups come after it.
  int filesLeft() const { return counts_.uncounted(int(paths_.size())); }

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
      tell_.error(stoppedText(refused->message(), filesLeft() + 1));
      tellProgress(i);
      return Step::Stop;
    }
    return storeFile(i, *start);
  }

  // On a server the file joins the group, stored as it commits.
  Step addToGroup(int i, const ResultFileStart& start) {
    QString message;
    const std::optional<ImportResult> result = server_->add(i, start, paths_[i], hooks_.records, &message);
    if (!result) return Step::Next;
    tell_.error(message);
    ++counts_.bad;
    if (*result == ImportResult::WrongFormat) setAside(paths_[i], start.stamp, hooks_);
    return Step::Next;
  }

  // The server's group, merged before it commits. Undone by the server, it
  // is done again; failing otherwise, its files are done again one by one
  // by the store, which tells each file's own failure; when the server
  // refuses writes or goes away, the group is lost, its files kept and
  // counted bad (waiting, when the disk is full). The files the store must
  // judge itself (ServerGroup::merge) follow the group.
  std::optional<DbError> mergeServerGroup(int& lostFiles) {
    if (server_->empty()) return std::nullopt;
    std::vector<int> single, deferred;
    std::vector<ServerGroup::Stored> done;
    try {
      done = server_->merge(db_, group_.holdsNoStore(), single, deferred);
    } catch (const DbError& e) {
      const std::vector<int> again = server_->takeIndexes();
      if (e.isAborted() && group_.restart(again, true)) return std::nullopt;
      if (DbError::isRefusalCode(e.engineCode())) {
        if (e.engineCode() == DbError::kFull) return e;
        for (const int i : again) {
          ++counts_.bad;
          ++lostFiles;
          if (hooks_.storeFailed) hooks_.storeFailed(paths_[i], e.message());
        }
        return e;
      }
      single_.insert(again.begin(), again.end());
      group_.restart(again, false);
      return std::nullopt;
    }
    for (ServerGroup::Stored& file : done) {
      stored(file.index, file.start, file.result == ImportResult::AlreadyStored, file.receipt);
      group_.stored(*std::exchange(stored_, std::nullopt));
    }
    single_.insert(single.begin(), single.end());
    again_.insert(again_.begin(), deferred.begin(), deferred.end());
    again_.insert(again_.begin(), single.begin(), single.end());
    return std::nullopt;
  }

  Step storeFile(int i, const ResultFileStart& start) {
    if (server_ && single_.count(i) == 0) return addToGroup(i, start);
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
        if (group_.commit() && !group_.lost()) tell_.error(stoppedText(reason, filesLeft()));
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
      tell_.error(stoppedText(refused->message(), filesLeft() + 1));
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
      if (group_.commit() && !group_.lost()) tell_.error(stoppedText(e.message(), filesLeft()));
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
  // A server's group waiting for its merge, and the files stored one by one
  // beside such groups.
  std::optional<ServerGroup> server_;
  std::set<int> single_;
};

}  // namespace

BatchCounts importBatch(DbConnection& db, const QStringList& paths, const BatchHooks& hooks,
                        const std::optional<BatchGrouping>& grouping) {
  if (db.inTransaction()) throw DbError(QStringLiteral("Trwa już inny import; poczekaj na jego koniec."));
  const BatchGrouping chosen =
      grouping.value_or(ServerGroup::applies(db) ? BatchGrouping{ServerGroup::kFiles, ServerGroup::kMilliseconds}
                                                 : BatchGrouping::forEngine(db.engine()));
  return BatchRun(db, paths, hooks, chosen).run();
}
