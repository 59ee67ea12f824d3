#pragma once

#include <QPrintPreviewDialog>
#include <QPrinter>
#include <functional>

#include "reports/ReportPage.h"

// The preview of one report page (or of several, one after another), or of
// another A4 document such as the statistics page: paging, zoom, printing
// with the choice and setup of the printer, and saving the pages as PDF. The
// page stays A4 portrait, so the preview offers no other orientation or page
// setup, and it stays open after printing. It holds its own copy of what it
// shows, so filling the form anew while it is open does not change it.
class ReportPreviewDialog : public QPrintPreviewDialog {
  Q_OBJECT

 public:
  // Paints the page numbered `index` (from 0) with a painter whose device's
  // origin is the paper's corner.
  using PagePaint = std::function<void(int index, QPainter& painter)>;

  ReportPreviewDialog(const reports::ReportPage& page, const QString& title, QWidget* parent = nullptr);
  // Several pages, in order; there must be at least one.
  ReportPreviewDialog(const QList<reports::ReportPage>& pages, const QString& title, QWidget* parent = nullptr);
  // A document of `pageCount` pages that `paint` draws; saved as PDF, it is
  // offered as `fileName` in the home folder.
  ReportPreviewDialog(int pageCount, PagePaint paint, const QString& title, const QString& fileName,
                      QWidget* parent = nullptr);
  ~ReportPreviewDialog() override;

  // The report pages shown (none for another document).
  const reports::ReportPage& page() const { return pages_.front(); }
  const QList<reports::ReportPage>& pages() const { return pages_; }
  QAction* savePdfAction() const { return savePdf_; }
  // The name saving as PDF offers in the home folder.
  const QString& fileName() const { return fileName_; }
  void setFileName(const QString& fileName) { fileName_ = fileName; }
  // The database the pages come from, never saved over (unset: the one the settings name).
  void setDatabaseInUse(const QString& path) { databaseInUse_ = path; }
  QAction* printAction() const { return print_; }

  // Asks for a file (through the program's dialogs) and writes the page there
  // as PDF; an error box when it cannot be written.
  void SavePdfClick();
  // Asks for the printer in the print dialog, without waiting for it, and
  // prints when it is accepted; the preview stays open.
  void PrintClick();

 private:
  void setUp();
  void paint(QPrinter* printer);
  QByteArray pdf() const;

  QList<reports::ReportPage> pages_;
  int pageCount_ = 0;
  PagePaint paint_;
  QString title_;
  QString fileName_;
  QString databaseInUse_;
  QAction* savePdf_ = nullptr;
  QAction* print_ = nullptr;
};
