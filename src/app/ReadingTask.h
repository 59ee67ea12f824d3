#pragma once

#include <QString>
#include <QThread>
#include <functional>

class DbConnection;

// Reads from the results database on a thread of its own, with a connection
// opened there for reading (a connection belongs to the thread that made
// it), so the window stays responsive while a school's pages or statistics
// are worked out. The job keeps what it reads in its own captured state; the
// window takes it once finished() arrives. Destroying the task waits for it.
class ReadingTask final : public QThread {
  Q_OBJECT

 public:
  using Progress = std::function<void(int done, int total)>;
  using Job = std::function<void(DbConnection& db, const Progress& progress)>;

  ReadingTask(const QString& databasePath, Job job, QObject* parent = nullptr);
  ~ReadingTask() override;
  ReadingTask(const ReadingTask&) = delete;
  ReadingTask& operator=(const ReadingTask&) = delete;

  // Once finished: why the job could not run or failed, empty when it ran.
  const QString& failure() const { return failure_; }

 Q_SIGNALS:
  void progressed(int done, int total);

 protected:
  void run() override;

 private:
  QString databasePath_;
  Job job_;
  QString failure_;
};
