/*
 * Runs the program's main window: it builds the buttons, progress bars and status bar, opens the
 * database and folder windows, and decides when the program may end. The folder window, handed
 * over by setWindows(), is the source of the folder and file count in the status bar, which are
 * refreshed on activation and when the mouse moves over the bar. While busy_ is set the action
 * buttons are disabled and closing is refused; a running batch or sending is only asked to stop.
 */
#include "TFMain.h"

#include <QCloseEvent>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <stdexcept>
#include <utility>

#include "AppFonts.h"
#include "ElidedLabel.h"
#include "PanelButton.h"
#include "ScreenFit.h"
#include "Session.h"
#include "TFDataBase.h"
#include "TFDir.h"
#include "WindowPlacement.h"
#include "catalogue/Catalogue.h"
#include "db/DbConnection.h"
#include "import/BatchImport.h"
#include "shell/Dialogs.h"
#include "sync/StationSync.h"
#include "tasks/BackgroundWork.h"

using catalogue::Caption;
using catalogue::Message;

namespace {
// Height 221 includes the status bar, so the area for the controls is 221 - 28 = 193 pixels high.
constexpr int kClientWidth = 813;
constexpr int kClientHeight = 221;
constexpr int kStatusHeight = 28;
const QColor kGrey(128, 128, 128);
const QColor kDarkRed(157, 0, 0);

// Click-driven buttons keep their pressed look for the whole action.
class PressedDuring {
 public:
  explicit PressedDuring(PanelButton* b) : b_(b) { b_->setPressedLook(); }
  // Runs on every way out of a handler, so an early return, such as a refused login, also lets the
  // button up. The button is not owned and must outlive this object.
  ~PressedDuring() { b_->setReleasedLook(); }
  // A copy would release the look a second time, perhaps while the action still runs.
  PressedDuring(const PressedDuring&) = delete;
  PressedDuring& operator=(const PressedDuring&) = delete;

 private:
  PanelButton* b_;
};
}  // namespace

TFMain::TFMain(DbConnection& db, Login& login, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      db_(db),
      login_(login) {
  // buildControls() has to come before FormCreate(), which writes captions into the buttons,
  // groups and status panels made there.
  setObjectName(QStringLiteral("FMain"));
  buildControls();
  FormCreate();
}

TFMain::~TFMain() {
  // A batch still running stops after the file in hand; nothing waits for its boxes.
  batch_.reset();
}

QString TFMain::openDialogFilter() { return QStringLiteral("pliki z wynikami (ciastka) TXT (*.txt)"); }

void TFMain::buildControls() {
  setFont(appfonts::windowDefault());

  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("client"));
  client->setFixedSize(kClientWidth, kClientHeight - kStatusHeight);

  auto makeGroup = [client](const char* name, QRect geometry) {
    auto* g = new QGroupBox(client);
    g->setObjectName(QString::fromLatin1(name));
    g->setFont(appfonts::groupCaption());
    g->setGeometry(geometry);
    return g;
  };
  auto makeButton = [this](const char* name, QWidget* parent, QRect geometry, const QColor& face) {
    auto* b = new PanelButton(QString::fromLatin1(name), parent);
    b->setGeometry(geometry);
    b->setFace(face);
    return b;
  };
  // Progress bars work in percent, 0 to 100, and start hidden.
  auto makeProgress = [](const char* name, QWidget* parent, QRect geometry) {
    auto* p = new QProgressBar(parent);
    p->setObjectName(QString::fromLatin1(name));
    p->setGeometry(geometry);
    p->setRange(0, 100);
    p->setTextVisible(false);
    p->hide();
    return p;
  };

  DataGrp = makeGroup("DataGrp", {0, 0, 425, 193});
  DatabaseBtn = makeButton("DatabaseBtn", DataGrp, {15, 24, 300, 41}, kGrey);
  InsertDataBtn = makeButton("InsertDataBtn", DataGrp, {15, 120, 300, 41}, kGrey);
  InsertProgress = makeProgress("InsertProgress", DataGrp, {16, 168, 297, 16});

  FileGrp = makeGroup("FileGrp", {430, -1, 259, 194});
  LoadBtn = makeButton("LoadBtn", FileGrp, {16, 24, 230, 41}, kGrey);
  DirOptionBtn = makeButton("DirOptionBtn", FileGrp, {16, 72, 230, 41}, kGrey);
  DeleteBtn = makeButton("DeleteBtn", FileGrp, {16, 120, 230, 41}, kGrey);
  DeleteBtn->hide();  // reached only from the exit sequence
  DeleteProgress = makeProgress("DeleteProgress", FileGrp, {18, 165, 226, 16});

  ExitBtn = makeButton("ExitBtn", client, {696, 8, 105, 41}, kDarkRed);
  // Below the exit button, where nothing else lies.
  SendBtn = makeButton("SendBtn", client, {696, 120, 105, 41}, kGrey);
  SendBtn->hide();
  SendProgress = makeProgress("SendProgress", client, {697, 168, 103, 16});

  screenfit::growWithFont(client);
  // The client's size is read after growWithFont(). The status bar lies outside the client, so its
  // 28 pixels are added to the room asked for.
  setCentralWidget(screenfit::host(this, client, client->size() + QSize(0, kStatusHeight)));
  connectButtons();
  buildStatusBar();
}

