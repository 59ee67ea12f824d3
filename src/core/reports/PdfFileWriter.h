#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "reports/OutputTarget.h"
#include "reports/ReportPage.h"

class QPainter;
class QPdfWriter;
class QSaveFile;

namespace reports {

// An A4 PDF document written into its file a page at a time, so that a
// document of any length is never held whole. The pages go to a temporary
// file beside the target, which takes the target's place only when the
// document is committed; a writer dropped before then (stopped, or failed)
// removes it and leaves the target as it was.
class PdfFileWriter {
 public:
  PdfFileWriter(const OutputTarget& target, const QString& title);
  ~PdfFileWriter();
  PdfFileWriter(const PdfFileWriter&) = delete;
  PdfFileWriter& operator=(const PdfFileWriter&) = delete;

  // Refused (outputRefusal) or not opened: false, with the reason in *error.
  bool begin(QString* error);
  // Paints the next page.
  void add(const ReportPage& page);
  // Paints the next page with `paint`, on a painter whose device's origin is the paper's corner.
  void add(const std::function<void(QPainter&)>& paint);
  // Whether writing has failed (a full disk): nothing written after helps.
  bool failed() const;
  // Why, in the words commit() would use.
  QString failure() const;
  // Ends the document and puts it in the target's place; false, with the
  // reason in *error, when it cannot be.
  bool commit(QString* error);
  // Drops the document: its temporary file goes, the target stays as it was.
  void abandon();

  int pages() const { return pages_; }

 private:
  bool fail(const QString& reason, QString* error) const;
  QString words(const QString& reason) const;

  OutputTarget target_;
  QString title_;
  std::unique_ptr<QSaveFile> file_;
  std::unique_ptr<QPdfWriter> writer_;
  std::unique_ptr<QPainter> painter_;
  int pages_ = 0;
};

}  // namespace reports
