#include "PageOutputJob.h"

#include <QElapsedTimer>
#include <exception>

namespace {

// Pages go out for this long before the event loop has its turn: the window
// answers within it, and the loop's own cost stays small beside the pages'.
constexpr qint64 kTurnMs = 30;

}  // namespace

PageOutputJob::PageOutputJob(int total, Page page, QObject* parent)
    : QObject(parent), total_(total), page_(std::move(page)) {
  timer_.setInterval(0);
  connect(&timer_, &QTimer::timeout, this, &PageOutputJob::work);
}

void PageOutputJob::start() {
  if (total_ == 0) {
    finish(Outcome::Done);
    return;
  }
  timer_.start();
}

void PageOutputJob::stop() {
  if (running()) finish(Outcome::Stopped);
}

void PageOutputJob::work() {
  QElapsedTimer turn;
  turn.start();
  while (done_ < total_ && timer_.isActive()) {
    try {
      page_(done_);
    } catch (const std::exception& e) {
      error_ = QString::fromUtf8(e.what());
      finish(Outcome::Failed);
      return;
    }
    ++done_;
    Q_EMIT progressed(done_, total_);
    if (turn.elapsed() >= kTurnMs) break;
  }
  if (done_ == total_ && timer_.isActive()) finish(Outcome::Done);
}

void PageOutputJob::finish(Outcome outcome) {
  timer_.stop();
  Q_EMIT finished(outcome);
}