void TFMain::connectButtons() {
  DatabaseBtn->setToolTip(QStringLiteral("Przeglądanie wyników przeprowadzonych badań słuchu, wzroku i mowy"));
  InsertDataBtn->setToolTip(
      QStringLiteral("Automatyczne wprowadzanie wyników badań do bazy danych z wewnętrznych plików przesiewowych "
                     "systemów do badania słuchu, wzroku i mowy"));
  LoadBtn->setToolTip(
      QStringLiteral("Odczyt i wprowadzenie wyników badań z pliku systemów przesiewowego badania słuchu, wzroku i "
                     "mowy"));
  DirOptionBtn->setToolTip(QStringLiteral("Wskazanie katalogu z plikami zawierającymi wyniki badań"));
  DeleteBtn->setToolTip(QStringLiteral("Usuwanie archiwalnych plików z wynikami badań "));
  ExitBtn->setToolTip(QStringLiteral("Zakończenie pracy programu"));

  connect(DatabaseBtn, &PanelButton::clicked, this, &TFMain::DatabaseBtnClick);
  connect(InsertDataBtn, &PanelButton::clicked, this, &TFMain::InsertDataBtnClick);
  connect(LoadBtn, &PanelButton::clicked, this, &TFMain::LoadBtnClick);
  connect(DirOptionBtn, &PanelButton::clicked, this, &TFMain::DirOptionBtnClick);
  connect(DeleteBtn, &PanelButton::clicked, this, &TFMain::DeleteBtnClick);
  connect(ExitBtn, &PanelButton::clicked, this, &TFMain::ExitBtnClick);
  SendBtn->setToolTip(QStringLiteral("Wysłanie wyników badań z tego stanowiska na serwer bazy danych"));
  connect(SendBtn, &PanelButton::clicked, this, &TFMain::SendBtnClick);
  // The exit button is mouse-driven: pressed while the mouse button is down.
  connect(ExitBtn, &PanelButton::mouseDown, ExitBtn, &PanelButton::setPressedLook);
  // Only this button follows the mouse here; the handlers for the database and folder buttons hold
  // the look with PressedDuring instead.
  connect(ExitBtn, &PanelButton::mouseUp, ExitBtn, &PanelButton::setReleasedLook);

  setTabOrder(DatabaseBtn, InsertDataBtn);
  setTabOrder(InsertDataBtn, LoadBtn);
  setTabOrder(LoadBtn, DirOptionBtn);
  setTabOrder(DirOptionBtn, ExitBtn);
}

