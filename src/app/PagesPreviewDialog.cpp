/*
 * Builds the preview window around a PageView and keeps its tools in step with it. A tool never
 * changes the fields itself: it calls the view, and the view's currentPageChanged and zoomChanged
 * signals come back to showPage and showZoom, which write the page number, the zoom text and the
 * enabled state of the buttons. The order of building matters, since the tools connect to the view
 * and the page field reads the source as it is made. While a job prints or saves, a panel lies
 * over the foot of the pages, and closing or Escape has to deal with that job first.
 */
#include "PagesPreviewDialog.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "PageOutputJob.h"
#include "reports/PageSource.h"

namespace {

// The icons the report preview's tools have: the desktop theme's, else Qt's own.
QIcon toolIcon(const char* name) {
  // Qt's print support keeps these pictures in its resources. Both sizes go into one icon, so Qt
  // can pick the nearer one for the screen.
  const QString prefix = QStringLiteral(":/qt-project.org/dialogs/qprintpreviewdialog/images/") + QLatin1String(name);
  QIcon fallback;
  fallback.addFile(prefix + QStringLiteral("-24.png"), QSize(24, 24));
  fallback.addFile(prefix + QStringLiteral("-32.png"), QSize(32, 32));
  return QIcon::fromTheme(QLatin1String(name), fallback);
}

// In percent; the zoom list stores each divided by 100, so 12.5 becomes 0.125 and 800 becomes 8,
// which is PageView::kMaxZoom.
const qreal kZoomSteps[] = {12.5, 25, 50, 75, 100, 125, 150, 200, 400, 800};

}  // namespace

PagesPreviewDialog::PagesPreviewDialog(std::unique_ptr<reports::PageSource> source, const QString& title,
                                       QWidget* parent)
    : QDialog(parent), source_(std::move(source)), printer_(std::make_unique<QPrinter>()), title_(title) {
  setObjectName(QStringLiteral("ReportPreview"));
  setWindowTitle(title);
  // Takes the first word inside the title's first pair of double quotes: a title such as Raporty
  // "SP12 Kraków" gives SP12.pdf. Without quotes the section is empty and the name falls back to
  // Raporty.pdf.
  QString stem = title.section(QLatin1Char('"'), 1, 1).section(QLatin1Char(' '), 0, 0);
  if (stem.isEmpty()) stem = QStringLiteral("Raporty");
  fileName_ = stem + QStringLiteral(".pdf");

  // One A4 page, one copy, one-sided, the printer's own paper bin; the page
  // is painted from the paper's corner, so millimetres land where they should.
  printer_->setResolution(600);
  printer_->setFullPage(true);
  printer_->setPageLayout(
      QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
  printer_->setCopyCount(1);
  printer_->setDuplex(QPrinter::DuplexNone);
  printer_->setPaperSource(QPrinter::Auto);
  printer_->setDocName(title);
  printer_->setCreator(QStringLiteral("Orbanta"));

  // The view comes before the tool bar, because buildZoomTools connects actions straight to it.
  view_ = new PageView(this);
  view_->setAccessibleName(QStringLiteral("Strony raportu"));
  buildToolBar();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar_);
  layout->addWidget(view_, 1);
  buildWorkPanel();

  connect(view_, &PageView::currentPageChanged, this, &PagesPreviewDialog::showPage);
  connect(view_, &PageView::zoomChanged, this, &PagesPreviewDialog::showZoom);
  // Set after the signals are connected, so changes it causes reach the tools. The two calls that
  // follow fill the fields even if the view has emitted nothing.
  view_->setSource(source_.get());
  showPage(view_->currentPage());
  showZoom(view_->zoom());
  view_->setFocus();

  // Large enough to read the page; never beyond the screen.
  QSize size(900, 1000);
  // Nine tenths of the free area: with 1366 x 728 available the limit is 1229 x 655, so the window
  // opens at 900 x 655. Without a parent the primary screen counts.
  if (const QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen())
    size = size.boundedTo(screen->availableSize() * 9 / 10);
  resize(size);
}

