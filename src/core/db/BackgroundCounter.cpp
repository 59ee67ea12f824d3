#include "db/BackgroundCounter.h"

#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/KeysetPageReader.h"
#include "tasks/BackgroundWork.h"

namespace {

// The rows of one request, on a connection made, used and closed on the
// counting thread, as Qt's database drivers require; -1 when they cannot be
// counted there (the caller then counts them itself and says why).
int countRows(const QString& path, int busyTimeoutMs, const CountRequest& request) {
  try {
    DbConnection db(path, busyTimeoutMs, DbConnection::Access::ReadOnly);
    KeysetPageReader reader(db, *request.def, request.detail);
    reader.setRange(request.range);
    reader.setConditions(request.conditions);
    reader.setFiltered(request.filtered);
    return reader.count();
  } catch (const DbError&) {
    return -1;
  }
}

}  // namespace

BackgroundCounter::BackgroundCounter(QString databasePath, int busyTimeoutMs)
    : path_(std::move(databasePath)),
      busyTimeoutMs_(busyTimeoutMs),
      relay_(std::make_unique<QObject>()),
      work_(std::make_unique<tasks::BackgroundWork<int>>()) {
  work_->onFinished([this] { counted(); });
}

// The work is cancelled and waited for; answers still queued go with the relay.
BackgroundCounter::~BackgroundCounter() = default;

void BackgroundCounter::count(CountRequest request, QObject* context, std::function<void(int)> done) {
  // A request still waiting is not counted: its caller hears -1 and, when
  // it still wants the count (another grid of the same table), counts it
  // itself; a caller whose search changed meanwhile drops it.
  if (waiting_) answer(std::exchange(waiting_, std::nullopt).value(), -1);
  waiting_ = Job{std::move(request), QPointer<QObject>(context), std::move(done)};
  if (!work_->isRunning()) startNext();
}

void BackgroundCounter::startNext() {
  inHand_ = std::exchange(waiting_, std::nullopt);
  if (!inHand_) return;
  work_->start([path = path_, busyTimeoutMs = busyTimeoutMs_, request = inHand_->request](tasks::WorkControl&) {
    return countRows(path, busyTimeoutMs, request);
  });
}

void BackgroundCounter::counted() {
  Job job = std::exchange(inHand_, std::nullopt).value();
  answer(std::move(job), work_->hasOutcome() ? work_->outcome() : -1);
  startNext();
}

void BackgroundCounter::answer(Job job, int n) {
  // Always later, never inside the caller's own call of count().
  QMetaObject::invokeMethod(
      relay_.get(),
      [context = job.context, done = std::move(job.done), n] {
        if (context) done(n);
      },
      Qt::QueuedConnection);
}