void TFMain::buildStatusBar() {
  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  StatusBar->setSizeGripEnabled(false);
  StatusBar->setFixedHeight(kStatusHeight);
  // Without tracking, moves would arrive only while a mouse button is held down, and the count
  // would not refresh on a plain pass of the mouse.
  StatusBar->setMouseTracking(true);
  StatusBar->installEventFilter(this);
  // 600 + 170 + 50 is wider than the window: the folder panel takes what the
  // other two leave, so the count stays in sight whatever the folder's length.
  const int widths[3] = {0, 170, 50};
  // Width 0 marks the panel that takes the rest: it gets stretch 1 and ignores its text's own
  // width. At the design width that is at most 813 - 170 - 50 = 593 pixels, less while SendPanel
  // is shown.
  for (int i = 0; i < 3; ++i) {
    // A long folder loses its middle, not its own name at the end.
    QLabel* panel = i == 0 ? new ElidedLabel(StatusBar) : new QLabel(StatusBar);
    panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
    if (widths[i] > 0)
      panel->setFixedWidth(widths[i]);
    else
      panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    panel->setFrameStyle(QFrame::Panel | (i == 1 ? QFrame::Raised : QFrame::Sunken));
    panel->setIndent(3);
    // The status bar itself sees every mouse move over its panels.
    panel->setAttribute(Qt::WA_TransparentForMouseEvents);
    StatusBar->addWidget(panel, widths[i] > 0 ? 0 : 1);
    panels_[i] = panel;
  }
  SendPanel = new QLabel(StatusBar);
  SendPanel->setObjectName(QStringLiteral("SendPanel"));
  SendPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  SendPanel->setIndent(3);
  // Room for a six-digit count is reserved in advance, so the panel does not change its width as
  // smaller numbers come and go.
  SendPanel->setMinimumWidth(SendPanel->fontMetrics().horizontalAdvance(QStringLiteral("Do wysłania: 000000")) + 12);
  SendPanel->setAttribute(Qt::WA_TransparentForMouseEvents);
  SendPanel->hide();
  // A permanent widget sits at the right end of the bar, after the three panels.
  StatusBar->addPermanentWidget(SendPanel);
  setStatusBar(StatusBar);
}

void TFMain::FormCreate() {
  setWindowTitle(catalogue::caption(Caption::MainTitle));
  DataGrp->setTitle(catalogue::caption(Caption::DataGroup));
  FileGrp->setTitle(catalogue::caption(Caption::FileGroup));
  DatabaseBtn->setCaption(catalogue::caption(Caption::DatabaseButton));
  InsertDataBtn->setCaption(catalogue::caption(Caption::InsertDataButton));
  LoadBtn->setCaption(catalogue::caption(Caption::LoadButton));
  DirOptionBtn->setCaption(catalogue::caption(Caption::DirOptionButton));
  DeleteBtn->setCaption(catalogue::caption(Caption::DeleteButton));
  ExitBtn->setCaption(catalogue::caption(Caption::Exit));
  SendBtn->setCaption(QStringLiteral("Wyślij"));
  panels_[1]->setText(catalogue::caption(Caption::FilesToImport));
  CakeFile.clear();
}

// Panel 0 may show a shortened folder, so its full text is asked for. The cast holds because
// buildStatusBar() makes panel 0 an ElidedLabel. The index must be 0, 1 or 2; it is not checked.
QString TFMain::statusText(int panel) const {
  return panel == 0 ? static_cast<ElidedLabel*>(panels_[0])->fullText() : panels_[panel]->text();
}

// batch_ doubles as the running flag, so it must be emptied when a batch ends.
bool TFMain::batchRunning() const { return batch_ != nullptr; }

bool TFMain::loginGate() { return login_.gate(); }

// Keeps only the addresses, so both windows must outlive their use here. Until this is called the
// null checks turn folder refreshes and the opening of either window into no-ops.
void TFMain::setWindows(TFDir& folders, TFDataBase& database) {
  dir_ = &folders;
  database_ = &database;
}

// Reads the folder from disk again, so files that arrived or vanished since the last look are
// counted. It counts the folder the lists show.
void TFMain::fileCountRefresh() {
  if (dir_ == nullptr) return;
  dir_->refreshFileList();
  panels_[2]->setText(QString::number(dir_->fileCount()));
}

// Uses the list as it was last read, with no new look at the disk: closing the folder window has
// normally just refreshed it. The folder for the open dialog follows the results folder in use.
void TFMain::showFolderAndCount() {
  if (dir_ == nullptr) return;
  static_cast<ElidedLabel*>(panels_[0])->setFullText(QDir::toNativeSeparators(dir_->resultsFolder()));
  panels_[2]->setText(QString::number(dir_->fileCount()));
  openDialogFolder_ = dir_->resultsFolder();
  waitingToSendRefresh();
}

void TFMain::changeEvent(QEvent* event) {
  // ActivationChange comes both when the window gains and when it loses activation;
  // isActiveWindow() keeps only the gain.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
  QMainWindow::changeEvent(event);
}

void TFMain::FormActivate() {
  if (dir_ != nullptr) openDialogFolder_ = dir_->resultsFolder();
  fileCountRefresh();
  waitingToSendNotice();
}

