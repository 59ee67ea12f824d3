#include "db/BackgroundCounter.h"

#include <QMutex>
#include <QPointer>
#include <QThread>
#include <QWaitCondition>

#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/KeysetPageReader.h"

namespace {

struct Job {
  CountRequest request;
  QPointer<QObject> context;
  std::function<void(int)> done;
};

}  // namespace

class BackgroundCounter::Worker : public QThread {
 public:
  Worker(QString path, int busyTimeoutMs, QObject* relay)
      : path_(std::move(path)), busyTimeoutMs_(busyTimeoutMs), relay_(relay) {}

  void post(Job job) {
    QMutexLocker lock(&mutex_);
    // A request still waiting is not counted: its caller hears -1 and, when
    // it still wants the count (another grid of the same table), counts it
    // itself; a caller whose search changed meanwhile drops it.
    if (waiting_) answer(std::move(*waiting_), -1);
    waiting_ = std::move(job);
    wake_.wakeOne();
  }
  void stop() {
    QMutexLocker lock(&mutex_);
    stopping_ = true;
    wake_.wakeOne();
  }

 protected:
  void run() override {
    // The connection is made, used and closed on this thread only, as Qt's
    // database drivers require.
    std::unique_ptr<DbConnection> db;
    for (;;) {
      Job job;
      {
        QMutexLocker lock(&mutex_);
        while (!stopping_ && !waiting_) wake_.wait(&mutex_);
        if (stopping_) break;
        job = std::move(*waiting_);
        waiting_.reset();
      }
      int n = -1;
      try {
        if (!db) db = std::make_unique<DbConnection>(path_, busyTimeoutMs_, DbConnection::Access::ReadOnly);
        KeysetPageReader reader(*db, *job.request.def, job.request.detail);
        reader.setRange(job.request.range);
        reader.setConditions(job.request.conditions);
        reader.setFiltered(job.request.filtered);
        n = reader.count();
      } catch (const DbError&) {
        db.reset();  // opened afresh for the next count; this one the caller makes itself
      }
      answer(std::move(job), n);
    }
  }

 private:
  // Hands the count to the caller's thread, through the relay that lives there.
  void answer(Job job, int n) {
    QMetaObject::invokeMethod(
        relay_,
        [context = job.context, done = std::move(job.done), n] {
          if (context) done(n);
        },
        Qt::QueuedConnection);
  }

  const QString path_;
  const int busyTimeoutMs_;
  QObject* const relay_;
  QMutex mutex_;
  QWaitCondition wake_;
  std::optional<Job> waiting_;
  bool stopping_ = false;
};

BackgroundCounter::BackgroundCounter(QString databasePath, int busyTimeoutMs)
    : relay_(std::make_unique<QObject>()),
      worker_(std::make_unique<Worker>(std::move(databasePath), busyTimeoutMs, relay_.get())) {}

BackgroundCounter::~BackgroundCounter() {
  worker_->stop();
  worker_->wait();
  // The relay goes after the worker: answers still queued for it are dropped with it.
}

void BackgroundCounter::count(CountRequest request, QObject* context, std::function<void(int)> done) {
  worker_->post(Job{std::move(request), QPointer<QObject>(context), std::move(done)});
  if (!worker_->isRunning()) worker_->start();  // the first count starts the thread
}
