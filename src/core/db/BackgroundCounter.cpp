#include "db/BackgroundCounter.h"

#include <exception>

#include "db/DbConnection.h"
#include "db/KeysetPageReader.h"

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
      // A request still waiting is not counted: its caller hears -1 and, when
      // it still wants the count (another grid of the same table), counts it
      // itself; a caller whose search changed meanwhile drops it.
      work_(std::make_unique<tasks::LatestRequestWork<Job>>(
          [path = path_, busyTimeoutMs](const auto& next, const tasks::WorkControl& control) {
            countAll(next, path, busyTimeoutMs, control);
          },
          [this](Job&& replaced) { answer(std::move(replaced), -1); })) {}

// Waits for a count under way; its answer and those still queued are dropped.
BackgroundCounter::~BackgroundCounter() { work_.reset(); }

void BackgroundCounter::count(CountRequest request, QObject* context, std::function<void(int)> done) {
  work_->submit(Job{std::move(request), QPointer<QObject>(context), std::move(done)});
}

void BackgroundCounter::countAll(const tasks::LatestRequestWork<Job>::Next& next, const QString& path,
                                 int busyTimeoutMs, const tasks::WorkControl& control) {
  // The connection is made, used and closed on the work's thread only, as
  // Qt's database drivers require, and kept from one count to the next.
  std::unique_ptr<DbConnection> db;
  while (std::optional<Job> taken = next()) {
    Job& job = *taken;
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
