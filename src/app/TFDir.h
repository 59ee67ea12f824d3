#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QFileSystemModel;
class QFrame;
class QListWidget;
class QTreeView;
class PanelButton;

// The folder options window. It knows the archive folder and the registered
// results folder of the screening systems, the results folder in use for
// this run, and — through its directory and file lists — which result files
// (*.txt) are waiting in the folder it shows.
class TFDir : public QDialog {
  Q_OBJECT

 public:
  explicit TFDir(QWidget* parent = nullptr);

  QString archiveFolder() const { return archiveFolder_; }
  QString registeredResultsFolder() const { return registeredResultsFolder_; }
  QString resultsFolder() const { return resultsFolder_; }
  bool applied() const { return applied_; }

  // The folder the directory list shows (also the program's current folder).
  QString currentDirectory() const { return currentDirectory_; }
  // Moves the directory list (and the current folder) to `path`; an empty
  // text leaves it where it is. Throws std::runtime_error when the folder
  // does not exist or cannot be entered; the list then stays where it was.
  void setDirectory(const QString& path);

  // Re-reads the *.txt names of the shown folder, sorted by name.
  void refreshFileList();
  QStringList fileNames() const;
  int fileCount() const;

  // Clears the applied flag and moves the directory list to the results
  // folder in use; throws like setDirectory().
  void PrepareForShow();

  void AppDirBtnClick();
  void DataDirBtnClick();
  void ApplyBtnClick();
  void CancelBtnClick();

  PanelButton* AppDirBtn = nullptr;
  PanelButton* DataDirBtn = nullptr;
  PanelButton* ApplyBtn = nullptr;
  PanelButton* CancelBtn = nullptr;
  // Holds every control at its place; shown in a scroll area where the window does not fit the screen.
  QWidget* Design = nullptr;
  QFrame* DirPanel = nullptr;
  QFrame* BtnPanel = nullptr;
  QTreeView* DirectoryListBox1 = nullptr;
  QComboBox* DriveComboBox1 = nullptr;
  QListWidget* FileListBox1 = nullptr;

 protected:
  void done(int result) override;

 private:
  void FormCreate();
  void FormClose();
  void buildControls();
  void fillDrives();
  void showDirectoryInTree();
  void driveChosen(int index);
  void treeCurrentChanged();
  void moveGuarded(const QString& path);

  QFileSystemModel* dirModel_ = nullptr;
  QString archiveFolder_;
  QString registeredResultsFolder_;
  QString resultsFolder_;
  QString currentDirectory_;
  bool applied_ = false;
  bool syncing_ = false;
};
