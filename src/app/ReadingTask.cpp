/*
 * Runs the job on the task's thread with a read-only connection, passing progress on as a signal
 * and keeping an exception's text.
 */
#include "ReadingTask.h"

#include <exception>
#include <utility>

#include "db/DbConnection.h"

ReadingTask::ReadingTask(const QString& databasePath, Job job, QObject* parent)
    : QThread(parent), databasePath_(databasePath), job_(std::move(job)) {}

// run() uses the members, so it must end before they are destroyed.
ReadingTask::~ReadingTask() { wait(); }

void ReadingTask::run() {
  try {
    DbConnection db(databasePath_, DbConnection::kDefaultBusyTimeoutMs, DbConnection::Access::ReadOnly);
    job_(db, [this](int done, int total) { Q_EMIT progressed(done, total); });
  } catch (const std::exception& e) {
    failure_ = QString::fromUtf8(e.what());
  }
}
