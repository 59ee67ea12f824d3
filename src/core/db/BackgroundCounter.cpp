#include "db/BackgroundCounter.h"

#include <QMutex>
#include <QWaitCondition>
#include <exception>

#include "db/DbConnection.h"
#include "db/KeysetPageReader.h"
#include "tasks/BackgroundWork.h"

// What the caller's thread and the counting work share.
struct BackgroundCounter::Queue {
  QMutex mutex;
  QWaitCondition wake;
  std::optional<Job> waiting;  // the latest request not yet taken
  bool stopping = false;
};

namespace {

int countRows(DbConnection& db, const CountRequest& request) {
  KeysetPageReader reader(db, *request.def, request.detail);
  reader.setRange(request.range);
  reader.setConditions(request.conditions);
  reader.setFiltered(request.filtered);
  return reader.count();
}

}  // namespace

BackgroundCounter::BackgroundCounter(QString databasePath, int busyTimeoutMs)
    : path_(std::move(databasePath)),
      busyTimeoutMs_(busyTimeoutMs),
      relay_(std::make_unique<QObject>()),
      queue_(std::make_shared<Queue>()),
      work_(std::make_unique<tasks::BackgroundWork<void>>()) {}

BackgroundCounter::~BackgroundCounter() {
  {
    const QMutexLocker lock(&queue_->mutex);
    queue_->stopping = true;
    queue_->wake.wakeOne();
  }
  // Waits for a count under way; its answer and those still queued are dropped.
  work_.reset();
}

void BackgroundCounter::count(CountRequest request, QObject* context, std::function<void(int)> done) {
  {
    const QMutexLocker lock(&queue_->mutex);
    // A request still waiting is not counted: its caller hears -1 and, when
    // it still wants the count (another grid of the same table), counts it
    // itself; a caller whose search changed meanwhile drops it.
    if (queue_->waiting) answer(std::exchange(queue_->waiting, std::nullopt).value(), -1);
    queue_->waiting = Job{std::move(request), QPointer<QObject>(context), std::move(done)};
    queue_->wake.wakeOne();
  }
  // The first count starts the work, which then waits for the next.
  if (!work_->isRunning())
    work_->start([queue = queue_, path = path_, busyTimeoutMs = busyTimeoutMs_](tasks::WorkControl& control) {
      countAll(*queue, path, busyTimeoutMs, control);
    });
}

void BackgroundCounter::countAll(Queue& queue, const QString& path, int busyTimeoutMs,
                                 const tasks::WorkControl& control) {
  // The connection is made, used and closed on the work's thread only, as
  // Qt's database drivers require, and kept from one count to the next.
  std::unique_ptr<DbConnection> db;
  for (;;) {
    Job job;
    {
      QMutexLocker lock(&queue.mutex);
      while (!queue.stopping && !queue.waiting) queue.wake.wait(&queue.mutex);
      if (queue.stopping) return;
      job = std::exchange(queue.waiting, std::nullopt).value();
    }
    int n = -1;
    try {
      if (!db) db = std::make_unique<DbConnection>(path, busyTimeoutMs, DbConnection::Access::ReadOnly);
      n = countRows(*db, job.request);
    } catch (const std::exception&) {
      db.reset();  // opened afresh for the next count; this one the caller makes itself
    }
    control.deliver([context = job.context, done = std::move(job.done), n] {
      if (context) done(n);
    });
  }
}

void BackgroundCounter::answer(Job job, int n) {
  // Later, never inside the caller's own call of count().
  QMetaObject::invokeMethod(
      relay_.get(),
      [context = job.context, done = std::move(job.done), n] {
        if (context) done(n);
      },
      Qt::QueuedConnection);
}
