// Printing and saving of the preview of many pages: a page at a time, with
// its progress under the pages and a stop before the next page.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPageRanges>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <numeric>
#include <stdexcept>

#include "DocumentSave.h"
#include "PageOutputJob.h"
#include "PagesPreviewDialog.h"
#include "reports/PagePainter.h"
#include "reports/PageSource.h"
#include "reports/PdfFileWriter.h"
#include "shell/Dialogs.h"

// The job pointer is the whole state: startJob sets it, and the finished handler clears it.
bool PagesPreviewDialog::busy() const { return job_ != nullptr; }

// Does nothing without a job, so the button, closing and the destructor can call it at any time.
// The job's output is dealt with in the finished handler, not here.
void PagesPreviewDialog::stopWork() {
  if (job_ != nullptr) job_->stop();
}

// Shared by printing and saving: the job makes the pages, and ended settles the output. The dialog
// becomes the job's parent, and the finished handler deletes it.
void PagesPreviewDialog::startJob(const QString& what, std::unique_ptr<PageOutputJob> job, JobEnd ended) {
  job_ = job.release();
  job_->setParent(this);
  workLabel_->setText(what);
  // A range from 0 to 0 would turn the bar into a busy indicator, so a job without pages gets a
  // maximum of 1.
  workProgress_->setRange(0, std::max(1, job_->total()));
  workProgress_->setValue(0);
  // Placed after the label is set, because the panel's height comes from its size hint.
  placeWorkPanel();
  work_->show();
  print_->setEnabled(false);
  savePdf_->setEnabled(false);
  connect(job_, &PageOutputJob::progressed, workProgress_, &QProgressBar::setValue);
  connect(job_, &PageOutputJob::finished, this, [this, ended = std::move(ended)](PageOutputJob::Outcome outcome) {
    // Cleared before ended runs, so busy() is already false when an error box opens or a slot
    // reacts. The local pointer keeps the job for its error text.
    PageOutputJob* done = std::exchange(job_, nullptr);
    work_->hide();
    print_->setEnabled(true);
    savePdf_->setEnabled(true);
    ended(outcome, done->error());
    // The job is still emitting finished at this point, so it is deleted later from the event loop
    // and not under its own signal.
    done->deleteLater();
    Q_EMIT workEnded();
  });
  // Started last, when the signals are connected and the panel is ready.
  job_->start();
}

void PagesPreviewDialog::SavePdfClick() {
  if (busy()) return;
  const QString path = dialogs().saveFile(QStringLiteral("Zapisz raport jako PDF"), QDir::home().filePath(fileName_),
                                          QStringLiteral("Pliki PDF (*.pdf)"));
  // An empty path means that no file was chosen.
  if (path.isEmpty()) return;
  // Shared, because both the page step and the ending below hold the writer; it lives until the
  // last of them is gone.
  auto writer = std::make_shared<reports::PdfFileWriter>(
      documentTarget(path, reports::DocumentKind::Pdf, databaseInUse_), title_);
  QString error;
  if (!writer->begin(&error)) {
    showDocumentWriteError(error);
    return;
  }
  auto job = std::make_unique<PageOutputJob>(source_->pageCount(), [this, writer](int n) {
    writer->add(source_->page(n));
    // The step returns nothing, so a failed write leaves it as an exception carrying the writer's
    // reason.
    if (writer->failed()) throw std::runtime_error(writer->failure().toStdString());
  });
  startJob(QStringLiteral("Zapisywanie pliku PDF"), std::move(job),
           [this, writer](PageOutputJob::Outcome outcome, const QString& failure) {
             if (outcome != PageOutputJob::Outcome::Done) {
               // Stopped or failed: no part of a document is left as if it were whole.
               writer->abandon();
               if (outcome == PageOutputJob::Outcome::Failed) showDocumentWriteError(failure);
               return;
             }
             QString reason;
             // Pages that were all added can still fail here, and then pagesPutOut is not emitted.
             if (!writer->commit(&reason)) {
               showDocumentWriteError(reason);
               return;
             }
             // Page indexes from 0: three pages give 0, 1, 2.
             QList<int> all(source_->pageCount());
             std::iota(all.begin(), all.end(), 0);
             Q_EMIT pagesPutOut(all);
           });
}

void PagesPreviewDialog::PrintClick() {
  if (busy()) return;
  auto* dialog = new QPrintDialog(printer_.get(), this);
  // open() returns at once, so the dialog outlives this method and deletes itself when closed. Its
  // choices are left in printer_, where startPrinting and pagesToPrint read them.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setOption(QAbstractPrintDialog::PrintPageRange, true);
  dialog->setOption(QAbstractPrintDialog::PrintCurrentPage, true);
  dialog->setMinMax(1, std::max(1, source_->pageCount()));
  connect(dialog, &QDialog::accepted, this, &PagesPreviewDialog::startPrinting);
  dialog->open();
}

// Turns the dialog's page numbers, from 1, into source indexes, from 0. Of five pages, the ranges
// 2-3 and 9 give 1 and 2, as the loop never goes past the count. A page in two ranges comes once,
// and a range choice left empty means all pages.
QList<int> PagesPreviewDialog::pagesToPrint() const {
  const int count = source_->pageCount();
  QList<int> pages;
  if (printer_->printRange() == QPrinter::CurrentPage) {
    if (view_->currentPage() > 0) pages << view_->currentPage() - 1;
    return pages;
  }
  const QPageRanges ranges = printer_->pageRanges();
  const bool some = printer_->printRange() == QPrinter::PageRange && !ranges.isEmpty();
  pages.reserve(count);
  for (int page = 1; page <= count; ++page)
    if (!some || ranges.contains(page)) pages << page - 1;
  return pages;
}

void PagesPreviewDialog::startPrinting() {
  // Whatever the print dialog's page settings said, the page is A4 portrait.
  printer_->setPageLayout(
      QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
  printer_->setFullPage(true);
  // Fixed before printing starts and copied into the job, so turning pages in the view meanwhile
  // does not change what is printed.
  const QList<int> pages = pagesToPrint();
  auto painter = std::make_shared<QPainter>();
  if (!painter->begin(printer_.get())) {
    showError(QStringLiteral("Nie można rozpocząć drukowania na drukarce „%1”.").arg(printer_->printerName()));
    return;
  }
  auto job = std::make_unique<PageOutputJob>(static_cast<int>(pages.size()), [this, painter, pages](int n) {
    // Beginning the painter has already opened the first sheet; a new page at n = 0 would leave it
    // blank. For pages 1 and 2, index 1 goes on that sheet and index 2 on the next.
    if (n > 0) printer_->newPage();
    reports::paintPage(source_->page(pages[n]), *painter);
  });
  startJob(QStringLiteral("Drukowanie"), std::move(job),
           [this, painter, pages](PageOutputJob::Outcome outcome, const QString& failure) {
             const bool whole = outcome == PageOutputJob::Outcome::Done;
             // Aborted while the painter is still active, since ending it first would complete the
             // document.
             if (!whole) printer_->abort();
             painter->end();
             if (whole) Q_EMIT pagesPutOut(pages);
             // A PDF printed to a file and stopped is no document.
             if (!whole && printer_->outputFormat() == QPrinter::PdfFormat && !printer_->outputFileName().isEmpty())
               QFile::remove(printer_->outputFileName());
             // Shown last, when the painter has ended and a partial PDF has been dealt with. A
             // stop by the operator brings no box.
             if (outcome == PageOutputJob::Outcome::Failed) showError(failure);
           });
}