// The source and the printer go when this body ends, but the child widgets live on until the base
// class deletes them. Whatever could still call back into this object must therefore be cut off
// here.
PagesPreviewDialog::~PagesPreviewDialog() {
  // The work ends before the pages and the printer it uses go.
  stopWork();
  // An edit losing the focus as the tools go would tell a window that is gone.
  disconnect(zoomCombo_->lineEdit(), nullptr, this, nullptr);
  disconnect(pageEdit_, nullptr, this, nullptr);
}

// Adds the action at the end of the bar, so the order of calls is the order of the buttons. The
// bar must exist already; it owns the action.
QAction* PagesPreviewDialog::addTool(const QString& name, const QString& text, const char* icon) {
  QAction* a = bar_->addAction(toolIcon(icon), text);
  a->setObjectName(name);
  a->setToolTip(text);
  return a;
}

// The bar is made first because addTool appends to it. The focus loop stays last, since it finds
// only the buttons that exist by then.
void PagesPreviewDialog::buildToolBar() {
  bar_ = new QToolBar(this);
  bar_->setObjectName(QStringLiteral("PreviewToolBar"));
  bar_->setIconSize(QSize(24, 24));
  bar_->setMovable(false);
  buildZoomTools();
  bar_->addSeparator();
  buildPagingTools();
  bar_->addSeparator();
  buildLayoutTools();
  bar_->addSeparator();
  print_ = addTool(QStringLiteral("PrintAction"), QStringLiteral("Wydrukuj"), "printer");
  print_->setShortcut(QKeySequence::Print);
  connect(print_, &QAction::triggered, this, &PagesPreviewDialog::PrintClick);
  bar_->addSeparator();
  savePdf_ = bar_->addAction(style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("Zapisz jako PDF..."));
  savePdf_->setObjectName(QStringLiteral("SavePdfAction"));
  savePdf_->setToolTip(QStringLiteral("Zapisz strony raportu jako plik PDF"));
  savePdf_->setShortcut(QKeySequence::Save);
  connect(savePdf_, &QAction::triggered, this, &PagesPreviewDialog::SavePdfClick);
  // Reached by Tab too, not only by the mouse.
  for (QToolButton* b : bar_->findChildren<QToolButton*>()) b->setFocusPolicy(Qt::TabFocus);
}

void PagesPreviewDialog::buildZoomTools() {
  auto* fits = new QActionGroup(this);
  fitWidth_ = addTool(QStringLiteral("FitWidthAction"), QStringLiteral("Dopasuj szerokość"), "zoom-fit-width");
  fitPage_ = addTool(QStringLiteral("FitPageAction"), QStringLiteral("Dopasuj stronę"), "zoom-fit-page");
  for (QAction* a : {fitWidth_, fitPage_}) {
    a->setCheckable(true);
    fits->addAction(a);
  }
  // Matches the view's initial Fit::Page. Checking an action from code does not emit triggered, so
  // setFit is not called here.
  fitPage_->setChecked(true);
  connect(fitWidth_, &QAction::triggered, this, [this] { view_->setFit(PageView::Fit::Width); });
  connect(fitPage_, &QAction::triggered, this, [this] { view_->setFit(PageView::Fit::Page); });
  bar_->addSeparator();

  zoomCombo_ = new QComboBox(bar_);
  zoomCombo_->setObjectName(QStringLiteral("ZoomCombo"));
  zoomCombo_->setAccessibleName(QStringLiteral("Powiększenie"));
  zoomCombo_->setEditable(true);
  // A typed zoom must not become a list item: it would have no factor stored with it, and choosing
  // it would ask for zoom 0.
  zoomCombo_->setInsertPolicy(QComboBox::NoInsert);
  zoomCombo_->setMinimumContentsLength(7);
  for (const qreal step : kZoomSteps) zoomCombo_->addItem(QString::number(step) + QLatin1Char('%'), step / 100);
  bar_->addWidget(zoomCombo_);
  // Sent when the operator picks an item, not when code changes the combo. The factor is read from
  // the item's data, so the text needs no parsing.
  connect(zoomCombo_, &QComboBox::activated, this,
          [this](int index) { view_->setZoom(zoomCombo_->itemData(index).toReal()); });
  connect(zoomCombo_->lineEdit(), &QLineEdit::editingFinished, this, &PagesPreviewDialog::zoomEdited);
  QAction* zoomOut = addTool(QStringLiteral("ZoomOutAction"), QStringLiteral("Pomniejsz"), "zoom-out");
  QAction* zoomIn = addTool(QStringLiteral("ZoomInAction"), QStringLiteral("Powiększ"), "zoom-in");
  zoomOut->setShortcut(QKeySequence::ZoomOut);
  zoomIn->setShortcut(QKeySequence::ZoomIn);
  connect(zoomOut, &QAction::triggered, view_, &PageView::zoomOut);
  connect(zoomIn, &QAction::triggered, view_, &PageView::zoomIn);
}

