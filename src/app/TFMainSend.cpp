#include <QLabel>
#include <QProgressBar>
#include <QScopeGuard>
#include <algorithm>
#include <exception>
#include <utility>

#include "PanelButton.h"
#include "TFMain.h"
#include "db/DbConnection.h"
#include "db/Dialect.h"
#include "import/BatchImport.h"
#include "settings/Settings.h"
#include "sync/StationSync.h"
#include "tasks/BackgroundWork.h"

// The main window's sending of a station's results to the server it is set
// to send to (Database/SEND_TO), and the count of results waiting for it.

namespace {

bool sendsToServer(const DbConnection& db) {
  return db.engine() == dialect::Engine::SQLite && dialect::isServerAddress(settings::sendToServer());
}

}  // namespace

void TFMain::waitingToSendRefresh() {
  const bool sends = sendsToServer(db_);
  SendBtn->setVisible(sends);
  int waiting = 0;
  countedAt_.reset();
  if (sends) {
    try {
      const quint64 version = db_.version();
      waiting = resultsWaitingToSend(db_);
      countedAt_ = version;
    } catch (const std::exception&) {
      // The count shows again once the database can be read.
    }
  }
  SendPanel->setText(QStringLiteral("Do wysłania: %1").arg(waiting));
  SendPanel->setVisible(waiting > 0);
}

void TFMain::waitingToSendNotice() {
  if (!sendsToServer(db_)) {
    // A station that sends nowhere asks its database nothing here.
    if (!SendBtn->isHidden() || !SendPanel->isHidden()) waitingToSendRefresh();
    return;
  }
  try {
    // One cheap look at the file's change mark; counting only when it moved.
    db_.noticeOthersWrites();
  } catch (const std::exception&) {
    // Counted anyway: the count says what can be read.
  }
  if (countedAt_ && *countedAt_ == db_.version()) return;
  waitingToSendRefresh();
}

void TFMain::SendBtnClick() {
  SendBtn->setPressedLook();
  const auto released = qScopeGuard([this] { SendBtn->setReleasedLook(); });
  if (!loginGate() || !sendsToServer(db_)) return;
  const QString station = db_.path(), server = settings::sendToServer();

  // Closing the window meanwhile asks the usual question once all is shown.
  const auto closing = qScopeGuard([this] {
    if (std::exchange(closeAfterSend_, false)) close();
  });
  SendProgress->setRange(0, 1);
  SendProgress->setValue(0);
  SendProgress->show();
  setActionsEnabled(false);
  const auto restore = qScopeGuard([this] {
    SendProgress->hide();
    setActionsEnabled(true);
  });
  QString failure;
  const SyncCounts counts = sendAside(station, server, failure);
  // The grids read afresh what the sending recorded.
  try {
    db_.noticeOthersWrites();
  } catch (const std::exception&) {
    // A grid that cannot be read says so itself when shown.
  }
  // The status bar behind the summary already says what is left.
  waitingToSendRefresh();
  if (!failure.isEmpty()) {
    showStandardError(failure);
    return;
  }
  showSummary(QStringLiteral("Wysłano wyników: %1, już były na serwerze: %2, odrzucone: %3")
                  .arg(counts.sent)
                  .arg(counts.alreadyThere)
                  .arg(counts.refused.size()));
  if (!counts.refused.isEmpty()) showWarning(counts.refused.join(QLatin1Char('\n')));
  if (!counts.stationFailure.isEmpty()) showStandardError(counts.stationFailure);
}

SyncCounts TFMain::sendAside(const QString& station, const QString& server, QString& failure) {
  // Sent on a thread of its own, with connections of its own, while the
  // window repaints and shows the progress.
  tasks::BackgroundWork<SyncCounts> work;
  work.onProgress([this](int done, int total) {
    SendProgress->setRange(0, std::max(1, total));
    SendProgress->setValue(done);
  });
  sending_ = &work;
  const auto sent = qScopeGuard([this] { sending_ = nullptr; });
  work.run([station, server](tasks::WorkControl& control) {
    // The station waits for another program's commit as an import does.
    DbConnection from(station, DbConnection::kWriterWaitMs);
    DbConnection to(server, DbConnection::kDefaultBusyTimeoutMs);
    SyncHooks hooks;
    hooks.progress = [&control](int done, int total) { control.progress(done, total); };
    // Asked between groups: the group in hand is stored and recorded whole.
    hooks.stopRequested = [&control] { return control.cancelRequested(); };
    return sendStationResults(from, to, hooks);
  });
  failure = work.error();
  return work.hasOutcome() ? work.takeOutcome() : SyncCounts{};
}
