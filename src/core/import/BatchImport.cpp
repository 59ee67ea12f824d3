#include "import/BatchImport.h"

#include <QElapsedTimer>
#include <QFile>

#include "catalogue/Catalogue.h"
#include "db/DbError.h"
#include "db/TDM.h"
#include "import/ImportOneFile.h"
#include "results/ResultFile.h"
#include "shell/Dialogs.h"
#include "shell/EventPump.h"

namespace {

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

  // Opens a group when none is open. When the database is locked the stores
  // run one by one instead and fail on their own.
  void open() {
    if (open_) return;
    try {
      dm_.beginTransaction();
      open_ = true;
      since_.start();
    } catch (const DbError&) {
      open_ = false;
    }
  }

  // An imported file: deleted now when its store committed itself, else with its group.
  void imported(const QString& path) {
    if (open_)
      pending_ << path;
    else
      QFile::remove(path);
  }

  bool due(const BatchGrouping& g) const {
    return open_ && (pending_.size() >= g.files || since_.elapsed() >= g.milliseconds);
  }

  void commit() {
    if (!open_) return;
    open_ = false;
    try {
      dm_.commitTransaction();
    } catch (const DbError& e) {
      try {
        dm_.rollbackTransaction();
      } catch (const DbError&) {
        // nothing of the group was kept either way
      }
      // The group's results are not stored after all: their files stay and count as bad.
      for (const QString& path : pending_) {
        --counts_.imported;
        ++counts_.bad;
        if (hooks_.starting) hooks_.starting(path);
        showError(catalogue::message(catalogue::Message::DataInsertError));
        if (hooks_.storeFailed) hooks_.storeFailed(path, e.message());
      }
      pending_.clear();
      return;
    }
    for (const QString& path : pending_) QFile::remove(path);  // a file that cannot be deleted stays
    pending_.clear();
  }

 private:
  TDM& dm_;
  BatchCounts& counts_;
  const BatchHooks& hooks_;
  bool open_ = false;
  QStringList pending_;
  QElapsedTimer since_;
};

}  // namespace

BatchCounts importBatch(TDM& dm, const QStringList& paths, const BatchHooks& hooks, const BatchGrouping& grouping) {
  if (dm.inTransaction()) throw DbError(QStringLiteral("Trwa już inny import; poczekaj na jego koniec."));
  BatchCounts counts;
  CommitGroup group(dm, counts, hooks);
  for (int i = 0; i < paths.size(); ++i) {
    const QString& path = paths[i];
    if (hooks.starting) hooks.starting(path);
    bool stored = false;
    const std::optional<ResultFileStart> start = readResultFileStart(path);
    if (!start || start->firstLine.isEmpty()) {
      ++counts.bad;  // unreadable or without a first line: kept, no message
    } else {
      group.open();
      QString reason;
      const ImportResult result = importOneFile(dm, *start, path, hooks.records, &reason);
      if (result == ImportResult::Imported) {
        ++counts.imported;
        stored = true;
      } else {
        ++counts.bad;
        if (result == ImportResult::StoreFailed) {
          // Kept: the result is valid, only the database could not take it.
          if (hooks.storeFailed) hooks.storeFailed(path, reason);
        } else if (result == ImportResult::WrongFormat) {
          QFile::remove(path);
        }
        // Kept as well when its records could not be created: the file is sound.
      }
    }
    pumpEvents();
    if (hooks.progress) hooks.progress(i);
    if (stored) group.imported(path);
    if (group.due(grouping)) group.commit();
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
