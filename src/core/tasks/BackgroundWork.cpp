#include "tasks/BackgroundWork.h"

#include <QEventLoop>
#include <QObject>
#include <QScopeGuard>
#include <QSemaphore>
#include <QThread>
#include <atomic>
#include <exception>
#include <stdexcept>

namespace tasks {

// Shared by the owner and the work's thread; it outlives both, so a call
// queued for an owner already gone finds it and is dropped.
struct WorkState {
  // Read and written by both threads.
  std::atomic<bool> cancel{false};
  std::atomic<bool> abandoned{false};
  QSemaphore answered;
  // Lives on the owner's thread; the work posts its calls to it. Valid while
  // the thread runs: the owner waits for the thread before it lets it go.
  QObject* relay = nullptr;

  // The owner's thread only.
  BackgroundWorkBase::ProgressHandler onProgress;
  BackgroundWorkBase::FinishedHandler onFinished;
  std::unique_ptr<QThread> thread;
  QString error;
  bool running = false;
  QEventLoop* waiting = nullptr;
  int delivering = 0;  // calls of the relay under way (a box may be open in one)

  template <typename F>
  void post(F call) {
    QMetaObject::invokeMethod(relay, std::move(call), Qt::QueuedConnection);
  }
};

namespace {

// Counts a delivery under way, so that an owner destroyed inside it (a box's
// event loop) leaves the relay to be deleted once it has returned.
class Delivery {
 public:
  explicit Delivery(WorkState& state) : state_(state) { ++state_.delivering; }
  ~Delivery() { --state_.delivering; }
  Delivery(const Delivery&) = delete;
  Delivery& operator=(const Delivery&) = delete;

 private:
  WorkState& state_;
};

}  // namespace

bool WorkControl::cancelRequested() const { return state_->cancel.load(); }

void WorkControl::progress(int done, int total) const {
  state_->post([state = state_, done, total] {
    if (state->abandoned || !state->onProgress) return;
    const Delivery delivery(*state);
    state->onProgress(done, total);
  });
}

void WorkControl::deliver(std::function<void()> call) const {
  state_->post([state = state_, call = std::move(call)] {
    if (state->abandoned) return;
    const Delivery delivery(*state);
    call();
  });
}

void WorkControl::askAndWait(std::function<void()> call) const {
  if (state_->abandoned) return;
  state_->post([state = state_, call = std::move(call)] {
    // Released however the call ends, or the work would wait for good.
    const auto answered = qScopeGuard([&state] { state->answered.release(); });
    if (state->abandoned) return;
    const Delivery delivery(*state);
    call();
  });
  // The owner's destructor releases it too.
  state_->answered.acquire();
}

BackgroundWorkBase::BackgroundWorkBase() : state_(std::make_shared<WorkState>()) { state_->relay = new QObject; }

BackgroundWorkBase::~BackgroundWorkBase() {
  abandonAndWait();
  // Calls still queued for the relay go with it; inside one of its own
  // calls it is deleted once that has returned.
  if (state_->delivering > 0)
    state_->relay->deleteLater();
  else
    delete state_->relay;
}

void BackgroundWorkBase::onProgress(ProgressHandler handler) { state_->onProgress = std::move(handler); }

void BackgroundWorkBase::onFinished(FinishedHandler handler) { state_->onFinished = std::move(handler); }

void BackgroundWorkBase::cancel() { state_->cancel = true; }

bool BackgroundWorkBase::cancelled() const { return state_->cancel.load(); }

bool BackgroundWorkBase::isRunning() const { return state_->running; }

const QString& BackgroundWorkBase::error() const { return state_->error; }

void BackgroundWorkBase::startBody(std::function<void(WorkControl&)> body) {
  if (state_->running) throw std::logic_error("BackgroundWork started while its work runs");
  state_->cancel = false;
  state_->error.clear();
  state_->running = true;
  state_->thread.reset(QThread::create([state = state_, body = std::move(body)] {
    QString error;
    try {
      WorkControl control(state);
      body(control);
    } catch (const std::exception& e) {
      error = QString::fromUtf8(e.what());
      // An exception without words still says that the work failed.
      if (error.isEmpty()) error = QStringLiteral("Nieznany błąd");
    } catch (...) {
      error = QStringLiteral("Nieznany błąd");
    }
    // Queued behind every progress call of the work.
    state->post([state, error] {
      if (state->abandoned) return;
      // The thread posts this last; it ends at once.
      state->thread->wait();
      state->thread.reset();
      state->error = error;
      state->running = false;
      if (state->waiting != nullptr) state->waiting->quit();
      if (state->onFinished) {
        const Delivery delivery(*state);
        state->onFinished();
      }
    });
  }));
  state_->thread->start();
}

bool BackgroundWorkBase::waitTurningEvents() {
  // Held here: the owner may be destroyed while the loop turns.
  const std::shared_ptr<WorkState> state = state_;
  if (state->running) {
    QEventLoop loop;
    state->waiting = &loop;
    loop.exec();
    state->waiting = nullptr;
  }
  return !state->abandoned && state->error.isEmpty();
}

void BackgroundWorkBase::abandonAndWait() {
  if (state_->thread == nullptr) return;
  state_->abandoned = true;
  state_->cancel = true;
  state_->answered.release();
  state_->thread->wait();
  state_->thread.reset();
  state_->running = false;
  if (state_->waiting != nullptr) state_->waiting->quit();
}

}  // namespace tasks
