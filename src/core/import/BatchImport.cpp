#include "import/BatchImport.h"

#include <QDir>
#include <QElapsedTimer>
#include <deque>
#include <optional>
#include <vector>

#include "catalogue/Catalogue.h"
#include "db/DbError.h"
#include "db/TDM.h"
#include "import/FileDisposal.h"
#include "import/ImportNotices.h"
#include "import/ImportOneFile.h"
#include "results/ResultFile.h"
#include "shell/Dialogs.h"
#include "shell/EventPump.h"

namespace {

QString groupLostText(const QString& reason, int files) {
  return QStringLiteral(
             "Błąd wprowadzenia danych! Baza danych nie zapisała ostatnich wyników (%1); "
             "ich pliki (%2) zostały na miejscu. Import przerwano.")
      .arg(reason)
      .arg(files);
}

QString stoppedText(const QString& reason, int filesLeft) {
  return QStringLiteral("Baza danych nie przyjmuje zapisu (%1). Import przerwano; pozostawione pliki z wynikami: %2.")
      .arg(reason)
      .arg(filesLeft);
}

struct PendingFile {
  QString path;
  FileStamp stamp;
  int index;  // its place in the batch
};

// How often one group is done again after the server undid it.
constexpr int kGroupRetries = 5;

// Stores grouped into one transaction; the imported files of the group are
// deleted only after its commit, so a file never goes before its result is
// on disk.
class CommitGroup {
 public:
  CommitGroup(TDM& dm, BatchCounts& counts, const BatchHooks& hooks) : dm_(dm), counts_(counts), hooks_(hooks) {}
  ~CommitGroup() {
    if (!open_) return;
    try {
      dm_.rollbackTransaction();  // left by an error: the group's files are all still there
    } catch (const DbError&) {
      // closing the database discards the transaction all the same
    }
  }
  CommitGroup(const CommitGroup&) = delete;
  CommitGroup& operator=(const CommitGroup&) = delete;

  // Opens a group when none is open; answers why the database refused, or
  // nothing when it is open.
  std::optional<DbError> open() {
    if (open_) return std::nullopt;
    try {
      dm_.beginTransaction();
      open_ = true;
      since_.start();
    } catch (const DbError& e) {
      return e;
    }
    return std::nullopt;
  }

  // A file whose result is stored: deleted now when its store committed
  // itself, else with its group.
  void stored(const QString& path, const FileStamp& stamp, int index) {
    if (open_)
      pending_.push_back({path, stamp, index});
    else
      remove({path, stamp, index});
  }

  // The server undid the group's transaction (a deadlock or a conflict with
  // another station): nothing of it is stored and its files are all still
  // there. Answers the places of the files it had stored, to be imported
  // again; they no longer count as imported.
  std::vector<int> undone() {
    std::vector<int> again;
    if (!open_) return again;
    open_ = false;
    try {
      dm_.rollbackTransaction();
    } catch (const DbError&) {
      // the server ended it already
    }
    for (const PendingFile& file : pending_) {
      --counts_.imported;
      again.push_back(file.index);
    }
    pending_.clear();
    return again;
  }

  bool due(const BatchGrouping& g) const {
    return open_ && (qsizetype(pending_.size()) >= g.files || since_.elapsed() >= g.milliseconds);
  }

  // Commits the group and deletes its files; answers false when the database
  // refused the commit, leaving every file of the group in place.
  bool commit() {
    if (!open_) return true;
    open_ = false;
    try {
      dm_.commitTransaction();
    } catch (const DbError& e) {
      try {
        dm_.rollbackTransaction();
      } catch (const DbError&) {
        // nothing of the group was kept either way
      }
      // The group's results are not stored after all: their files stay and
      // count as bad, told in one box rather than one per file.
      for (const PendingFile& file : pending_) {
        --counts_.imported;
        ++counts_.bad;
        if (hooks_.storeFailed) hooks_.storeFailed(file.path, e.message());
      }
      showError(groupLostText(e.message(), int(pending_.size())));
      pending_.clear();
      return false;
    }
    for (const PendingFile& file : pending_) remove(file);
    pending_.clear();
    return true;
  }

 private:
  void remove(const PendingFile& file) {
    switch (removeIfUnchanged(file.path, file.stamp)) {
      case Disposal::Done:
        break;
      case Disposal::Changed:
        // Replaced or written to since it was read: the new content waits for the next import.
        if (hooks_.notice) hooks_.notice(file.path, notices::changedSinceRead());
        break;
      case Disposal::Failed:
        counts_.notDeleted << file.path;
        if (hooks_.notice) hooks_.notice(file.path, notices::notDeleted());
        break;
    }
  }

  TDM& dm_;
  BatchCounts& counts_;
  const BatchHooks& hooks_;
  bool open_ = false;
  std::vector<PendingFile> pending_;
  QElapsedTimer since_;
};

// A file whose first line was refused leaves the results folder for the
// refused folder, where the operator can look at it and import it again.
void setAside(const QString& path, const FileStamp& stamp, const BatchHooks& hooks) {
  QString movedTo;
  switch (moveToRefused(path, stamp, &movedTo)) {
    case Disposal::Done:
      if (hooks.notice) hooks.notice(path, notices::movedToRefused(movedTo));
      break;
    case Disposal::Changed:
      if (hooks.notice) hooks.notice(path, notices::changedSinceRead());
      break;
    case Disposal::Failed:
      if (hooks.notice) hooks.notice(path, notices::notMovedToRefused());
      break;
  }
}

}  // namespace