void PagesPreviewDialog::buildPagingTools() {
  first_ = addTool(QStringLiteral("FirstPageAction"), QStringLiteral("Pierwsza strona"), "go-first");
  previous_ = addTool(QStringLiteral("PreviousPageAction"), QStringLiteral("Poprzednia strona"), "go-previous");
  pageEdit_ = new QLineEdit(bar_);
  pageEdit_->setObjectName(QStringLiteral("PageEdit"));
  pageEdit_->setAccessibleName(QStringLiteral("Numer strony"));
  pageEdit_->setAlignment(Qt::AlignRight);
  const int count = source_->pageCount();
  // With no pages the upper limit is still 1, which keeps the range valid. The line edit does not
  // emit editingFinished for text the validator rejects, so an empty field or a number past the
  // last page never reaches setCurrentPage.
  pageEdit_->setValidator(new QIntValidator(1, std::max(1, count), pageEdit_));
  // Room for two digits more than the count has: 120 pages give a field five zeros wide. The count
  // is read once, so the source is taken to keep its length while the window is open.
  const int digits = static_cast<int>(QString::number(count).size());
  pageEdit_->setFixedWidth(pageEdit_->fontMetrics().horizontalAdvance(QString(digits + 2, QLatin1Char('0'))));
  pageCount_ = new QLabel(QStringLiteral(" / %1 ").arg(count), bar_);
  pageCount_->setObjectName(QStringLiteral("PageCountLabel"));
  bar_->addWidget(pageEdit_);
  bar_->addWidget(pageCount_);
  next_ = addTool(QStringLiteral("NextPageAction"), QStringLiteral("Następna strona"), "go-next");
  last_ = addTool(QStringLiteral("LastPageAction"), QStringLiteral("Ostatnia strona"), "go-last");
  connect(first_, &QAction::triggered, this, [this] { view_->setCurrentPage(1); });
  // No check of the range here: showPage disables this button on the first page and the next one
  // on the last.
  connect(previous_, &QAction::triggered, this, [this] { view_->setCurrentPage(view_->currentPage() - 1); });
  connect(next_, &QAction::triggered, this, [this] { view_->setCurrentPage(view_->currentPage() + 1); });
  connect(last_, &QAction::triggered, this, [this] { view_->setCurrentPage(view_->pageCount()); });
  connect(pageEdit_, &QLineEdit::editingFinished, this, [this] { view_->setCurrentPage(pageEdit_->text().toInt()); });
}

void PagesPreviewDialog::buildLayoutTools() {
  auto* layouts = new QActionGroup(this);
  single_ = addTool(QStringLiteral("SinglePageAction"), QStringLiteral("Pokaż pojedynczą stronę"), "view-pages-single");
  facing_ = addTool(QStringLiteral("FacingPagesAction"), QStringLiteral("Pokaż sąsiednie strony"), "view-pages-facing");
  overview_ =
      addTool(QStringLiteral("OverviewAction"), QStringLiteral("Pokaż wszystkie strony"), "view-pages-overview");
  for (QAction* a : {single_, facing_, overview_}) {
    a->setCheckable(true);
    layouts->addAction(a);
  }
  // The view starts in Layout::Single, so the button only has to show it.
  single_->setChecked(true);
  connect(single_, &QAction::triggered, this, [this] { layoutPicked(PageView::Layout::Single); });
  connect(facing_, &QAction::triggered, this, [this] { layoutPicked(PageView::Layout::Facing); });
  connect(overview_, &QAction::triggered, this, [this] { layoutPicked(PageView::Layout::Overview); });
}

