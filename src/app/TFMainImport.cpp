#include <QDir>
#include <QProgressBar>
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

void startProgress(QProgressBar* bar, qsizetype count) {
  bar->setRange(0, static_cast<int>(count) - 1);
  bar->setValue(0);
  bar->show();
}

}  // namespace

void TFMain::LoadBtnClick() {
  LoadBtn->setPressedLook();
  if (!loginGate()) {
    LoadBtn->setReleasedLook();
    return;
  }
  const QString path =
      dialogs().openFile(catalogue::caption(catalogue::Caption::OpenDialogTitle), openDialogFolder_, openDialogFilter());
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
      BatchHooks hooks;
      hooks.starting = [this](const QString&) { CakeFile.clear(); };
      hooks.progress = [this](int index) { InsertProgress->setValue(index); };
      try {
        const BatchCounts counts = importBatch(*DM, paths, hooks);
        showSummary(importSummaryText(counts));
        // Once for the whole batch, not a box per file.
        if (!counts.notDeleted.isEmpty()) showWarning(notDeletedText(counts.notDeleted));
      } catch (const std::exception& e) {
        showStandardError(QString::fromUtf8(e.what()));
      }
      setActionsEnabled(true);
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
        const CleanupCounts counts = cleanArchive(paths, [this](int index) { DeleteProgress->setValue(index); });
        showSummary(archiveSummaryText(counts));
        setActionsEnabled(true);
        DeleteProgress->hide();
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
