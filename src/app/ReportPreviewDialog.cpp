#include "ReportPreviewDialog.h"

#include <QAction>
#include <QDir>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QToolBar>

#include "DocumentSave.h"
#include "catalogue/Catalogue.h"
#include "reports/PagePainter.h"
#include "shell/Dialogs.h"

ReportPreviewDialog::ReportPreviewDialog(const reports::ReportPage& page, const QString& title, QWidget* parent)
    : ReportPreviewDialog(QList<reports::ReportPage>{page}, title, parent) {}

ReportPreviewDialog::ReportPreviewDialog(const QList<reports::ReportPage>& pages, const QString& title, QWidget* parent)
    : QPrintPreviewDialog(parent), pages_(pages), title_(title) {
  setObjectName(QStringLiteral("ReportPreview"));
  setWindowTitle(title);
  setAttribute(Qt::WA_DeleteOnClose, false);

  // One A4 page, one copy, one-sided, the printer's own paper bin; the page
  // is painted from the paper's corner, so millimetres land where they should.
  QPrinter* p = printer();
  p->setResolution(600);
  p->setFullPage(true);
  p->setPageLayout(
      QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
  p->setCopyCount(1);
  p->setDuplex(QPrinter::DuplexNone);
  p->setPaperSource(QPrinter::Auto);
  p->setDocName(title);
  p->setCreator(QStringLiteral("Orbanta"));

  connect(this, &QPrintPreviewDialog::paintRequested, this, &ReportPreviewDialog::paint);

  savePdf_ =
      new QAction(style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("Zapisz jako PDF..."), this);
  savePdf_->setObjectName(QStringLiteral("SavePdfAction"));
  savePdf_->setToolTip(QStringLiteral("Zapisz stronę raportu jako plik PDF"));
  connect(savePdf_, &QAction::triggered, this, &ReportPreviewDialog::SavePdfClick);
  if (QToolBar* bar = findChild<QToolBar*>()) {
    bar->addSeparator();
    bar->addAction(savePdf_);
  }

  // Large enough to read the page; never beyond the screen.
  QSize size(900, 1000);
  if (const QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen())
    size = size.boundedTo(screen->availableSize() * 9 / 10);
  resize(size);
}

ReportPreviewDialog::~ReportPreviewDialog() = default;

void ReportPreviewDialog::paint(QPrinter* printer) {
  QPainter painter(printer);
  for (qsizetype i = 0; i < pages_.size(); ++i) {
    if (i > 0) printer->newPage();
    reports::paintPage(pages_[i], painter);
  }
}

void ReportPreviewDialog::SavePdfClick() {
  QString stem = title_.section(QLatin1Char('"'), 1, 1).section(QLatin1Char(' '), 0, 0);
  if (stem.isEmpty()) stem = QStringLiteral("Raporty");
  const QString suggested = QDir::home().filePath(stem + QStringLiteral(".pdf"));
  const QString path =
      dialogs().saveFile(QStringLiteral("Zapisz raport jako PDF"), suggested, QStringLiteral("Pliki PDF (*.pdf)"));
  if (path.isEmpty()) return;
  saveDocument(reports::renderPdf(pages_, title_), path, reports::DocumentKind::Pdf);
}
