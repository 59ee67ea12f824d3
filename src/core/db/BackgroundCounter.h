#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "db/Filter.h"
#include "db/Schema.h"

#include "tasks/LatestRequestWork.h"

// What a table object lets through, to be counted elsewhere: the rows of
// `def` within a master Id (a detail table) and a filter.
struct CountRequest {
  const TableDef* def = nullptr;
  bool detail = false;
  std::optional<QString> range;
  QList<FilterCondition> conditions;
  bool filtered = false;
};

// Counts rows on a connection of its own in a thread of its own, so that a
// window shows the first rows of a broad search at once and stays free while
// the server counts the rest. Only the latest request waiting is counted (a
// newer search makes an older count useless). The answer is handed to the
// thread of `context` (the caller's) as a call of `done`, dropped when
// `context` is gone by then; -1 when the count failed, so that the caller
// counts for itself and says why.
class BackgroundCounter {
 public:
  BackgroundCounter(QString databasePath, int busyTimeoutMs);
  ~BackgroundCounter();  // waits for a count under way
  BackgroundCounter(const BackgroundCounter&) = delete;
  BackgroundCounter& operator=(const BackgroundCounter&) = delete;

  void count(CountRequest request, QObject* context, std::function<void(int)> done);

 private:
  struct Job {
    CountRequest request;
    QPointer<QObject> context;
    std::function<void(int)> done;
  };
  // The work: counts each request as it comes, until the counter goes.
  static void countAll(const tasks::LatestRequestWork<Job>::Next& next, const QString& path, int busyTimeoutMs,
                       const tasks::WorkControl& control);
  void answer(Job job, int n);

  const QString path_;
  const int busyTimeoutMs_;
  std::unique_ptr<QObject> relay_;                       // lives on the caller's thread; the -1 answers pass through it
  std::unique_ptr<tasks::LatestRequestWork<Job>> work_;  // last: it runs on the members above
};
