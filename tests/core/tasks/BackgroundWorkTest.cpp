/*
 * Runs callables on another thread through BackgroundWork and checks what comes back to the
 * owner's thread, which here is the test's own. A callable reports through its WorkControl, and
 * those reports reach the owner's handlers when the owner turns events. Tests using run() can read
 * the result as soon as it returns; those using start() wait, turn events, or destroy the owner
 * while work is under way. Semaphores pin down the moment a test needs, since acquire() blocks the
 * owner's thread without turning its events. The tests need a running QCoreApplication.
 */
#include "tasks/BackgroundWork.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QSemaphore>
#include <QThread>
#include <atomic>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

using tasks::BackgroundWork;
using tasks::WorkControl;

namespace {

// Waits for the work to be cancelled, as a long loop polls between its steps.
void spinUntilCancelled(const WorkControl& control) {
  while (!control.cancelRequested()) QThread::yieldCurrentThread();
}

struct EmptyMessage : std::exception {
  const char* what() const noexcept override { return ""; }
};

}  // namespace

TEST(BackgroundWork, HandsBackTheOutcomeOfTheWork) {
  BackgroundWork<QString> work;
  // Written by the work's thread and read only after run() has returned, so it needs no lock.
  QThread* ranOn = nullptr;
  EXPECT_TRUE(work.run([&](WorkControl&) {
    ranOn = QThread::currentThread();
    return QStringLiteral("gotowe");
  }));
  EXPECT_FALSE(work.isRunning());
  EXPECT_FALSE(work.failed());
  ASSERT_TRUE(work.hasOutcome());
  EXPECT_EQ(work.outcome(), QStringLiteral("gotowe"));
  EXPECT_EQ(work.takeOutcome(), QStringLiteral("gotowe"));
  EXPECT_NE(ranOn, QThread::currentThread());
}

TEST(BackgroundWork, HandsBackTheMessageOfAnException) {
  // Each lambda spells out its int return type: a body that only throws would be deduced as void
  // and would not fit the std::function.
  const struct {
    std::function<int(WorkControl&)> work;
    QString error;
  } cases[] = {
      {[](WorkControl&) -> int { throw std::runtime_error("Nie można otworzyć bazy danych: plik zajęty"); },
       QStringLiteral("Nie można otworzyć bazy danych: plik zajęty")},
      {[](WorkControl&) -> int { throw EmptyMessage(); }, QStringLiteral("Nieznany błąd")},
      {[](WorkControl&) -> int { throw 7; }, QStringLiteral("Nieznany błąd")},
  };
  for (const auto& c : cases) {
    BackgroundWork<int> work;
    EXPECT_FALSE(work.run(c.work));
    EXPECT_TRUE(work.failed());
    EXPECT_EQ(work.error(), c.error);
    EXPECT_FALSE(work.hasOutcome());
  }
}

TEST(BackgroundWork, DeliversProgressInOrderOnTheOwnersThreadBeforeTheOutcome) {
  constexpr int kSteps = 2000;
  BackgroundWork<void> work;
  std::vector<int> seen;
  // Folded with &&, so one call on a wrong thread keeps it false to the end.
  bool allOnOwner = true;
  work.onProgress([&](int done, int total) {
    allOnOwner = allOnOwner && QThread::currentThread() == qApp->thread();
    EXPECT_EQ(total, kSteps);
    seen.push_back(done);
  });
  // Holds how much progress had been heard when the finish came; a finish overtaking any progress
  // would leave it below 2000.
  std::size_t seenWhenFinished = 0;
  work.onFinished([&] { seenWhenFinished = seen.size(); });
  ASSERT_TRUE(work.run([](WorkControl& control) {
    for (int i = 0; i < kSteps; ++i) control.progress(i, kSteps);
  }));
  EXPECT_TRUE(allOnOwner);
  EXPECT_EQ(seenWhenFinished, std::size_t(kSteps));
  ASSERT_EQ(seen.size(), std::size_t(kSteps));
  for (int i = 0; i < kSteps; ++i) ASSERT_EQ(seen[i], i);
}

TEST(BackgroundWork, CancelIsPolledByTheWorkWhichStillHandsBackItsOutcome) {
  BackgroundWork<int> work;
  // The owner presses stop once the work has begun.
  work.onProgress([&](int, int) { work.cancel(); });
  ASSERT_TRUE(work.run([](WorkControl& control) {
    // This progress is what makes the owner cancel, so it must come before the wait: without it
    // the loop below would spin forever.
    control.progress(0, 1);
    spinUntilCancelled(control);
    return 5;
  }));
  EXPECT_EQ(work.outcome(), 5);
  EXPECT_TRUE(work.cancelled());
  // A cancel is for one piece of work: the next one runs afresh.
  ASSERT_TRUE(work.run([](WorkControl& control) { return control.cancelRequested() ? 0 : 6; }));
  // The work returns 0 if it still sees the earlier cancel, so 6 shows that the request was
  // cleared.
  EXPECT_EQ(work.outcome(), 6);
  EXPECT_FALSE(work.cancelled());
}