BatchCounts importBatch(TDM& dm, const QStringList& paths, const BatchHooks& hooks, const BatchGrouping& grouping) {
  if (dm.inTransaction()) throw DbError(QStringLiteral("Trwa już inny import; poczekaj na jego koniec."));
  BatchCounts counts;
  CommitGroup group(dm, counts, hooks);
  const DatabaseFiles database(dm.databasePath());
  // Files to import again, before going on with the next one, after the
  // server undid their group; and how often the current group was undone.
  std::deque<int> again;
  int next = 0;
  int retries = 0;
  while (!again.empty() || next < paths.size()) {
    const bool repeated = !again.empty();
    int i = 0;
    if (repeated) {
      i = again.front();
      again.pop_front();
    } else {
      i = next++;
    }
    const QString& path = paths[i];
    if (hooks.starting) hooks.starting(path);
    std::optional<FileStamp> stored;
    QString readError;
    if (database.contains(path)) {
      ++counts.bad;
      showError(databaseFileMessage());
    } else if (const std::optional<ResultFileStart> start = readResultFileStart(path, &readError);
               !start || start->firstLine.isEmpty()) {
      ++counts.bad;  // unreadable or without a first line: kept, no message
      if (hooks.unreadable)
        hooks.unreadable(path,
                         start ? QStringLiteral("plik jest pusty albo jego pierwszy wiersz jest pusty") : readError);
    } else if (const std::optional<DbError> refused = group.open()) {
      // The database takes no writes now (held by another program past the
      // wait, read-only, full): every further file would fail the same way
      // after its own wait, so the batch stops and leaves them all in place.
      ++counts.bad;
      showError(stoppedText(refused->message(), int(paths.size() - i)));
      pumpEvents();
      if (hooks.progress) hooks.progress(i);
      break;
    } else {
      QString reason;
      StoreReceipt receipt;
      const ImportResult result = importOneFile(dm, *start, path, hooks.records, &reason, &receipt);
      if (result == ImportResult::StoreFailed && receipt.failureCode == DbError::kAborted && retries < kGroupRetries) {
        // Not a failure of the file: the whole group is done again, this file last.
        ++retries;
        const std::vector<int> undone = group.undone();
        again.insert(again.begin(), undone.begin(), undone.end());
        again.insert(again.begin() + qsizetype(undone.size()), i);
        continue;
      }
      if (result == ImportResult::StoreFailed && receipt.failureCode == DbError::kAborted)
        showError(catalogue::message(catalogue::Message::DataInsertError));  // undone too often: kept as failed
      if (result == ImportResult::Imported || result == ImportResult::AlreadyStored) {
        ++counts.imported;
        stored = start->stamp;
        if (hooks.notice && result == ImportResult::AlreadyStored) hooks.notice(path, notices::alreadyStored(receipt));
        if (hooks.notice && !receipt.mixup.isEmpty()) hooks.notice(path, notices::mixup(receipt));
      } else {
        ++counts.bad;
        if (result == ImportResult::StoreFailed) {
          // Kept: the result is valid, only the database could not take it.
          if (hooks.storeFailed) hooks.storeFailed(path, reason);
          if (DbError::isRefusalCode(receipt.failureCode)) {
            // The database itself fails (full, read-only, failing disk):
            // what the group stored so far is kept if it can be, the rest
            // of the batch waits where it is.
            pumpEvents();
            if (hooks.progress) hooks.progress(i);
            if (group.commit()) showError(stoppedText(reason, int(paths.size() - i - 1)));
            break;
          }
        } else if (result == ImportResult::WrongFormat) {
          setAside(path, start->stamp, hooks);
        }
        // Kept as well when its records could not be created: the file is sound.
      }
    }
    pumpEvents();
    if (hooks.progress && !repeated) hooks.progress(i);
    if (stored) group.stored(path, *stored, i);
    if (group.due(grouping)) {
      if (!group.commit()) break;
      retries = 0;
    }
  }
  group.commit();
  return counts;
}

QString importSummaryText(const BatchCounts& counts) {
  using catalogue::Message;
  return catalogue::message(Message::ImportSummaryImported) + QStringLiteral(": ") + QString::number(counts.imported) +
         QStringLiteral(", ") + catalogue::message(Message::ImportSummaryBad) + QStringLiteral(": ") +
         QString::number(counts.bad);
}

QString notDeletedText(const QStringList& paths) {
  if (paths.isEmpty()) return {};
  constexpr int kNamesShown = 10;
  QStringList names;
  for (qsizetype i = 0; i < paths.size() && i < kNamesShown; ++i) names << QDir::toNativeSeparators(paths[i]);
  if (paths.size() > kNamesShown) names << QStringLiteral("… i %1 innych").arg(paths.size() - kNamesShown);
  return QStringLiteral(
             "Wyniki z tych plików zapisano w bazie danych, ale plików nie można usunąć "
             "(liczba: %1). Przy następnym imporcie nie zostaną zapisane ponownie.\n\n%2")
      .arg(paths.size())
      .arg(names.join(QLatin1Char('\n')));
}