bool TFMain::eventFilter(QObject* watched, QEvent* event) {
  // Only watches: the event goes on to the base class and is not swallowed.
  if (watched == StatusBar && event->type() == QEvent::MouseMove) StatusBarMouseMove();
  return QMainWindow::eventFilter(watched, event);
}

// Each move over the bar reads the folder again, which lets the count catch up while the window
// stays active and no activation event comes.
void TFMain::StatusBarMouseMove() {
  fileCountRefresh();
  waitingToSendNotice();
}

void TFMain::setActionsEnabled(bool enabled) {
  // busy_ goes with the disabled buttons, because the window's own close button stays usable;
  // closeEvent() checks the flag to refuse it.
  busy_ = !enabled;
  for (PanelButton* b : {DatabaseBtn, InsertDataBtn, LoadBtn, DirOptionBtn, DeleteBtn, ExitBtn, SendBtn})
    b->setEnabled(enabled);
}

void TFMain::DatabaseBtnClick() {
  PressedDuring look(DatabaseBtn);
  // The gate comes before the window opens; when it says no, nothing is shown or refreshed.
  if (!loginGate()) return;
  if (database_ != nullptr) database_->exec();
  // Results deleted there wait no longer.
  waitingToSendRefresh();
}

void TFMain::DirOptionBtnClick() {
  PressedDuring look(DirOptionBtn);
  if (dir_ == nullptr) return;
  dir_->refreshFileList();
  try {
    // Moves the lists back to the results folder in use before the window opens. If that folder
    // cannot be entered, the error is shown and the window does not open.
    dir_->PrepareForShow();
  } catch (const std::exception& e) {
    showStandardError(QString::fromUtf8(e.what()));
    return;
  }
  dir_->exec();
  // Right after Cancel as well: resultsFolder() has then not changed, and the status bar shows the
  // same folder with a fresh count.
  showFolderAndCount();
}

// Goes through closeEvent(), so this button and the window's own close button meet the same checks
// and the same question.
void TFMain::ExitBtnClick() { close(); }

void TFMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Centred once, when first shown; afterwards it stays where the operator puts it.
  if (!placed_) {
    // Show events can come again, for instance when a hidden window is shown; the flag keeps those
    // from moving the window back to the centre.
    placed_ = true;
    centreOnScreen(this);
  }
}

void TFMain::closeEvent(QCloseEvent* event) {
  // A batch stops after the file in hand, keeping what it stored, and the
  // window closes once its summary is shown; a sending the same after the
  // group in hand; a clean-up finishes first.
  if (batch_ != nullptr) {
    // The flag is set before cancel(), so it is already there however soon the batch ends. The
    // sending below follows the same order.
    closeAfterBatch_ = true;
    batch_->cancel();
  }
  if (sending_ != nullptr) {
    closeAfterSend_ = true;
    sending_->cancel();
  }
  // Closing is refused without asking the exit question; for a batch or a sending the request
  // lives on in the flags set above.
  if (busy_) {
    event->ignore();
    return;
  }
  if (FormClose()) {
    event->accept();
  } else {
    event->ignore();
  }
}

// Asks whether to leave, then may offer to clear the archive. False means only that the operator
// chose to stay; a problem with the folders still gives true.
bool TFMain::FormClose() {
  if (!askQuestion(catalogue::message(Message::ConfirmExit))) {
    ExitBtn->setReleasedLook();
    return false;
  }
  if (dir_ == nullptr) return true;
  try {
    // setDirectory() also re-reads the file list, so each fileCount() belongs to the folder
    // entered just before it. The archive comes second, which leaves the lists standing there when
    // DeleteBtnClick() runs.
    dir_->setDirectory(dir_->registeredResultsFolder());
    const int waiting = dir_->fileCount();
    dir_->setDirectory(dir_->archiveFolder());
    const int archived = dir_->fileCount();
    // The offer needs at least one archived file and none waiting: 12 archived and 0 waiting asks,
    // 12 and 1 does not. With an empty archive path the second move does nothing, both counts come
    // from the same list, and no offer is made.
    if (archived >= 1 && waiting == 0 && askDeleteQuestion(catalogue::message(Message::ArchiveOffer))) DeleteBtnClick();
  } catch (const std::exception&) {
    // A folder that cannot be entered never keeps the program from ending.
  }
  return true;
}
