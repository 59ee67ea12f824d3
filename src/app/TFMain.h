#pragma once

#include <QMainWindow>
#include <QStringList>
#include <memory>
#include <optional>

#include "shell/Dialogs.h"

class QGroupBox;
class QLabel;
class QProgressBar;
class QStatusBar;
class PanelButton;
class DbConnection;
class Login;
class TFDataBase;
class TFDir;
struct BatchCounts;
struct CleanupCounts;
struct SyncCounts;
namespace tasks {
template <typename T>
class BackgroundWork;
}  // namespace tasks

// The main window: five panel buttons in two groups, the exit button, two
// progress bars and a three-panel status bar. Each button hands over to the
// action that does the work.
class TFMain : public QMainWindow {
  Q_OBJECT

 public:
  // `db`: the window thread's connection; `login`: the session's.
  TFMain(DbConnection& db, Login& login, QWidget* parent = nullptr);
  ~TFMain() override;

  // The windows it opens: its children, made after it.
  void setWindows(TFDir& folders, TFDataBase& database);

  void LoadBtnClick();
  // Starts the batch import of every waiting file and answers at once; the
  // batch runs on a thread of its own and batchFinished() tells its end.
  void InsertDataBtnClick();
  void DeleteBtnClick();
  void DatabaseBtnClick();
  void DirOptionBtnClick();
  void ExitBtnClick();
  // Sends this station's waiting results to its server, with a progress bar.
  void SendBtnClick();

  // Shows the login window while nobody is logged in; true when logged in.
  bool loginGate();
  // Re-reads the waiting result files and shows their number in panel 2.
  void fileCountRefresh();
  // Panel 0 and panel 2, as start-up and the folder options window leave them.
  void showFolderAndCount();
  // Shows the send button when this station sends to a server, and in the
  // status bar how many of its results wait to be sent, when any do.
  void waitingToSendRefresh();
  // The same when the database changed since the count was made (this or
  // another program wrote into it): asked as often as the files are counted.
  void waitingToSendNotice();

  QString statusText(int panel) const;
  QString openDialogFolder() const { return openDialogFolder_; }

  QGroupBox* DataGrp = nullptr;
  PanelButton* DatabaseBtn = nullptr;
  PanelButton* InsertDataBtn = nullptr;
  QProgressBar* InsertProgress = nullptr;
  QGroupBox* FileGrp = nullptr;
  PanelButton* LoadBtn = nullptr;
  PanelButton* DirOptionBtn = nullptr;
  PanelButton* DeleteBtn = nullptr;
  QProgressBar* DeleteProgress = nullptr;
  PanelButton* ExitBtn = nullptr;
  PanelButton* SendBtn = nullptr;  // only for a station that sends to a server
  QProgressBar* SendProgress = nullptr;
  QLabel* SendPanel = nullptr;  // "Do wysłania: N" while any wait
  QStatusBar* StatusBar = nullptr;
  // The lines of the result file being imported.
  QStringList CakeFile;

  static QString openDialogFilter();

  // A batch import runs (begun by InsertDataBtnClick, not yet finished).
  bool batchRunning() const;
  // The sending begun by SendBtnClick has not yet ended.
  bool sending() const { return sending_ != nullptr; }

 Q_SIGNALS:
  // A batch import ended: its boxes and summary are shown, the buttons back.
  void batchFinished();

 protected:
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate();
  void FormActivate();
  bool FormClose();
  void buildControls();
  void connectButtons();
  void buildStatusBar();
  void StatusBarMouseMove();
  // While a batch runs the other actions wait: their buttons are disabled.
  void setActionsEnabled(bool enabled);
  // Deletes the archive's files off the window's thread; answers their count.
  CleanupCounts cleanArchiveAside(const QStringList& paths);
  void endBatch();
  // Sends the station's results off the window's thread; `failure` says why it stopped short.
  SyncCounts sendAside(const QString& station, const QString& server, QString& failure);

  DbConnection& db_;
  Login& login_;
  TFDir* dir_ = nullptr;
  TFDataBase* database_ = nullptr;
  QLabel* panels_[3] = {nullptr, nullptr, nullptr};
  QString openDialogFolder_;
  bool busy_ = false;
  bool placed_ = false;
  std::unique_ptr<tasks::BackgroundWork<BatchCounts>> batch_;
  qsizetype batchSize_ = 0;
  // Result files of the batch's folder whose names cannot be read: not in
  // the file list, named after the batch.
  QStringList unreadableNames_;
  // The window was closed while a batch ran: the batch stops after the file
  // in hand and the window closes once it has.
  bool closeAfterBatch_ = false;
  // The same for the sending: it stops after the group in hand, which the
  // station records, and the window closes once the summary is shown.
  tasks::BackgroundWork<SyncCounts>* sending_ = nullptr;
  bool closeAfterSend_ = false;
  // The database's change count when the waiting results were last counted.
  std::optional<quint64> countedAt_;
};