TEST(BackgroundWork, DestroyingTheOwnerCancelsAndWaitsAndDeliversNothingAfter) {
  QSemaphore begun;
  // Declared outside the owner's scope, as the work writes it while the owner is being destroyed;
  // atomic because two threads use it.
  std::atomic<bool> ended{false};
  int progressCalls = 0, finishedCalls = 0;
  {
    BackgroundWork<int> work;
    work.onProgress([&](int, int) { ++progressCalls; });
    work.onFinished([&] { ++finishedCalls; });
    work.start([&](WorkControl& control) {
      control.progress(1, 2);
      // Released after the progress is sent, so a report is already waiting when the owner goes.
      begun.release();
      spinUntilCancelled(control);
      ended = true;
      return 1;
    });
    begun.acquire();
  }
  EXPECT_TRUE(ended);
  QCoreApplication::processEvents();
  // Deferred deletions are sent explicitly, since processEvents() alone does not carry them out
  // here.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(progressCalls, 0);
  EXPECT_EQ(finishedCalls, 0);
}

TEST(BackgroundWork, DeliversCallsInOrderWithTheProgressAndNoneOnceTheOwnerGoes) {
  // Both the progress handler and the delivered calls append on the owner's thread, so the list
  // needs no lock.
  QStringList heard;
  {
    BackgroundWork<void> work;
    work.onProgress([&](int done, int) { heard << QString::number(done); });
    ASSERT_TRUE(work.run([&heard](WorkControl& control) {
      control.progress(1, 3);
      control.deliver([&heard] {
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        heard << QStringLiteral("a");
      });
      control.progress(2, 3);
    }));
    EXPECT_EQ(heard, QStringList({QStringLiteral("1"), QStringLiteral("a"), QStringLiteral("2")}));
    QSemaphore delivered;
    work.start([&heard, &delivered](WorkControl& control) {
      control.deliver([&heard] { heard << QStringLiteral("late"); });
      delivered.release();
    });
    // Blocks without turning events, so the "late" call is still queued when the scope ends and
    // must be dropped, leaving three entries.
    delivered.acquire();
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(heard.size(), 3);
}

TEST(BackgroundWork, AsksTheOwnerAndGoesOnOnceAnswered) {
  BackgroundWork<QStringList> work;
  QStringList asked;
  ASSERT_TRUE(work.run([&](WorkControl& control) {
    QStringList order;
    for (const QString& box : {QStringLiteral("pierwszy"), QStringLiteral("drugi")}) {
      // Takes box by copy but asked by reference. Reading asked.size() on the work's thread
      // afterwards is sound only because askAndWait() returns once the call has run: the sizes are
      // 1, then 2, where an early return could give 0.
      control.askAndWait([&asked, box] {
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        asked << box;
      });
      // The answer is in before the work goes on.
      order << QString::number(asked.size());
    }
    return order;
  }));
  EXPECT_EQ(asked, QStringList({QStringLiteral("pierwszy"), QStringLiteral("drugi")}));
  EXPECT_EQ(work.outcome(), QStringList({QStringLiteral("1"), QStringLiteral("2")}));
}

TEST(BackgroundWork, AQuestionWaitingForAnOwnerBeingDestroyedIsLetGo) {
  std::atomic<bool> ended{false};
  bool asked = false;
  {
    // Declared before the work so that it outlives it, as the work's thread uses it.
    QSemaphore asking;
    BackgroundWork<void> work;
    work.start([&](WorkControl& control) {
      asking.release();
      control.askAndWait([&] { asked = true; });
      // A second question must also return once the owner is going, or ended would never be set
      // and the destructor would wait forever.
      control.askAndWait([&] { asked = true; });
      ended = true;
    });
    asking.acquire();
    // Destroyed without a turn of the event loop: nobody answers.
  }
  EXPECT_TRUE(ended);
  QCoreApplication::processEvents();
  EXPECT_FALSE(asked);
}

TEST(BackgroundWork, TheOwnerMayBeDestroyedInsideItsOwnHandler) {
  auto work = std::make_unique<BackgroundWork<int>>();
  std::atomic<bool> ended{false};
  // A window closed while it shows the work's progress.
  work->onProgress([&](int, int) { work.reset(); });
  work->start([&](WorkControl& control) {
    // The handler destroys the owner in answer to this, and that destruction must request the
    // cancel that ends the spin.
    control.progress(0, 1);
    spinUntilCancelled(control);
    ended = true;
    return 0;
  });
  // The handler empties work during the wait, so the call goes through a plain pointer, which must
  // not be used again afterwards.
  BackgroundWork<int>* const raw = work.get();
  EXPECT_FALSE(raw->waitTurningEvents());
  EXPECT_EQ(work, nullptr);
  EXPECT_TRUE(ended);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(BackgroundWork, StartingWhileTheWorkRunsIsRefused) {
  BackgroundWork<void> work;
  QSemaphore release;
  // Held on the semaphore, the first work is certain to be running when the second start is tried.
  work.start([&](WorkControl&) { release.acquire(); });
  EXPECT_THROW(work.start([](WorkControl&) {}), std::logic_error);
  release.release();
  EXPECT_TRUE(work.waitTurningEvents());
}

TEST(BackgroundWork, ManyRoundsEachHandBackTheirOwnOutcome) {
  constexpr int kRounds = 300;
  BackgroundWork<int> work;
  int lastProgress = -1;
  work.onProgress([&](int done, int) { lastProgress = done; });
  for (int round = 0; round < kRounds; ++round) {
    // Rounds 3, 10, 17 and so on throw, after their progress is sent, so lastProgress matches in
    // failed rounds too. Round 3 leaves the error "runda"; round 4, on the same object, must give
    // 8.
    ASSERT_TRUE(work.run([round](WorkControl& control) {
      control.progress(round, kRounds);
      if (round % 7 == 3) throw std::runtime_error("runda");
      return round * 2;
    }) == (round % 7 != 3));
    ASSERT_EQ(lastProgress, round);
    if (round % 7 == 3)
      ASSERT_EQ(work.error(), QStringLiteral("runda"));
    else
      ASSERT_EQ(work.outcome(), round * 2);
  }
}

TEST(BackgroundWork, ManyRoundsStartedFromTheFinishedHandler) {
  constexpr int kRounds = 200;
  BackgroundWork<int> work;
  std::vector<int> outcomes;
  QEventLoop loop;
  std::function<void(int)> next = [&](int round) { work.start([round](WorkControl&) { return round; }); };
  // Starts the next round from inside the handler, so start() must already be accepted there. The
  // count of outcomes is the next round's number: after outcome 0 the size is 1, and at 200 the
  // loop quits.
  work.onFinished([&] {
    outcomes.push_back(work.outcome());
    if (int(outcomes.size()) < kRounds)
      next(int(outcomes.size()));
    else
      loop.quit();
  });
  next(0);
  loop.exec();
  ASSERT_EQ(outcomes.size(), std::size_t(kRounds));
  for (int i = 0; i < kRounds; ++i) ASSERT_EQ(outcomes[i], i);
}

TEST(BackgroundWork, ManyOwnersDestroyedWhileTheirWorkRuns) {
  constexpr int kRounds = 200;
  int delivered = 0;
  for (int round = 0; round < kRounds; ++round) {
    std::atomic<bool> ended{false};
    {
      BackgroundWork<int> work;
      work.onProgress([&](int, int) { ++delivered; });
      work.start([&, round](WorkControl& control) {
        // Has no end of its own: it floods the owner with progress until the destructor's cancel,
        // so reports are likely to be queued when the owner goes.
        for (int i = 0; !control.cancelRequested(); ++i) control.progress(i, round);
        ended = true;
        return round;
      });
      // Some rounds hear a little progress before their owner goes.
      if (round % 2 == 0) QCoreApplication::processEvents();
    }
    ASSERT_TRUE(ended);
    // Taken once the owner is gone; a larger count after turning events would mean a report
    // outlived it.
    const int before = delivered;
    QCoreApplication::processEvents();
    ASSERT_EQ(delivered, before);
  }
}

namespace {

// Tells when the work's thread is past storing the outcome: the value the
// work returned, moved into the outcome, is destroyed at the end of that
// statement.
struct Announced {
  int value = 0;
  QSemaphore* stored = nullptr;
  Announced(int v, QSemaphore* s) : value(v), stored(s) {}
  // Leaves stored null in the new object, so only the moved-from one releases the semaphore.
  // Announced(42, &stored) thus passes on 42 and announces once, when the source is destroyed.
  Announced(Announced&& other) noexcept : value(other.value) {}
  Announced& operator=(Announced&&) = delete;
  ~Announced() {
    if (stored != nullptr) stored->release();
  }
};

}  // namespace

TEST(BackgroundWork, AStartRefusedWhileTheOutcomeWaitsLeavesTheOutcome) {
  BackgroundWork<Announced> work;
  QSemaphore stored;
  work.start([&](WorkControl&) { return Announced(42, &stored); });
  // Waits without turning events, so the finish cannot have been handled yet when the second start
  // is tried.
  stored.acquire();
  // The outcome is stored but not yet handed back: the work still runs.
  EXPECT_THROW(work.start([](WorkControl&) { return Announced(0, nullptr); }), std::logic_error);
  EXPECT_TRUE(work.waitTurningEvents());
  ASSERT_TRUE(work.hasOutcome());
  // A refused start that had touched the stored outcome would lose the 42.
  EXPECT_EQ(work.outcome().value, 42);
}

TEST(BackgroundWork, AMoveOnlyOutcomeIsHandedOver) {
  // A unique_ptr cannot be copied, so this compiles only if the outcome is moved all the way from
  // the callable to the caller.
  BackgroundWork<std::unique_ptr<QString>> work;
  ASSERT_TRUE(work.run([](WorkControl&) { return std::make_unique<QString>(QStringLiteral("żółć")); }));
  const std::unique_ptr<QString> taken = work.takeOutcome();
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(*taken, QStringLiteral("żółć"));
}
