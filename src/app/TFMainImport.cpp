#include <QDir>
#include <QEventLoop>
#include <QProgressBar>
#include <QScopeGuard>
#include <QThread>
#include <algorithm>
#include <exception>
#include <memory>

#include "BatchImportWorker.h"
#include "Globals.h"
#include "PanelButton.h"
#include "TFDataBase.h"
#include "TFDir.h"
#include "TFMain.h"
#include "catalogue/Catalogue.h"
#include "db/TDM.h"
#include "import/ArchiveCleanup.h"
#include "import/BatchImport.h"
#include "import/SingleFileImport.h"
#include "import/UnreadableNameTexts.h"
#include "results/UnreadableNames.h"
#include "shell/Dialogs.h"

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
      const std::optional<StoreReceipt> stored = importChosenFile(DM->connection(), path, boxes);
      // The database window shows the new person and result as its current rows.
      if (stored && !stored->alreadyStored && FDataBase != nullptr)
        FDataBase->showStored(stored->id, stored->system, stored->nr);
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
  if (loginGate() && FDir != nullptr) {
    fileCountRefresh();
    paths = pathsIn(FDir->currentDirectory(), FDir->fileNames());
    unreadableNames_ = resultFilesWithUnreadableNames(FDir->currentDirectory());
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
  batch_ = new BatchImportWorker(DM->databasePath(), paths, this);
  connect(batch_, &BatchImportWorker::progressed, this,
          [this](int index) { showProgress(InsertProgress, batchSize_, index); });
  connect(batch_, &BatchImportWorker::boxAsked, this, &TFMain::showBatchBox);
  connect(batch_, &QThread::finished, this, &TFMain::endBatch);
  batch_->start();
}

void TFMain::showBatchBox(BoxKind kind, const QString& text) {
  // Answered whatever the box does, so the batch never waits for nobody.
  const auto answered = qScopeGuard([this] {
    if (batch_ != nullptr) batch_->boxAnswered();
  });
  showBoxOfKind(kind, text);
}

void TFMain::endBatch() {
  const std::unique_ptr<BatchImportWorker> done(std::exchange(batch_, nullptr));
  // The grids read afresh what the batch's own connection stored.
  try {
    DM->connection().noticeOthersWrites();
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
  if (!done->failure().isEmpty()) {
    showStandardError(done->failure());
    return;
  }
  QString summary = importSummaryText(done->counts());
  if (!unreadableNames_.isEmpty()) summary += QLatin1Char('\n') + unreadableNamesSummaryLine(unreadableNames_.size());
  showSummary(summary);
  // Once for the whole batch, not a box per file.
  if (!done->counts().notDeleted.isEmpty()) showWarning(notDeletedText(done->counts().notDeleted));
  if (!unreadableNames_.isEmpty()) showWarning(unreadableNamesText(unreadableNames_));
}

CleanupCounts TFMain::cleanArchiveAside(const QStringList& paths) {
  // The files are deleted on a thread of their own while the window repaints
  // and shows the progress; the exit sequence waits here for the count.
  CleanupCounts counts;
  const auto report = [this, n = paths.size()](int index) {
    QMetaObject::invokeMethod(
        this, [this, n, index] { showProgress(DeleteProgress, n, index); }, Qt::QueuedConnection);
  };
  // The archive may be the database's own folder: its files stay.
  const QString database = DM->connection().openedFile();
  const std::unique_ptr<QThread> thread(QThread::create([&] { counts = cleanArchive(paths, database, report); }));
  QEventLoop waiting;
  connect(thread.get(), &QThread::finished, &waiting, &QEventLoop::quit);
  thread->start();
  waiting.exec();
  thread->wait();
  return counts;
}

void TFMain::DeleteBtnClick() {
  DeleteBtn->setPressedLook();
  if (loginGate() && FDir != nullptr) {
    const QString remembered = FDir->currentDirectory();
    try {
      FDir->setDirectory(FDir->archiveFolder());
      const QStringList paths = pathsIn(FDir->currentDirectory(), FDir->fileNames());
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
      FDir->setDirectory(remembered);
    } catch (const std::exception&) {
      // The folder went away meanwhile; the lists stay at the archive.
    }
    fileCountRefresh();
  }
  DeleteBtn->setReleasedLook();
}
