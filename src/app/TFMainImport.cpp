#include <QDir>
#include <QProgressBar>
#include <QScopeGuard>
#include <algorithm>
#include <exception>
#include <memory>

#include "PanelButton.h"
#include "TFDataBase.h"
#include "TFDir.h"
#include "TFMain.h"
#include "catalogue/Catalogue.h"
#include "db/DbConnection.h"
#include "import/ArchiveCleanup.h"
#include "import/BatchImport.h"
#include "import/SingleFileImport.h"
#include "import/UnreadableNameTexts.h"
#include "results/UnreadableNames.h"
#include "shell/Dialogs.h"
#include "tasks/BackgroundWork.h"

// The import actions of the main window: one chosen file, every waiting file,
// and the clean-up of the archive folder.

namespace {

QStringList pathsIn(const QString& folder, const QStringList& names) {
  QStringList paths;
  paths.reserve(names.size());
  const QDir dir(folder);
  for (const QString& name : names) paths << dir.filePath(name);
  return paths;
}

// Range 0 .. count - 1, the position the index of the last file dealt
// with. A range of 0 .. 0 would show as a busy indicator, so a single file
// gets 0 .. 1 and a full bar once it is dealt with.
void startProgress(QProgressBar* bar, qsizetype count) {
  bar->setRange(0, std::max(1, static_cast<int>(count) - 1));
  bar->setValue(0);
  bar->show();
}

void showProgress(QProgressBar* bar, qsizetype count, int index) { bar->setValue(count == 1 ? 1 : index); }

}  // namespace

void TFMain::LoadBtnClick() {
  LoadBtn->setPressedLook();
  if (!loginGate()) {
    LoadBtn->setReleasedLook();
    return;
  }
  const QString path = dialogs().openFile(catalogue::caption(catalogue::Caption::OpenDialogTitle), openDialogFolder_,
                                          openDialogFilter());
  if (!path.isEmpty()) {
    CakeFile.clear();
    ImportBoxes boxes;
    try {
      const std::optional<StoreReceipt> stored = importChosenFile(db_, path, boxes);
      // The database window shows the new person and result as its current rows.
      if (stored && !stored->alreadyStored && database_ != nullptr)
        database_->showStored(stored->id, stored->system, stored->nr);
      for (const ImportBox& box : boxes) showBoxOfKind(box.kind, box.text);
    } catch (const std::exception& e) {
      showStandardError(QString::fromUtf8(e.what()));
    }
  }
  fileCountRefresh();
  waitingToSendRefresh();
  LoadBtn->setReleasedLook();
}

void TFMain::InsertDataBtnClick() {
  if (batch_ != nullptr) return;
  InsertDataBtn->setPressedLook();
  QStringList paths;
  unreadableNames_.clear();
  if (loginGate() && dir_ != nullptr) {
    fileCountRefresh();
    paths = pathsIn(dir_->currentDirectory(), dir_->fileNames());
    unreadableNames_ = resultFilesWithUnreadableNames(dir_->currentDirectory());
  }
  if (paths.isEmpty()) {
    if (!unreadableNames_.isEmpty()) showWarning(unreadableNamesText(unreadableNames_));
    fileCountRefresh();
    InsertDataBtn->setReleasedLook();
    return;
  }
  CakeFile.clear();
  startProgress(InsertProgress, paths.size());
  setActionsEnabled(false);
  batchSize_ = paths.size();
  batch_ = std::make_unique<tasks::BackgroundWork<BatchCounts>>();
  batch_->onProgress([this](int index, int) { showProgress(InsertProgress, batchSize_, index); });
  batch_->onFinished([this] { endBatch(); });
  batch_->start([databasePath = db_.path(), paths](tasks::WorkControl& control) {
    // Its own connection, made and closed on this thread.
    DbConnection db(databasePath, DbConnection::kDefaultBusyTimeoutMs);
    BatchHooks hooks;
    hooks.progress = [&control](int index) { control.progress(index, 0); };
    // The batch waits until the box is shown, its stores committed before it
    // asked, so no write lock is held while the operator reads the box; a
    // window gone answers nothing and the batch goes on to its end.
    hooks.box = [&control](BoxKind kind, const QString& text) {
      control.askAndWait([kind, text] { showBoxOfKind(kind, text); });
    };
    hooks.stopRequested = [&control] { return control.cancelRequested(); };
    return importBatch(db, paths, hooks);
  });
}

void TFMain::endBatch() {
  const std::unique_ptr<tasks::BackgroundWork<BatchCounts>> done = std::move(batch_);
  // The grids read afresh what the batch's own connection stored.
  try {
    db_.noticeOthersWrites();
  } catch (const std::exception&) {
    // A grid that cannot be read says so itself when shown.
  }
  const auto restore = qScopeGuard([this] {
    InsertProgress->hide();
    setActionsEnabled(true);
    fileCountRefresh();
    waitingToSendRefresh();
    InsertDataBtn->setReleasedLook();
    Q_EMIT batchFinished();
    if (std::exchange(closeAfterBatch_, false)) close();
  });
  if (done->failed()) {
    showStandardError(done->error());
    return;
  }
  const BatchCounts& counts = done->outcome();
  QString summary = importSummaryText(counts);
  if (!unreadableNames_.isEmpty()) summary += QLatin1Char('\n') + unreadableNamesSummaryLine(unreadableNames_.size());
  showSummary(summary);
  // Once for the whole batch, not a box per file.
  if (!counts.notDeleted.isEmpty()) showWarning(notDeletedText(counts.notDeleted));
  if (!unreadableNames_.isEmpty()) showWarning(unreadableNamesText(unreadableNames_));
}

CleanupCounts TFMain::cleanArchiveAside(const QStringList& paths) {
  // The files are deleted on a thread of their own while the window repaints
  // and shows the progress; the exit sequence waits here for the count.
  tasks::BackgroundWork<CleanupCounts> work;
  work.onProgress([this, n = paths.size()](int index, int) { showProgress(DeleteProgress, n, index); });
  // The archive may be the database's own folder: its files stay.
  const QString database = db_.openedFile();
  if (!work.run([paths, database](tasks::WorkControl& control) {
        return cleanArchive(paths, database, [&control](int index) { control.progress(index, 0); });
      }))
    throw std::runtime_error(work.error().toStdString());
  return work.takeOutcome();
}

void TFMain::DeleteBtnClick() {
  DeleteBtn->setPressedLook();
  if (loginGate() && dir_ != nullptr) {
    const QString remembered = dir_->currentDirectory();
    try {
      dir_->setDirectory(dir_->archiveFolder());
      const QStringList paths = pathsIn(dir_->currentDirectory(), dir_->fileNames());
      if (!paths.isEmpty()) {
        startProgress(DeleteProgress, paths.size());
        setActionsEnabled(false);
        const auto restore = qScopeGuard([this] {
          setActionsEnabled(true);
          DeleteProgress->hide();
        });
        showSummary(archiveSummaryText(cleanArchiveAside(paths)));
      }
    } catch (const std::exception& e) {
      showStandardError(QString::fromUtf8(e.what()));
    }
    try {
      dir_->setDirectory(remembered);
    } catch (const std::exception&) {
      // The folder went away meanwhile; the lists stay at the archive.
    }
    fileCountRefresh();
  }
  DeleteBtn->setReleasedLook();
}
