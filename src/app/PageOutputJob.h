#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

// Prints or saves pages one after another between turns of the event loop,
// so the window it belongs to answers all the while: a stop asked for takes
// effect before the next page.
class PageOutputJob : public QObject {
  Q_OBJECT

 public:
  enum class Outcome { Done, Stopped, Failed };
  // Puts out the n-th page (from 0) of the job's pages; throws
  // std::runtime_error, its text in Polish, when it cannot.
  using Page = std::function<void(int n)>;

  PageOutputJob(int total, Page page, QObject* parent = nullptr);

  void start();
  // Stops before the next page: finished(Stopped) comes at once.
  void stop();
  bool running() const { return timer_.isActive(); }
  int done() const { return done_; }
  int total() const { return total_; }
  // Why it failed.
  const QString& error() const { return error_; }

 Q_SIGNALS:
  void progressed(int done, int total);
  void finished(PageOutputJob::Outcome outcome);

 private:
  void work();
  void finish(Outcome outcome);

  int total_;
  Page page_;
  int done_ = 0;
  QString error_;
  QTimer timer_;
};
