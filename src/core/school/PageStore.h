#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <memory>

#include "school/Examinations.h"

class QIODevice;

namespace school {

// The examinations a school's report pages are filled from, kept as their
// stored values in a temporary file (or in memory, for pages all filled at
// once), so that a preview of a hundred thousand pages holds a few bytes a
// page: a page is filled again from its examination when it is shown,
// printed or saved. One thread writes it; afterwards any thread reads it, one
// read at a time. The file goes with the store.
class PageStore {
 public:
  enum class Backing { TemporaryFile, Memory };

  explicit PageStore(Backing backing = Backing::TemporaryFile);
  ~PageStore();
  PageStore(const PageStore&) = delete;
  PageStore& operator=(const PageStore&) = delete;

  // Makes the temporary file; false, with the reason in *error, when it
  // cannot be made.
  bool open(QString* error);

  // Keeps an examination after the others and answers its place. Throws
  // std::runtime_error (its text in Polish) when the file cannot be written.
  qint64 append(const Examination& e);
  // The examination kept at `place`; throws as append() does when it cannot
  // be read back.
  Examination read(qint64 place) const;

  // The pages: the places of their examinations, in the order of the pages.
  void setPages(QList<qint64> places);
  int pageCount() const { return static_cast<int>(pages_.size()); }
  Examination page(int index) const { return read(pages_.at(index)); }

  // Bytes kept so far, in the file or in memory.
  qint64 size() const { return size_ + pending_.size(); }

 private:
  void flush() const;

  Backing backing_;
  std::unique_ptr<QIODevice> device_;
  mutable QByteArray pending_;  // appended, not yet written: the file is written in large pieces
  mutable qint64 size_ = 0;     // bytes written to the device
  QList<qint64> pages_;
  mutable QMutex mutex_;
};

}  // namespace school
