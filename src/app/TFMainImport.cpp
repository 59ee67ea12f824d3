#include <QDir>
#include <QProgressBar>
#include <QScopeGuard>
#include <algorithm>
#include <exception>

#include "Globals.h"
#include "PanelButton.h"
#include "TFDir.h"
#include "TFMain.h"
#include "catalogue/Catalogue.h"
#include "db/TDM.h"
#include "import/ArchiveCleanup.h"
#include "import/BatchImport.h"
#include "import/SingleFileImport.h"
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
    try {
      importChosenFile(*DM, path);
    } catch (const std::exception& e) {
      showStandardError(QString::fromUtf8(e.what()));
    }
  }
  fileCountRefresh();
  LoadBtn->setReleasedLook();
}

void TFMain::InsertDataBtnClick() {
  InsertDataBtn->setPressedLook();
  if (loginGate() && FDir != nullptr) {
    fileCountRefresh();
    const QStringList paths = pathsIn(FDir->currentDirectory(), FDir->fileNames());
    if (!paths.isEmpty()) {
      startProgress(InsertProgress, paths.size());
      setActionsEnabled(false);
      // Whatever ends the batch, the buttons come back.
      const auto enable = qScopeGuard([this] { setActionsEnabled(true); });
      BatchHooks hooks;
      hooks.starting = [this](const QString&) { CakeFile.clear(); };
      hooks.progress = [this, n = paths.size()](int index) { showProgress(InsertProgress, n, index); };
      try {
        const BatchCounts counts = importBatch(*DM, paths, hooks);
        showSummary(importSummaryText(counts));
        // Once for the whole batch, not a box per file.
        if (!counts.notDeleted.isEmpty()) showWarning(notDeletedText(counts.notDeleted));
      } catch (const std::exception& e) {
        showStandardError(QString::fromUtf8(e.what()));
      }
      InsertProgress->hide();
    }
  }
  fileCountRefresh();
  InsertDataBtn->setReleasedLook();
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
        const CleanupCounts counts =
            cleanArchive(paths, [this, n = paths.size()](int index) { showProgress(DeleteProgress, n, index); });
        showSummary(archiveSummaryText(counts));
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
