#include "tasks/LatestRequestWork.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSemaphore>
#include <QThread>
#include <atomic>
#include <optional>
#include <vector>

using tasks::LatestRequestWork;
using tasks::WorkControl;

namespace {

// Turns the event loop until `done` holds (the answers are delivered through it).
template <typename Done>
void turnUntil(Done done) {
  for (int i = 0; i < 5000 && !done(); ++i) {
    QCoreApplication::processEvents();
    QThread::msleep(1);
  }
}

}  // namespace

// While one request is in hand, only the latest of those that came meanwhile
// is served; each one passed over is handed back, in order, on the caller's
// thread. All are served on one thread, which keeps what it made.
TEST(LatestRequestWork, ServesTheLatestRequestAndHandsBackTheOnesReplaced) {
  QSemaphore inHand, goOn;
  std::vector<int> served, replaced;
  std::vector<int> servedOnThreadOf;  // what the work kept: its first request, made on its thread
  LatestRequestWork<int> work(
      [&](const LatestRequestWork<int>::Next& next, const WorkControl& control) {
        std::optional<int> first;
        while (std::optional<int> r = next()) {
          if (!first) first = *r;
          if (*r == 1) {
            inHand.release();
            goOn.acquire();
          }
          control.deliver([&, r = *r, f = *first] {
            served.push_back(r);
            servedOnThreadOf.push_back(f);
          });
        }
      },
      [&](int&& r) {
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        replaced.push_back(r);
      });
  work.submit(1);
  inHand.acquire();
  for (int r : {2, 3, 4}) work.submit(r);
  goOn.release();
  turnUntil([&] { return served.size() >= 2; });
  EXPECT_EQ(served, (std::vector<int>{1, 4}));
  EXPECT_EQ(replaced, (std::vector<int>{2, 3}));
  EXPECT_EQ(servedOnThreadOf, (std::vector<int>{1, 1}));
}

// Destroyed with a request in hand and another waiting: it waits for the one
// in hand, serves no other, and delivers nothing afterwards.
TEST(LatestRequestWork, DestroyedWhileServingWaitsAndDeliversNothingMore) {
  for (int round = 0; round < 50; ++round) {
    QSemaphore inHand;
    std::atomic<int> servedCount{0};
    int delivered = 0;
    {
      LatestRequestWork<int> work([&](const LatestRequestWork<int>::Next& next, const WorkControl& control) {
        while (std::optional<int> r = next()) {
          inHand.release();
          QThread::usleep(200);
          ++servedCount;
          control.deliver([&] { ++delivered; });
        }
      });
      work.submit(1);
      inHand.acquire();
      work.submit(2);
    }
    EXPECT_EQ(servedCount.load(), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, 0);
  }
}
