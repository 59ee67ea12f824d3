#include "ReportPreviewDialog.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QScreen>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include "DocumentSave.h"
#include "catalogue/Catalogue.h"
#include "reports/PagePainter.h"
#include "shell/Dialogs.h"

namespace {

QPageLayout a4Portrait() {
  return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

}  // namespace

ReportPreviewDialog::ReportPreviewDialog(const reports::ReportPage& page, const QString& title, QWidget* parent)
    : ReportPreviewDialog(QList<reports::ReportPage>{page}, title, parent) {}

ReportPreviewDialog::ReportPreviewDialog(const QList<reports::ReportPage>& pages, const QString& title, QWidget* parent)
    : QPrintPreviewDialog(parent), pages_(pages), pageCount_(static_cast<int>(pages.size())), title_(title) {
  paint_ = [this](int index, QPainter& painter) { reports::paintPage(pages_[index], painter); };
  QString stem = title.section(QLatin1Char('"'), 1, 1).section(QLatin1Char(' '), 0, 0);
  if (stem.isEmpty()) stem = QStringLiteral("Raporty");
  fileName_ = stem + QStringLiteral(".pdf");
  setUp();
}

ReportPreviewDialog::ReportPreviewDialog(int pageCount, PagePaint paint, const QString& title, const QString& fileName,
                                         QWidget* parent)
    : QPrintPreviewDialog(parent), pageCount_(pageCount), paint_(std::move(paint)), title_(title), fileName_(fileName) {
  setUp();
}

void ReportPreviewDialog::setUp() {
  setObjectName(QStringLiteral("ReportPreview"));
  setWindowTitle(title_);
  setAttribute(Qt::WA_DeleteOnClose, false);

  // One A4 page, one copy, one-sided, the printer's own paper bin; the page
  // is painted from the paper's corner, so millimetres land where they should.
  QPrinter* p = printer();
  p->setResolution(600);
  p->setFullPage(true);
  p->setPageLayout(a4Portrait());
  p->setCopyCount(1);
  p->setDuplex(QPrinter::DuplexNone);
  p->setPaperSource(QPrinter::Auto);
  p->setDocName(title_);
  p->setCreator(QStringLiteral("Orbanta"));

  connect(this, &QPrintPreviewDialog::paintRequested, this, &ReportPreviewDialog::paint);

  // The page is laid out for A4 portrait only: turning it or setting up
  // another page would cut it. The tool bar's actions are found by the
  // words Qt gives them.
  const auto action = [this](const char* text) -> QAction* {
    const QString wanted = QCoreApplication::translate("QPrintPreviewDialog", text);
    const QList<QAction*> actions = findChildren<QAction*>();
    for (QAction* a : actions)
      if (a->text() == wanted) return a;
    return nullptr;
  };
  for (const char* text : {"Portrait", "Landscape", "Page setup"}) {
    if (QAction* a = action(text)) {
      a->setVisible(false);
      a->setEnabled(false);
    }
  }
  // Qt's own printing closes the preview once printed; this one stays open.
  print_ = action("Print");
  if (print_ != nullptr) {
    disconnect(print_, nullptr, this, nullptr);
    connect(print_, &QAction::triggered, this, &ReportPreviewDialog::PrintClick);
  }

  savePdf_ =
      new QAction(style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("Zapisz jako PDF..."), this);
  savePdf_->setObjectName(QStringLiteral("SavePdfAction"));
  savePdf_->setToolTip(QStringLiteral("Zapisz stronę raportu jako plik PDF"));
  connect(savePdf_, &QAction::triggered, this, &ReportPreviewDialog::SavePdfClick);
  if (QToolBar* bar = findChild<QToolBar*>()) {
    bar->addSeparator();
    bar->addAction(savePdf_);
    // Qt's tool bar takes no focus: without the mouse its tools are reached by Tab.
    for (QToolButton* b : bar->findChildren<QToolButton*>()) b->setFocusPolicy(Qt::TabFocus);
  }
  if (print_ != nullptr) print_->setShortcut(QKeySequence::Print);
  savePdf_->setShortcut(QKeySequence::Save);

  // Large enough to read the page; never beyond the screen.
  QSize size(900, 1000);
  const QWidget* owner = parentWidget();
  if (const QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen())
    size = size.boundedTo(screen->availableSize() * 9 / 10);
  resize(size);
}

ReportPreviewDialog::~ReportPreviewDialog() = default;

void ReportPreviewDialog::paint(QPrinter* printer) {
  // Whatever the print dialog's page settings said, the page is A4 portrait.
  printer->setPageLayout(a4Portrait());
  printer->setFullPage(true);
  QPainter painter(printer);
  for (int i = 0; i < pageCount_; ++i) {
    if (i > 0) printer->newPage();
    paint_(i, painter);
  }
}

void ReportPreviewDialog::PrintClick() {
  auto* dialog = new QPrintDialog(printer(), this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QDialog::accepted, this, [this] { paint(printer()); });
  dialog->open();
}

QByteArray ReportPreviewDialog::pdf() const {
  if (!pages_.isEmpty()) return reports::renderPdf(pages_, title_);
  return reports::renderPdf(pageCount_, title_, paint_);
}

void ReportPreviewDialog::SavePdfClick() {
  const QString suggested = QDir::home().filePath(fileName_);
  const QString path =
      dialogs().saveFile(QStringLiteral("Zapisz raport jako PDF"), suggested, QStringLiteral("Pliki PDF (*.pdf)"));
  if (path.isEmpty()) return;
  saveDocument(pdf(), path, reports::DocumentKind::Pdf, databaseInUse_);
}
