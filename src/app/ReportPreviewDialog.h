#pragma once

#include <QPrintPreviewDialog>
#include <QPrinter>

#include "reports/ReportPage.h"

// The preview of one report page (or of several, one after another): paging,
// zoom, printing with the choice and setup of the printer, and saving the
// pages as PDF. It holds its own copy of the pages, so filling the form anew
// while it is open does not change them.
class ReportPreviewDialog : public QPrintPreviewDialog {
  Q_OBJECT

 public:
  ReportPreviewDialog(const reports::ReportPage& page, const QString& title, QWidget* parent = nullptr);
  // Several pages, in order; there must be at least one.
  ReportPreviewDialog(const QList<reports::ReportPage>& pages, const QString& title, QWidget* parent = nullptr);
  ~ReportPreviewDialog() override;

  const reports::ReportPage& page() const { return pages_.front(); }
  const QList<reports::ReportPage>& pages() const { return pages_; }
  QAction* savePdfAction() const { return savePdf_; }

  // Asks for a file (through the program's dialogs) and writes the page there
  // as PDF; an error box when it cannot be written.
  void SavePdfClick();

 private:
  void paint(QPrinter* printer);

  QList<reports::ReportPage> pages_;
  QString title_;
  QAction* savePdf_ = nullptr;
};
