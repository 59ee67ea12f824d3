#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

#include "db/Filter.h"
#include "db/KeysetPageReader.h"
#include "db/Schema.h"

#include "tasks/LatestRequestWork.h"

// One page of a grid to be read elsewhere: everything the read needs, copied
// (the grid may change while it runs).
struct PageRequest {
  const TableDef* def = nullptr;
  bool detail = false;
  std::optional<QString> range;
  QList<FilterCondition> conditions;
  bool filtered = false;
  TBookmark anchor;
  KeysetPageReader::Direction direction = KeysetPageReader::Direction::Forward;
  int skip = 0;
  int count = 0;
  QStringList fields;
};

// Reads the pages of one grid on a thread of its own, on one connection
// made there at the first read and kept from one page to the next (on a
// server each new connection costs several round trips). Only the latest
// request waiting is read. The rows, or why the read failed, are handed to
// the thread that made the reader as a call of `done`; nothing is handed
// over once the reader is being destroyed, which waits for a read under way.
class BackgroundPageReader {
 public:
  // `error` is empty when the rows were read.
  using Done = std::function<void(QList<QVariantList> rows, const QString& error)>;

  BackgroundPageReader(QString databasePath, int busyTimeoutMs, Done done);
  ~BackgroundPageReader();
  BackgroundPageReader(const BackgroundPageReader&) = delete;
  BackgroundPageReader& operator=(const BackgroundPageReader&) = delete;

  // A request still waiting is dropped unanswered.
  void read(PageRequest request);

 private:
  // The work: reads each request as it comes, until the reader goes.
  void readAll(const tasks::LatestRequestWork<PageRequest>::Next& next, const tasks::WorkControl& control) const;

  const QString path_;
  const int busyTimeoutMs_;
  const Done done_;                                              // called on the maker's thread only
  std::unique_ptr<tasks::LatestRequestWork<PageRequest>> work_;  // last: it runs on the members above
};
