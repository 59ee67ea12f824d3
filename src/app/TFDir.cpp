/*
 * Builds the folder options dialog and keeps the process's current folder, the tree, the drive box
 * and the *.txt list in step. Moves end in setDirectory(), which enters the folder first and only
 * then updates the views. Moves made by the operator pass through moveGuarded(), which turns a
 * failure into an error box. A results folder chosen here is taken over only when the dialog
 * closes with applied_ set; any other close moves the lists back.
 */
#include "TFDir.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QListWidget>
#include <QStorageInfo>
#include <QTreeView>
#include <QVBoxLayout>
#include <stdexcept>

#include "AppFonts.h"
#include "PanelButton.h"
#include "ScreenFit.h"
#include "catalogue/Catalogue.h"
#include "settings/Settings.h"
#include "shell/Dialogs.h"

using catalogue::Caption;
using catalogue::Message;

namespace {
const QColor kListColour(255, 255, 202);
const QColor kArchiveBlue(0, 64, 128);
const QColor kResultsGreen(0, 128, 0);
const QColor kGrey(128, 128, 128);

// For display only: "D:/dane/../wyniki" reads "D:\wyniki" on Windows. Paths kept in members and in
// the drive box stay in Qt's own form.
QString nativePath(const QString& path) { return QDir::toNativeSeparators(QDir::cleanPath(path)); }
}  // namespace

// currentDirectory_ gets a real folder before anything else, because FormCreate() shows it even
// when no registered folder could be entered. FormCreate() fills controls that buildControls()
// makes, so their order is fixed.
TFDir::TFDir(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("FDir"));
  currentDirectory_ = QDir::currentPath();
  buildControls();
  FormCreate();
}

void TFDir::buildControls() {
  setFont(appfonts::windowDefault());
  Design = new QWidget(this);
  Design->setObjectName(QStringLiteral("Design"));
  Design->setFixedSize(680, 352);
  auto* frame = new QVBoxLayout(this);
  frame->setContentsMargins(0, 0, 0, 0);

  QFont listFont = appfonts::windowDefault();
  listFont.setBold(true);
  QPalette listPalette = palette();
  listPalette.setColor(QPalette::Base, kListColour);
  // The light lists keep dark text whatever the desktop's palette gives.
  listPalette.setColor(QPalette::Text, Qt::black);
  listPalette.setColor(QPalette::WindowText, Qt::black);

  DirPanel = new QFrame(Design);
  DirPanel->setObjectName(QStringLiteral("DirPanel"));
  DirPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  DirPanel->setGeometry(8, 8, 420, 286);

  dirModel_ = new QFileSystemModel(this);
  dirModel_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  dirModel_->setRootPath(QString());

  DirectoryListBox1 = new QTreeView(DirPanel);
  DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
  DirectoryListBox1->setGeometry(6, 6, 214, 240);
  DirectoryListBox1->setModel(dirModel_);
  // Column 0 holds the folder name; the size, type and date columns after it are hidden.
  for (int c = 1; c < dirModel_->columnCount(); ++c) DirectoryListBox1->hideColumn(c);
  DirectoryListBox1->header()->hide();
  DirectoryListBox1->setFont(listFont);
  DirectoryListBox1->setPalette(listPalette);
  // Connected after setModel(), because setModel() gives the view a new selection model and a
  // connection to an earlier one would hear nothing.
  connect(DirectoryListBox1->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { treeCurrentChanged(); });
  // The model reads folders in the background: keep the shown folder in view once its parents are read.
  connect(dirModel_, &QFileSystemModel::directoryLoaded, this, [this](const QString& loaded) {
    // With /dane/wyniki shown, the loading of /dane scrolls the tree again, since the rows just
    // added can push the shown folder out of view.
    if (currentDirectory_.startsWith(loaded))
      DirectoryListBox1->scrollTo(dirModel_->index(currentDirectory_), QAbstractItemView::PositionAtCenter);
  });

  DriveComboBox1 = new QComboBox(DirPanel);
  DriveComboBox1->setObjectName(QStringLiteral("DriveComboBox1"));
  DriveComboBox1->setGeometry(6, 252, 214, 26);
  DriveComboBox1->setFont(listFont);
  DriveComboBox1->setPalette(listPalette);
  fillDrives();
  // activated comes only from the operator's choice, not from setCurrentIndex(), so
  // showDirectoryInTree() can set the box without starting another move.
  connect(DriveComboBox1, &QComboBox::activated, this, [this](int i) { driveChosen(i); });

  FileListBox1 = new QListWidget(DirPanel);
  FileListBox1->setObjectName(QStringLiteral("FileListBox1"));
  FileListBox1->setGeometry(226, 6, 188, 272);
  FileListBox1->setFont(listFont);
  FileListBox1->setPalette(listPalette);

  auto makeButton = [this](const char* name, QWidget* parent, const QColor& face, QRect geometry) {
    auto* b = new PanelButton(QString::fromLatin1(name), parent);
    b->setFace(face);
    b->setGeometry(geometry);
    connect(b, &PanelButton::mouseDown, b, &PanelButton::setPressedLook);
    connect(b, &PanelButton::mouseUp, b, &PanelButton::setReleasedLook);
    return b;
  };
  AppDirBtn = makeButton("AppDirBtn", Design, kArchiveBlue, {436, 16, 236, 41});
  DataDirBtn = makeButton("DataDirBtn", Design, kResultsGreen, {436, 64, 236, 41});

  BtnPanel = new QFrame(Design);
  BtnPanel->setObjectName(QStringLiteral("BtnPanel"));
  BtnPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  BtnPanel->setGeometry(0, 302, 680, 50);
  ApplyBtn = makeButton("ApplyBtn", BtnPanel, kGrey, {372, 5, 146, 40});
  CancelBtn = makeButton("CancelBtn", BtnPanel, kGrey, {526, 5, 146, 40});

  connect(AppDirBtn, &PanelButton::clicked, this, &TFDir::AppDirBtnClick);
  connect(DataDirBtn, &PanelButton::clicked, this, &TFDir::DataDirBtnClick);
  connect(ApplyBtn, &PanelButton::clicked, this, &TFDir::ApplyBtnClick);
  connect(CancelBtn, &PanelButton::clicked, this, &TFDir::CancelBtnClick);
  screenfit::growWithFont(Design);
  // Design->size() is read after growWithFont(), so host() gets the size the controls really have
  // by then.
  frame->addWidget(screenfit::host(this, Design, Design->size()));
}

