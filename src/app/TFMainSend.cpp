#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QScopeGuard>
#include <QThread>
#include <algorithm>
#include <exception>
#include <memory>

#include "Globals.h"
#include "PanelButton.h"
#include "TFMain.h"
#include "db/DbConnection.h"
#include "db/Dialect.h"
#include "db/TDM.h"
#include "settings/Settings.h"
#include "sync/StationSync.h"

// The main window's sending of a station's results to the server it is set
// to send to (Database/SEND_TO), and the count of results waiting for it.

namespace {

bool sendsToServer() {
  return DM != nullptr && DM->connection().engine() == dialect::Engine::SQLite &&
         dialect::isServerAddress(settings::sendToServer());
}

}  // namespace

void TFMain::waitingToSendRefresh() {
  const bool sends = sendsToServer();
  SendBtn->setVisible(sends);
  int waiting = 0;
  if (sends) {
    try {
      waiting = resultsWaitingToSend(*DM);
    } catch (const std::exception&) {
      // The count shows again once the database can be read.
    }
  }
  SendPanel->setText(QStringLiteral("Do wysłania: %1").arg(waiting));
  SendPanel->setVisible(waiting > 0);
}

void TFMain::SendBtnClick() {
  SendBtn->setPressedLook();
  const auto released = qScopeGuard([this] { SendBtn->setReleasedLook(); });
  if (!loginGate() || !sendsToServer()) return;
  const QString station = DM->databasePath(), server = settings::sendToServer();

  SendProgress->setRange(0, 1);
  SendProgress->setValue(0);
  SendProgress->show();
  setActionsEnabled(false);
  const auto restore = qScopeGuard([this] {
    SendProgress->hide();
    setActionsEnabled(true);
  });
  // Sent on a thread of its own, with connections of its own, while the
  // window repaints and shows the progress.
  SyncCounts counts;
  QString failure;
  const auto progress = [this](int done, int total) {
    QMetaObject::invokeMethod(
        this,
        [this, done, total] {
          SendProgress->setRange(0, std::max(1, total));
          SendProgress->setValue(done);
        },
        Qt::QueuedConnection);
  };
  const std::unique_ptr<QThread> thread(QThread::create([&] {
    try {
      // The station waits for another program's commit as an import does.
      TDM from(station, TDM::kWriterWaitMs);
      TDM to(server, TDM::kDefaultBusyTimeoutMs);
      SyncHooks hooks;
      hooks.progress = progress;
      counts = sendStationResults(from, to, hooks);
    } catch (const std::exception& e) {
      failure = QString::fromUtf8(e.what());
    }
  }));
  QEventLoop waiting;
  connect(thread.get(), &QThread::finished, &waiting, &QEventLoop::quit);
  thread->start();
  waiting.exec();
  thread->wait();
  // The grids read afresh what the sending recorded.
  try {
    DM->connection().noticeOthersWrites();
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
