/*
 * Exercises the folder window against registered, missing and vanished folders. Creating the
 * session makes it read the registered paths, make the results folder the process's current folder
 * and list its .txt files. Its buttons then move the lists, and a move turns into a new results
 * folder only through Apply; Cancel moves the lists back. Tests therefore prepare the folders and
 * the registration before createInstances() and watch three things apart: the listed folder, the
 * results folder in use and the registered one.
 */
#include <QApplication>
#include <QListWidget>
#include <QScopeGuard>

#include "AppFixture.h"
#include "PanelButton.h"
#include "TFDir.h"
#include "support/Contrast.h"
#include "support/Platform.h"

namespace {
QStringList listed(TFDir* dir) { return dir->fileNames(); }
}  // namespace

using FolderWindow = AppFixture;

TEST_F(FolderWindow, ReadsTheRegisteredFoldersAndListsOnlyTxtFilesByName) {
  // b.txt is written before a.txt so that the sorted order is not just the order of creation, and
  // notes.txt.bak shows that .txt must end the name.
  putFile(resultsDir, QStringLiteral("b.txt"));
  putFile(resultsDir, QStringLiteral("a.txt"));
  putFile(resultsDir, QStringLiteral("c.dat"));
  putFile(resultsDir, QStringLiteral("notes.txt.bak"));
  createInstances();

  EXPECT_TRUE(dialogs->boxes().isEmpty());
  EXPECT_EQ(FDir->archiveFolder(), archiveDir);
  EXPECT_EQ(FDir->registeredResultsFolder(), resultsDir);
  EXPECT_EQ(FDir->resultsFolder(), resultsDir);
  EXPECT_EQ(listed(FDir), (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
  EXPECT_EQ(QDir::currentPath(), QDir(resultsDir).absolutePath());
  // isHidden() is used because the window is never shown here, and isVisible() would be false for
  // its buttons either way.
  EXPECT_FALSE(FDir->AppDirBtn->isHidden());
  EXPECT_FALSE(FDir->DataDirBtn->isHidden());
  EXPECT_EQ(FDir->windowTitle(), QStringLiteral("Foldery ..."));
  EXPECT_EQ(FDir->AppDirBtn->caption(), QStringLiteral("Folder archiwum wyników badań"));
  EXPECT_EQ(FDir->DataDirBtn->caption(), QStringLiteral("Folder z wynikami badań"));
  EXPECT_EQ(FDir->ApplyBtn->caption(), QStringLiteral("Zastosuj"));
  EXPECT_EQ(FDir->CancelBtn->caption(), QStringLiteral("Anuluj"));
}

TEST_F(FolderWindow, WithoutTheKeyWarnsHidesTheFolderButtonsAndListsTheStartFolder) {
  const QString here = env->makeDir(QStringLiteral("start"));
  putFile(here, QStringLiteral("z.txt"));
  // Set before the session exists: with no registered folder the lists start in the current one.
  QDir::setCurrent(here);
  registerFolders = false;
  createInstances();

  ASSERT_EQ(dialogs->boxes().size(), 1);
  EXPECT_EQ(dialogs->boxes()[0].kind, BoxKind::Warning);
  EXPECT_EQ(dialogs->boxes()[0].caption, QStringLiteral("Ostrzeżenie"));
  EXPECT_EQ(dialogs->boxes()[0].text, QStringLiteral("Nie znaleziono ścieżek dostępu do systemów Zorvenia!"));
  EXPECT_TRUE(FDir->AppDirBtn->isHidden());
  EXPECT_TRUE(FDir->DataDirBtn->isHidden());
  EXPECT_TRUE(FDir->resultsFolder().isEmpty());
  EXPECT_TRUE(FDir->archiveFolder().isEmpty());
  EXPECT_EQ(listed(FDir), QStringList{QStringLiteral("z.txt")});
}

TEST_F(FolderWindow, ApplyAfterTheArchiveButtonMakesTheArchiveTheResultsFolder) {
  putFile(archiveDir, QStringLiteral("old.txt"));
  createInstances();
  FDir->PrepareForShow();
  FDir->AppDirBtnClick();
  EXPECT_EQ(listed(FDir), QStringList{QStringLiteral("old.txt")});
  FDir->ApplyBtnClick();
  EXPECT_TRUE(FDir->applied());
  EXPECT_EQ(FDir->resultsFolder(), QDir(archiveDir).absolutePath());
  // Apply changes the folder in use and leaves the registered path alone.
  EXPECT_EQ(FDir->registeredResultsFolder(), resultsDir);
}

TEST_F(FolderWindow, ApplyWithoutMovingAndCancelKeepTheResultsFolder) {
  createInstances();
  FDir->PrepareForShow();
  FDir->ApplyBtnClick();
  EXPECT_EQ(QDir(FDir->resultsFolder()).absolutePath(), QDir(resultsDir).absolutePath());

  FDir->PrepareForShow();
  FDir->AppDirBtnClick();
  FDir->CancelBtnClick();
  EXPECT_FALSE(FDir->applied());
  EXPECT_EQ(QDir(FDir->resultsFolder()).absolutePath(), QDir(resultsDir).absolutePath());
  // The lists follow the results folder again, so the import works where the status bar points.
  EXPECT_EQ(FDir->currentDirectory(), QDir(resultsDir).absolutePath());
}

TEST_F(FolderWindow, RegisteredFolderThatDoesNotExistIsReportedAndNotUsed) {
  // Changed before createInstances() so that the path it registers leads nowhere.
  resultsDir = env->root() + QStringLiteral("/gone");
  createInstances();
  ASSERT_EQ(dialogs->boxes().size(), 1);
  EXPECT_EQ(dialogs->boxes()[0].kind, BoxKind::Error);
  EXPECT_TRUE(dialogs->boxes()[0].text.contains(QStringLiteral("gone")));
  EXPECT_TRUE(FDir->resultsFolder().isEmpty());
}

TEST_F(FolderWindow, PrepareForShowFailsWhenTheResultsFolderVanished) {
  SKIP_ON_WINDOWS(
      "Windows lets nobody delete the program's current folder, which the folder window makes the results folder");
  createInstances();
  // The folder disappears only now, after the session accepted it, so the error is met by
  // PrepareForShow() and not at the start.
  ASSERT_TRUE(QDir(resultsDir).removeRecursively());
  EXPECT_THROW(FDir->PrepareForShow(), std::runtime_error);
  EXPECT_THROW(FDir->setDirectory(resultsDir), std::runtime_error);
  // An empty folder text leaves the lists where they are.
  const QString before = FDir->currentDirectory();
  FDir->setDirectory(QString());
  EXPECT_EQ(FDir->currentDirectory(), before);
}

TEST_F(FolderWindow, ListsStayReadableOnADarkDesktop) {
  const QPalette before = QApplication::palette();
  // The palette belongs to the whole application; the guard restores it even when an ASSERT leaves
  // the test early.
  const auto restore = qScopeGuard([&] { QApplication::setPalette(before); });
  QApplication::setPalette(contrast::darkDesktop());
  putFile(resultsDir, QStringLiteral("wyniki.txt"));
  createInstances();
  FDir->resize(FDir->size());
  QListWidget* files = FDir->FileListBox1;
  ASSERT_GE(files->count(), 1);
  // visualItemRect() is in viewport coordinates, and the rendered widget is the list itself, so
  // the viewport's offset is added.
  const QRect item = files->visualItemRect(files->item(0)).translated(files->viewport()->pos());
  EXPECT_GE(contrast::rendered(files, item), 4.5);
}
