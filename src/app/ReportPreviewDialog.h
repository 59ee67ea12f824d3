#pragma once

#include <QPrintPreviewDialog>
#include <QPrinter>

#include "reports/ReportPage.h"

// The preview of one report page: paging, zoom, printing with the choice and
// setup of the printer, and saving the page as PDF. It holds its own copy of
// the page, so filling the form anew while it is open does not change it.
class ReportPreviewDialog : public QPrintPreviewDialog {
  Q_OBJECT

 public:
  ReportPreviewDialog(const reports::ReportPage& page, const QString& title, QWidget* parent = nullptr);
  ~ReportPreviewDialog() override;

  const reports::ReportPage& page() const { return page_; }
  QAction* savePdfAction() const { return savePdf_; }

  // Asks for a file (through the program's dialogs) and writes the page there
  // as PDF; an error box when it cannot be written.
  void SavePdfClick();

 private:
  void paint(QPrinter* printer);

  reports::ReportPage page_;
  QString title_;
  QAction* savePdf_ = nullptr;
};