void PagesPreviewDialog::buildWorkPanel() {
  // Over the foot of the pages, not beside them: the pages keep their size and fit while it shows.
  work_ = new QWidget(this);
  work_->setObjectName(QStringLiteral("WorkPanel"));
  work_->setAutoFillBackground(true);
  workLabel_ = new QLabel(work_);
  workProgress_ = new QProgressBar(work_);
  workProgress_->setObjectName(QStringLiteral("WorkProgress"));
  workProgress_->setAccessibleName(QStringLiteral("Postęp"));
  // Qt puts the bar's value for %v and its maximum for %m; startJob sets the maximum to the job's
  // page total, so page 3 of 20 reads "strona 3 z 20".
  workProgress_->setFormat(QStringLiteral("strona %v z %m"));
  stop_ = new QPushButton(QStringLiteral("Przerwij"), work_);
  stop_->setObjectName(QStringLiteral("StopBtn"));
  // Push buttons in a dialog are auto-default, so Enter in the page or zoom field could otherwise
  // press this one and stop the work.
  stop_->setAutoDefault(false);
  auto* row = new QHBoxLayout(work_);
  row->addWidget(workLabel_);
  row->addWidget(workProgress_, 1);
  row->addWidget(stop_);
  connect(stop_, &QPushButton::clicked, this, &PagesPreviewDialog::stopWork);
  work_->hide();
}

// The panel is in no layout, so its place is worked out here: in a window 1000 high, a panel of 40
// starts at 960. It is raised to lie above the view.
void PagesPreviewDialog::placeWorkPanel() {
  const int h = work_->sizeHint().height();
  work_->setGeometry(0, height() - h, width(), h);
  work_->raise();
}

// Hidden or not, the panel follows the window's new size.
void PagesPreviewDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  placeWorkPanel();
}

void PagesPreviewDialog::showPage(int page) {
  const int count = view_->pageCount();
  // While the operator is in the field and it already names this page, the text is left alone, so
  // the cursor does not jump. With no pages, page and count are both 0 and all four buttons are
  // disabled.
  if (!pageEdit_->hasFocus() || pageEdit_->text().toInt() != page) pageEdit_->setText(QString::number(page));
  first_->setEnabled(page > 1);
  previous_->setEnabled(page > 1);
  next_->setEnabled(page < count);
  last_->setEnabled(page < count);
}

void PagesPreviewDialog::showZoom(qreal zoom) {
  // Setting the text from code does not emit editingFinished, so this does not lead back into
  // zoomEdited.
  zoomCombo_->lineEdit()->setText(QString::number(zoom * 100, 'f', 1) + QLatin1Char('%'));
  const bool fitting = view_->fit() != PageView::Fit::None;
  if (!fitting) {
    // A zoom of one's own: neither fit stays checked.
    fitWidth_->actionGroup()->setExclusive(false);
    // An exclusive group refuses to uncheck its checked action, so exclusiveness is lifted for
    // these two calls and then restored.
    fitWidth_->setChecked(false);
    fitPage_->setChecked(false);
    fitWidth_->actionGroup()->setExclusive(true);
  }
}

void PagesPreviewDialog::zoomEdited() {
  QString text = zoomCombo_->lineEdit()->text().trimmed();
  text.remove(QLatin1Char('%')).replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  const qreal percent = text.trimmed().toDouble(&ok);
  if (ok && percent > 0)
    view_->setZoom(percent / 100);
  else
    showZoom(view_->zoom());
}

void PagesPreviewDialog::layoutPicked(PageView::Layout layout) {
  view_->setLayoutMode(layout);
  // The overview shows as many pages as fit; the others keep the fit chosen.
  if (layout == PageView::Layout::Overview) {
    // setChecked only moves the mark; the view has to be told of the fit separately.
    fitPage_->setChecked(true);
    view_->setFit(PageView::Fit::Page);
  }
}

// The first Escape during work only asks the job to stop and leaves the window open; once no job
// is left, the next one closes it.
void PagesPreviewDialog::reject() {
  if (busy()) {
    stopWork();
    return;
  }
  QDialog::reject();
}

void PagesPreviewDialog::closeEvent(QCloseEvent* event) {
  // QDialog::closeEvent calls reject, which keeps the window open while busy, so the stop has to
  // come first.
  stopWork();
  QDialog::closeEvent(event);
}
