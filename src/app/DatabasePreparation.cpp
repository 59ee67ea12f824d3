#include "DatabasePreparation.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <exception>
#include <memory>

#include "db/DbConnection.h"

namespace {
// Shorter work shows no window at all, so an ordinary start does not flicker.
constexpr int kShownAfterMs = 400;
}  // namespace

QString prepareDatabase(const QString& databasePath, QWidget* parent) {
  QString failure;
  const std::unique_ptr<QThread> thread(QThread::create([&] {
    try {
      // Created or upgraded here, on this thread's own connection, and closed again.
      const DbConnection db(databasePath, DbConnection::kDefaultBusyTimeoutMs);
    } catch (const std::exception& e) {
      failure = QString::fromUtf8(e.what());
    }
  }));
  QProgressDialog progress(QStringLiteral("Przygotowanie bazy danych..."), QString(), 0, 0, parent);
  progress.setWindowTitle(QStringLiteral("Orbanta"));
  progress.setObjectName(QStringLiteral("DatabasePreparation"));
  progress.setCancelButton(nullptr);
  progress.setMinimumDuration(kShownAfterMs);
  progress.setValue(0);
  QEventLoop waiting;
  QObject::connect(thread.get(), &QThread::finished, &waiting, &QEventLoop::quit);
  thread->start();
  waiting.exec();
  thread->wait();
  return failure;
}
