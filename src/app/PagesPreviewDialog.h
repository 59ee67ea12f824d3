#pragma once

#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>

#include "PageOutputJob.h"
#include "PageView.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QProgressBar;
class QPushButton;
class QToolBar;
namespace reports {
class PageSource;
}

// The preview of a document of many pages (a school's reports): the tools of
// the report preview (fitting, zoom, paging, one page, facing pages, all
// pages, printing with the choice and setup of the printer, saving as PDF)
// over a view that makes only the pages it shows. Printing and saving make
// one page after another with their progress under the pages and a button
// that stops them; the window answers all the while. The page stays A4
// portrait, and the preview stays open after printing.
class PagesPreviewDialog : public QDialog {
  Q_OBJECT

 public:
  PagesPreviewDialog(std::unique_ptr<reports::PageSource> source, const QString& title, QWidget* parent = nullptr);
  ~PagesPreviewDialog() override;

  reports::PageSource& source() const { return *source_; }
  PageView* view() const { return view_; }
  QPrinter* printer() const { return printer_.get(); }
  QAction* printAction() const { return print_; }
  QAction* savePdfAction() const { return savePdf_; }
  QToolBar* toolBar() const { return bar_; }
  QLineEdit* pageEdit() const { return pageEdit_; }
  QComboBox* zoomCombo() const { return zoomCombo_; }
  QPushButton* stopButton() const { return stop_; }
  // The name saving as PDF offers in the home folder.
  const QString& fileName() const { return fileName_; }
  void setFileName(const QString& fileName) { fileName_ = fileName; }
  // The database the pages come from, never saved over (unset: the one the settings name).
  void setDatabaseInUse(const QString& path) { databaseInUse_ = path; }

  // Asks for a file (through the program's dialogs) and writes the pages
  // there as PDF, a page at a time; an error box when it cannot be written.
  // Stopped, it leaves no file behind (a file that was there stays as it was).
  void SavePdfClick();
  // Asks for the printer in the print dialog, without waiting for it, and
  // prints the pages chosen there when it is accepted.
  void PrintClick();
  // Whether pages are being printed or saved.
  bool busy() const;
  // Stops the printing or saving before its next page.
  void stopWork();

 Q_SIGNALS:
  // Printing or saving has ended: done, stopped or failed.
  void workEnded();
  // The pages (numbered from 0) printed or saved whole, told before workEnded.
  void pagesPutOut(const QList<int>& pages);

 protected:
  // Escape stops the printing or saving; with none, it closes the window.
  void reject() override;
  // Closing stops the printing or saving and closes.
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void buildToolBar();
  void buildZoomTools();
  void buildPagingTools();
  void buildLayoutTools();
  QAction* addTool(const QString& name, const QString& text, const char* icon);
  void buildWorkPanel();
  void placeWorkPanel();
  void showPage(int page);
  void showZoom(qreal zoom);
  void zoomEdited();
  void layoutPicked(PageView::Layout layout);
  void startPrinting();
  QList<int> pagesToPrint() const;
  // How a job's output is finished once it ends: committed when done, dropped when stopped or failed.
  using JobEnd = std::function<void(PageOutputJob::Outcome outcome, const QString& failure)>;
  void startJob(const QString& what, std::unique_ptr<PageOutputJob> job, JobEnd ended);

  std::unique_ptr<reports::PageSource> source_;
  std::unique_ptr<QPrinter> printer_;
  QString title_;
  QString fileName_;
  QString databaseInUse_;
  PageView* view_ = nullptr;
  QToolBar* bar_ = nullptr;
  QAction* fitWidth_ = nullptr;
  QAction* fitPage_ = nullptr;
  QAction* first_ = nullptr;
  QAction* previous_ = nullptr;
  QAction* next_ = nullptr;
  QAction* last_ = nullptr;
  QAction* single_ = nullptr;
  QAction* facing_ = nullptr;
  QAction* overview_ = nullptr;
  QAction* print_ = nullptr;
  QAction* savePdf_ = nullptr;
  QComboBox* zoomCombo_ = nullptr;
  QLineEdit* pageEdit_ = nullptr;
  QLabel* pageCount_ = nullptr;
  QWidget* work_ = nullptr;
  QLabel* workLabel_ = nullptr;
  QProgressBar* workProgress_ = nullptr;
  QPushButton* stop_ = nullptr;
  PageOutputJob* job_ = nullptr;
};
