/*
 * Streams a PDF page by page into a QSaveFile. Painting flows from the QPainter through the
 * QPdfWriter into the file, and each of them points at the next, so they are built in begin() from
 * the file up and released in the opposite order. A successful begin() has to come before add()
 * and commit(); abandon() may come at any time, and the destructor calls it.
 */
#include "reports/PdfFileWriter.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include "reports/PagePainter.h"

namespace reports {

PdfFileWriter::PdfFileWriter(const OutputTarget& target, const QString& title) : target_(target), title_(title) {}

// After a successful commit() file_ is null, so this leaves the finished document alone.
PdfFileWriter::~PdfFileWriter() { abandon(); }

void PdfFileWriter::abandon() {
  // The document is ended before its temporary file is dropped.
  painter_.reset();
  writer_.reset();
  if (file_) file_->cancelWriting();
  file_.reset();
}

QString PdfFileWriter::words(const QString& reason) const {
  return QStringLiteral("Nie można zapisać pliku „%1”: %2").arg(target_.path, reason);
}

bool PdfFileWriter::fail(const QString& reason, QString* error) const {
  *error = words(reason);
  return false;
}

QString PdfFileWriter::failure() const { return file_ ? words(file_->errorString()) : QString(); }

bool PdfFileWriter::begin(QString* error) {
  if (const QString refusal = outputRefusal(target_); !refusal.isEmpty()) {
    *error = refusal;
    return false;
  }
  file_ = std::make_unique<QSaveFile>(target_.path);
  if (!file_->open(QIODevice::WriteOnly)) return fail(file_->errorString(), error);
  writer_ = std::make_unique<QPdfWriter>(file_.get());
  writer_->setCreator(QStringLiteral("Orbanta"));
  writer_->setTitle(title_);
  // Zero margins put the painter's origin at the paper's corner, which paintPage requires.
  writer_->setPageLayout(
      QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
  painter_ = std::make_unique<QPainter>();
  if (!painter_->begin(writer_.get())) return fail(file_->errorString(), error);
  return true;
}

void PdfFileWriter::add(const ReportPage& page) {
  add([&page](QPainter& painter) { paintPage(page, painter); });
}

void PdfFileWriter::add(const std::function<void(QPainter&)>& paint) {
  // The writer starts on its first page, so three calls of add() make two page breaks.
  if (pages_ > 0) writer_->newPage();
  paint(*painter_);
  ++pages_;
}

bool PdfFileWriter::failed() const { return file_ && file_->error() != QFileDevice::NoError; }

bool PdfFileWriter::commit(QString* error) {
  // Ending the painter writes the rest of the document.
  if (painter_) painter_->end();
  painter_.reset();
  writer_.reset();
  if (!file_->commit()) return fail(file_->errorString(), error);
  file_.reset();
  return true;
}

}  // namespace reports
