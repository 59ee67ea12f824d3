#pragma once

#include <QMutex>
#include <QWaitCondition>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "tasks/BackgroundWork.h"

namespace tasks {

// A piece of work that stays on its thread and takes requests as they come,
// only the latest one waiting: for answers a newer request makes useless (the
// count of an older search, a page scrolled past). What the work keeps from
// one request to the next (a database connection, which belongs to the
// thread that made it) lives in `serve`'s own variables: `serve` runs on the
// work's thread and calls `next` for each request until it answers none.
// Destroying this object stops the loop and waits for the request in hand;
// nothing is delivered to the owner after that.
template <typename Request>
class LatestRequestWork {
 public:
  // The next request, waited for; none once the owner is going.
  using Next = std::function<std::optional<Request>()>;
  using Serve = std::function<void(const Next& next, const WorkControl& control)>;
  // A waiting request that a newer one replaced, handed back on the caller's
  // thread inside submit().
  using Replaced = std::function<void(Request&& replaced)>;

  explicit LatestRequestWork(Serve serve, Replaced replaced = {})
      : serve_(std::move(serve)), replaced_(std::move(replaced)), queue_(std::make_shared<Queue>()) {}
  ~LatestRequestWork() {
    {
      const QMutexLocker lock(&queue_->mutex);
      queue_->stopping = true;
      queue_->wake.wakeOne();
    }
    work_.reset();  // waits for the request in hand; what it delivers later is dropped
  }
  LatestRequestWork(const LatestRequestWork&) = delete;
  LatestRequestWork& operator=(const LatestRequestWork&) = delete;

  void submit(Request request) {
    std::optional<Request> replaced;
    {
      const QMutexLocker lock(&queue_->mutex);
      replaced = std::exchange(queue_->waiting, std::move(request));
      queue_->wake.wakeOne();
    }
    if (replaced && replaced_) replaced_(std::move(*replaced));
    // The first request starts the work, which then waits for the next.
    if (!work_->isRunning())
      work_->start([queue = queue_, serve = serve_](WorkControl& control) {
        serve([&queue] { return queue->take(); }, control);
      });
  }

 private:
  struct Queue {
    QMutex mutex;
    QWaitCondition wake;
    std::optional<Request> waiting;  // the latest request not yet taken
    bool stopping = false;

    std::optional<Request> take() {
      QMutexLocker lock(&mutex);
      while (!stopping && !waiting) wake.wait(&mutex);
      if (stopping) return std::nullopt;
      return std::exchange(waiting, std::nullopt);
    }
  };

  const Serve serve_;
  const Replaced replaced_;
  const std::shared_ptr<Queue> queue_;
  std::unique_ptr<BackgroundWork<void>> work_ = std::make_unique<BackgroundWork<void>>();
};

}  // namespace tasks
