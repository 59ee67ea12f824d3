#include "db/BackgroundPageReader.h"

#include <QMutex>
#include <QWaitCondition>
#include <exception>
#include <utility>

#include "db/DbConnection.h"
#include "tasks/BackgroundWork.h"

// What the caller's thread and the reading work share.
struct BackgroundPageReader::Queue {
  QMutex mutex;
  QWaitCondition wake;
  std::optional<PageRequest> waiting;  // the latest request not yet taken
  bool stopping = false;
};

namespace {

QList<QVariantList> readRows(DbConnection& db, const PageRequest& r) {
  KeysetPageReader reader(db, *r.def, r.detail);
  reader.setRange(r.range);
  reader.setConditions(r.conditions);
  reader.setFiltered(r.filtered);
  return reader.rowsNear(r.anchor, r.direction, r.skip, r.count, r.fields);
}

// Reads on `db`, made first when there is none; a failure drops it (made
// afresh for the next read: the server may be back) and says why in `error`.
QList<QVariantList> readOnce(std::unique_ptr<DbConnection>& db, const QString& path, int busyTimeoutMs,
                             const PageRequest& request, QString& error) {
  try {
    if (!db) db = std::make_unique<DbConnection>(path, busyTimeoutMs, DbConnection::Access::ReadOnly);
    return readRows(*db, request);
  } catch (const std::exception& e) {
    error = QString::fromUtf8(e.what());
  } catch (...) {
  }
  db.reset();
  // A failure without words still says that the read failed.
  if (error.isEmpty()) error = QStringLiteral("Nieznany błąd");
  return {};
}

}  // namespace

BackgroundPageReader::BackgroundPageReader(QString databasePath, int busyTimeoutMs, Done done)
    : path_(std::move(databasePath)),
      busyTimeoutMs_(busyTimeoutMs),
      done_(std::move(done)),
      queue_(std::make_shared<Queue>()),
      work_(std::make_unique<tasks::BackgroundWork<void>>()) {}

BackgroundPageReader::~BackgroundPageReader() {
  {
    const QMutexLocker lock(&queue_->mutex);
    queue_->stopping = true;
    queue_->wake.wakeOne();
  }
  // Waits for a read under way; its rows and any request waiting are dropped.
  work_.reset();
}

void BackgroundPageReader::read(PageRequest request) {
  {
    const QMutexLocker lock(&queue_->mutex);
    queue_->waiting = std::move(request);
    queue_->wake.wakeOne();
  }
  // The first read starts the work, which then waits for the next.
  if (!work_->isRunning())
    work_->start([this, queue = queue_](tasks::WorkControl& control) { readAll(*queue, control); });
}

void BackgroundPageReader::readAll(Queue& queue, const tasks::WorkControl& control) const {
  // The connection is made, used and closed on the work's thread only, as
  // Qt's database drivers require.
  std::unique_ptr<DbConnection> db;
  for (;;) {
    PageRequest request;
    {
      QMutexLocker lock(&queue.mutex);
      while (!queue.stopping && !queue.waiting) queue.wake.wait(&queue.mutex);
      if (queue.stopping) return;
      request = std::exchange(queue.waiting, std::nullopt).value();
    }
    const bool kept = db != nullptr;
    QString error;
    QList<QVariantList> rows = readOnce(db, path_, busyTimeoutMs_, request, error);
    if (!error.isEmpty() && kept) {
      // The kept connection may have ended meanwhile (the server restarted,
      // an idle session ended): once more on a new one.
      error.clear();
      rows = readOnce(db, path_, busyTimeoutMs_, request, error);
    }
    // Dropped once the reader is being destroyed, so `this` is still there.
    control.deliver([this, rows = std::move(rows), error]() mutable { done_(std::move(rows), error); });
  }
}