// Each entry shows a label but carries the volume's root path as its data; driveChosen() and
// showDirectoryInTree() work with that data, never with the label.
void TFDir::fillDrives() {
  DriveComboBox1->clear();
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    // A drive without a medium, such as an empty card reader, is not ready and is left out.
    if (!volume.isValid() || !volume.isReady()) continue;
    const QString root = volume.rootPath();
#ifndef Q_OS_WIN
    // Pseudo file systems are no place for result files.
    const QByteArray type = volume.fileSystemType();
    if (type == "proc" || type == "sysfs" || type == "devpts" || type == "cgroup" || type == "cgroup2" ||
        type == "mqueue" || type == "securityfs" || type == "debugfs" || type == "tracefs" || type == "pstore" ||
        type == "bpf" || type == "configfs" || type == "fusectl" || type == "hugetlbfs" || type == "devtmpfs")
      continue;
#endif
    const QString label = volume.displayName() == root
                              ? nativePath(root)
                              : nativePath(root) + QStringLiteral("  [") + volume.displayName() + QLatin1Char(']');
    // A root that is mounted more than once gets a single entry.
    if (DriveComboBox1->findData(root) < 0) DriveComboBox1->addItem(label, root);
  }
}

// Sets the captions, then reads the registered folders. Without the registry key the three folder
// members stay empty and both shortcut buttons are hidden, as they would have nowhere to go.
void TFDir::FormCreate() {
  setWindowTitle(catalogue::caption(Caption::DirTitle));
  AppDirBtn->setCaption(catalogue::caption(Caption::ArchiveDirButton));
  DataDirBtn->setCaption(catalogue::caption(Caption::DataDirButton));
  ApplyBtn->setCaption(catalogue::caption(Caption::Apply));
  CancelBtn->setCaption(catalogue::caption(Caption::Cancel));

  const settings::SystemFolders folders = settings::readSystemFolders();
  if (folders.keyFound) {
    archiveFolder_ = folders.archiveDir;
    registeredResultsFolder_ = folders.resultsDir;
    try {
      setDirectory(registeredResultsFolder_);
      // Reached only when setDirectory() did not throw. After a failure resultsFolder_ stays
      // empty, and later calls of setDirectory(resultsFolder_) leave the lists where they are.
      resultsFolder_ = registeredResultsFolder_;
    } catch (const std::exception& e) {
      showStandardError(QString::fromUtf8(e.what()));
    }
  } else {
    showWarning(catalogue::message(Message::NoSystemFolders));
    AppDirBtn->hide();
    DataDirBtn->hide();
  }
  // Needed when no folder was entered above: the tree and the file list then show the folder the
  // program was started in.
  showDirectoryInTree();
  refreshFileList();
}

