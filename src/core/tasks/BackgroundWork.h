#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>

namespace tasks {

struct WorkState;

// What a piece of work sees of its owner while it runs on its own thread.
class WorkControl {
 public:
  explicit WorkControl(std::shared_ptr<WorkState> state) : state_(std::move(state)) {}

  // Polled by the work between its steps: the owner asked it to stop (its
  // stop button, or it is being destroyed).
  bool cancelRequested() const;
  // Handed to the owner's progress handler on the owner's thread, in the
  // order reported, each before the outcome.
  void progress(int done, int total) const;
  // Runs `call` on the owner's thread later, in order with the progress
  // calls, without waiting for it (a piece of the outcome that cannot wait
  // for the end); dropped once the owner is being destroyed.
  void deliver(std::function<void()> call) const;
  // Runs `call` on the owner's thread and waits until it has run (a box the
  // owner shows before the work goes on). Returns without waiting once the
  // owner is being destroyed: nobody is left to answer.
  void askAndWait(std::function<void()> call) const;

 private:
  std::shared_ptr<WorkState> state_;
};

// Runs a piece of work on a thread of its own and hands its outcome back on
// the thread that made this object (the window's): progress as queued calls,
// then the outcome, or the message of the exception the work threw. A
// database connection belongs to the thread that made it, so the work opens
// its own. One piece of work at a time; the object can run many, one after
// another. Destroying it cancels the work and waits for it; nothing queued
// for the owner is delivered after that.
class BackgroundWorkBase {
 public:
  using ProgressHandler = std::function<void(int done, int total)>;
  using FinishedHandler = std::function<void()>;

  BackgroundWorkBase();
  BackgroundWorkBase(const BackgroundWorkBase&) = delete;
  BackgroundWorkBase& operator=(const BackgroundWorkBase&) = delete;

  // Set before start(); called on the owner's thread.
  void onProgress(ProgressHandler handler);
  // Called on the owner's thread once the outcome or the error is in.
  void onFinished(FinishedHandler handler);

  // The work polls cancelRequested(); what it answers is still its outcome.
  void cancel();
  // cancel() was called since the work began (a stopped outcome is not shown).
  bool cancelled() const;
  // Started and its outcome not yet handed back.
  bool isRunning() const;
  // Waits for the outcome while the event loop turns (the window repaints,
  // its stop button is heard); every progress call is delivered before it
  // returns. True when the work ended without an exception.
  bool waitTurningEvents();

  // Once finished: the exception's message, empty when the work ended well.
  const QString& error() const;
  bool failed() const { return !error().isEmpty(); }

 protected:
  ~BackgroundWorkBase();
  void startBody(std::function<void(WorkControl&)> body);
  // Cancels, releases a question waiting for an answer and waits for the
  // thread; a derived class calls it first, before its outcome goes.
  void abandonAndWait();

 private:
  std::shared_ptr<WorkState> state_;
};

// The outcome of the work has type T (void: none).
template <typename T>
class BackgroundWork final : public BackgroundWorkBase {
 public:
  using Work = std::function<T(WorkControl&)>;
  using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

  BackgroundWork() = default;
  ~BackgroundWork() { abandonAndWait(); }

  // Starts the work; a previous one must have finished.
  void start(Work work) {
    // Refused before the outcome goes: the running work may have stored it.
    if (isRunning()) throw std::logic_error("BackgroundWork started while its work runs");
    outcome_.reset();
    startBody([this, work = std::move(work)](WorkControl& control) {
      if constexpr (std::is_void_v<T>) {
        work(control);
        outcome_.emplace();
      } else {
        outcome_.emplace(work(control));
      }
    });
  }
  // start() and waitTurningEvents().
  bool run(Work work) {
    start(std::move(work));
    return waitTurningEvents();
  }

  // Once finished without an error.
  bool hasOutcome() const { return outcome_.has_value(); }
  const Stored& outcome() const requires(!std::is_void_v<T>) { return *outcome_; }
  Stored takeOutcome() requires(!std::is_void_v<T>) { return std::move(*outcome_); }

 private:
  std::optional<Stored> outcome_;  // written on the work's thread before the outcome is handed back
};

}  // namespace tasks
