#include "DatabasePreparation.h"

#include <QProgressDialog>

#include "db/DbConnection.h"
#include "tasks/BackgroundWork.h"

namespace {
// Shorter work shows no window at all, so an ordinary start does not flicker.
constexpr int kShownAfterMs = 400;
}  // namespace

QString prepareDatabase(const QString& databasePath, QWidget* parent) {
  QProgressDialog progress(QStringLiteral("Przygotowanie bazy danych..."), QString(), 0, 0, parent);
  progress.setWindowTitle(QStringLiteral("Orbanta"));
  progress.setObjectName(QStringLiteral("DatabasePreparation"));
  progress.setCancelButton(nullptr);
  progress.setMinimumDuration(kShownAfterMs);
  progress.setValue(0);
  tasks::BackgroundWork<void> work;
  work.run([databasePath](tasks::WorkControl&) {
    // Created or upgraded here, on this thread's own connection, and closed again.
    const DbConnection db(databasePath, DbConnection::kDefaultBusyTimeoutMs);
  });
  return work.error();
}