void TFDir::setDirectory(const QString& path) {
  if (path.isEmpty()) return;
  const QFileInfo info(path);
  // Both checks come before any member changes, so a throw leaves currentDirectory_ and the lists
  // as they were.
  if (!info.isDir() || !QDir::setCurrent(info.absoluteFilePath())) {
    throw std::runtime_error(
        QStringLiteral("Nie można otworzyć folderu: %1").arg(nativePath(path)).toUtf8().toStdString());
  }
  // Read back rather than copied from path, so a relative path is kept as an absolute one.
  currentDirectory_ = QDir::currentPath();
  showDirectoryInTree();
  refreshFileList();
}

void TFDir::showDirectoryInTree() {
  // setCurrentIndex() on the tree emits currentChanged at once; syncing_ makes
  // treeCurrentChanged() ignore it, or showing a folder would start a move of its own.
  syncing_ = true;
  const QString root = QStorageInfo(currentDirectory_).rootPath();
  const int drive = DriveComboBox1->findData(root);
  // A volume that fillDrives() left out is not found, and the box then keeps its earlier choice.
  if (drive >= 0) DriveComboBox1->setCurrentIndex(drive);
  const QModelIndex index = dirModel_->index(currentDirectory_);
  if (index.isValid()) {
    DirectoryListBox1->setCurrentIndex(index);
    DirectoryListBox1->expand(index);
    DirectoryListBox1->scrollTo(index, QAbstractItemView::PositionAtCenter);
  }
  syncing_ = false;
}

void TFDir::driveChosen(int index) {
  const QString root = DriveComboBox1->itemData(index).toString();
  // Choosing the drive already in use does nothing: from D:/dane/wyniki, picking D:/ again does
  // not throw the operator back to the root.
  if (root.isEmpty() || root == QStorageInfo(currentDirectory_).rootPath()) return;
  moveGuarded(root);
}

void TFDir::treeCurrentChanged() {
  if (syncing_) return;
  const QString path = dirModel_->filePath(DirectoryListBox1->currentIndex());
  // Both sides are cleaned, so two spellings of the same folder do not count as a move.
  if (!path.isEmpty() && QDir::cleanPath(path) != QDir::cleanPath(currentDirectory_)) moveGuarded(path);
}

void TFDir::moveGuarded(const QString& path) {
  try {
    setDirectory(path);
  } catch (const std::exception& e) {
    showStandardError(QString::fromUtf8(e.what()));
    // The tree has already moved its highlight to the refused folder; this puts it back on
    // currentDirectory_, which did not change.
    showDirectoryInTree();
  }
}

void TFDir::refreshFileList() {
  // Name filters ignore case unless QDir::CaseSensitive is given, so WYNIK.TXT is listed too.
  // Hidden files count, subfolders are not searched.
  const QStringList names =
      QDir(currentDirectory_).entryList({QStringLiteral("*.txt")}, QDir::Files | QDir::Hidden, QDir::Name);
  FileListBox1->clear();
  FileListBox1->addItems(names);
}

// Gives bare names without a folder, as of the last refreshFileList(); the disk is not read here.
QStringList TFDir::fileNames() const {
  QStringList names;
  names.reserve(FileListBox1->count());
  for (int i = 0; i < FileListBox1->count(); ++i) names << FileListBox1->item(i)->text();
  return names;
}

int TFDir::fileCount() const { return FileListBox1->count(); }

void TFDir::PrepareForShow() {
  applied_ = false;
  setDirectory(resultsFolder_);
}

// Only moves the lists. The results folder in use does not change until the dialog is closed with
// Apply.
void TFDir::AppDirBtnClick() { moveGuarded(archiveFolder_); }

void TFDir::DataDirBtnClick() { moveGuarded(registeredResultsFolder_); }

void TFDir::ApplyBtnClick() {
  // Set before accept(), which runs done() and through it FormClose(), where the flag is read.
  applied_ = true;
  accept();
}

void TFDir::CancelBtnClick() {
  applied_ = false;
  reject();
}

void TFDir::done(int result) {
  // Esc and the window manager's close end the window like Cancel.
  if (result != QDialog::Accepted) applied_ = false;
  // Runs before QDialog::done(), so resultsFolder() already holds the final answer when exec()
  // returns to its caller.
  FormClose();
  QDialog::done(result);
}

void TFDir::FormClose() {
  if (applied_) {
    // Takes whatever folder the lists show, whether it was reached by the tree, the drive box or a
    // shortcut button.
    resultsFolder_ = currentDirectory_;
    return;
  }
  // Cancel: the lists go back to the results folder in use, so the file list
  // the main window imports from matches the folder its status bar shows.
  try {
    setDirectory(resultsFolder_);
  } catch (const std::exception&) {
    // The folder vanished meanwhile; the lists stay where they are.
  }
}
