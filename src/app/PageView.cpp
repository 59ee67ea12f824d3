/*
 * Lays the pages of a source out in rows on a scrolling desk and paints those in view. Source,
 * layout, fit and window size all go through relayout(), which settles the zoom and then the
 * scroll bars. The current page and the scroll position drive each other: setCurrentPage() moves
 * the bar and followScroll() picks the page from it, with scrollingTo_ set while the code itself
 * moves the bar. Painted pages are kept in images_ by page index alone, so a new source or zoom
 * has to clear them.
 */
#include "PageView.h"

#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtMath>
#include <algorithm>
#include <exception>
#include <utility>

#include "reports/PagePainter.h"
#include "reports/PageSource.h"

namespace {

constexpr int kGap = 16;    // the desk between pages and around them
constexpr int kShadow = 3;  // the page's shadow on the desk
constexpr qreal kMmPerInch = 25.4;
// Pages of an overview too many to fit the window are not made smaller than this.
constexpr qreal kSmallestOverview = 0.1;
constexpr int kOverviewColumns = 8;
// The painted pages kept, in kilobytes; a page larger than a tenth of it is
// painted only where it is in view, and not kept.
constexpr int kKeptKilobytes = 96 * 1024;
// In bytes: 96 * 1024 * 1024 / 10 = 10,066,329, or about 2.5 million pixels of four bytes.
constexpr qint64 kWholePageBytes = qint64(kKeptKilobytes) * 1024 / 10;
// A scroll bar counts in int: taller documents scroll in steps of several pixels.
constexpr qint64 kScrollBarSteps = 1'000'000'000;

qreal bounded(qreal zoom) { return std::clamp(zoom, PageView::kMinZoom, PageView::kMaxZoom); }

}  // namespace

PageView::PageView(QWidget* parent) : QAbstractScrollArea(parent), images_(kKeptKilobytes) {
  setObjectName(QStringLiteral("PageView"));
  setFocusPolicy(Qt::StrongFocus);
  setFrameShape(QFrame::NoFrame);
  // Qt no longer clears the viewport before painting, so paintEvent() has to fill the whole
  // exposed area itself.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  verticalScrollBar()->setSingleStep(20);
  horizontalScrollBar()->setSingleStep(20);
}

PageView::~PageView() = default;

// The view does not delete the source, which must stay alive while it is set here. As current_ is
// set first, the setCurrentPage() below only scrolls and emits no currentPageChanged.
void PageView::setSource(reports::PageSource* source) {
  source_ = source;
  images_.clear();
  current_ = pageCount() > 0 ? 1 : 0;
  relayout();
  setCurrentPage(current_);
  viewport()->update();
}

int PageView::pageCount() const { return source_ != nullptr ? source_->pageCount() : 0; }

// An overview is about as many pages wide as high: 10 pages take 4 columns, 100 would take 10 and
// get 8. The answer is at least 1 even without pages, as other methods divide by it.
int PageView::columns() const {
  switch (layout_) {
    case Layout::Single:
      return 1;
    case Layout::Facing:
      return 2;
    case Layout::Overview:
      break;
  }
  const int n = pageCount();
  return std::clamp(qCeil(qSqrt(qreal(n))), 1, kOverviewColumns);
}

// A place is a cell of the layout, counted from 0 along the rows. Facing pages leave place 0
// empty, so the first page stands alone on the right and pages 2 and 3 share the next row.
int PageView::placeOf(int pageIndex) const { return layout_ == Layout::Facing ? pageIndex + 1 : pageIndex; }

// The place after the last page is the number of places: 4 facing pages take 5 places, so 3 rows.
int PageView::rows() const {
  const int places = placeOf(pageCount());
  return places == 0 ? 0 : (places + columns() - 1) / columns();
}

// The paper's size at zoom 1: a side of 254 mm at 96 dpi is 960 pixels.
QSizeF PageView::paperPixels() const {
  const QSizeF mm = reports::ReportPage::paperSize();
  return {mm.width() / kMmPerInch * logicalDpiX(), mm.height() / kMmPerInch * logicalDpiY()};
}

QSize PageView::pageSize() const {
  const QSizeF paper = paperPixels();
  return QSize(std::max(1, qRound(paper.width() * zoom_)), std::max(1, qRound(paper.height() * zoom_)));
}

qint64 PageView::rowPitch() const { return pageSize().height() + kGap; }

// Each row brings the gap above it, and the last gap closes the desk: 3 rows of pages 984 high
// make 3 * 1000 + 16 = 3016. The sum is 64-bit, as a long document can pass the range of int.
qint64 PageView::contentHeight() const { return rows() * rowPitch() + kGap; }

int PageView::contentWidth() const { return columns() * (pageSize().width() + kGap) + kGap; }

qint64 PageView::scrollTop() const { return qint64(verticalScrollBar()->value()) * scrollUnit_; }

qreal PageView::fittingZoom() const {
  const QSizeF paper = paperPixels();
  const int cols = columns();
  const qreal byWidth = (viewport()->width() - (cols + 1) * kGap) / (cols * paper.width());
  if (fit_ == Fit::Width) return bounded(byWidth);
  // A page fits whole; an overview fits all its pages while they stay readable as pages.
  const int inView = layout_ == Layout::Overview ? std::max(1, rows()) : 1;
  const qreal byHeight = (viewport()->height() - (inView + 1) * kGap) / (inView * paper.height());
  if (layout_ == Layout::Overview) return bounded(std::min(byWidth, std::max(byHeight, kSmallestOverview)));
  return bounded(std::min(byWidth, byHeight));
}

void PageView::relayout() {
  // One row needs no bar to scroll down; more rows keep it, so fitting the
  // width does not change with the bar coming and going.
  setVerticalScrollBarPolicy(rows() > 1 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
  const qreal before = zoom_;
  if (fit_ != Fit::None) zoom_ = fittingZoom();
  updateScrollBars();
  // An unchanged zoom keeps the painted pages, so most resizing without a fit repaints from them.
  // A changed one moves every row, so the current page is scrolled to again.
  if (!qFuzzyCompare(before, zoom_)) {
    images_.clear();
    setCurrentPage(current_);
    Q_EMIT zoomChanged(zoom_);
  }
  viewport()->update();
}

void PageView::updateScrollBars() {
  // A bar cut short moves the view by itself: the page in view stays the one it was.
  const bool scrolling = std::exchange(scrollingTo_, true);
  const qint64 tallest = std::max<qint64>(0, contentHeight() - viewport()->height());
  // Rounded up, so that the range fits an int: 2,500,000,000 pixels to scroll give a unit of 3 and
  // 833,333,333 steps.
  scrollUnit_ = static_cast<int>(std::max<qint64>(1, (tallest + kScrollBarSteps - 1) / kScrollBarSteps));
  QScrollBar* v = verticalScrollBar();
  v->setRange(0, static_cast<int>(tallest / scrollUnit_));
  v->setPageStep(std::max(1, viewport()->height() / scrollUnit_));
  v->setSingleStep(std::max(1, 20 / scrollUnit_));
  QScrollBar* h = horizontalScrollBar();
  h->setRange(0, std::max(0, contentWidth() - viewport()->width()));
  h->setPageStep(viewport()->width());
  // Puts back the earlier value rather than false, as the caller may be scrolling too.
  scrollingTo_ = scrolling;
}

void PageView::setLayoutMode(Layout layout) {
  if (layout_ == layout) return;
  layout_ = layout;
  relayout();
  // At an unchanged zoom relayout() does not scroll, yet the page may now be in another row.
  setCurrentPage(current_);
}

void PageView::setFit(Fit fit) {
  fit_ = fit;
  relayout();
}

void PageView::setZoom(qreal zoom) {
  const bool wasFitting = fit_ != Fit::None;
  fit_ = Fit::None;
  const qreal wanted = bounded(zoom);
  if (qFuzzyCompare(wanted, zoom_)) {
    // The same zoom, now the operator's own: the window learns it no longer fits.
    if (wasFitting) Q_EMIT zoomChanged(zoom_);
    return;
  }
  zoom_ = wanted;
  images_.clear();
  // The new range comes before the scrolling, since a bar cuts any value to the range it has.
  updateScrollBars();
  setCurrentPage(current_);
  viewport()->update();
  Q_EMIT zoomChanged(zoom_);
}

void PageView::zoomIn() { setZoom(zoom_ * 1.25); }

void PageView::zoomOut() { setZoom(zoom_ / 1.25); }

// Scrolls even when the page stays the same. With facing pages and a pitch of 1000, page 4 is at
// place 4, row 2, so the view starts at 2000, with the gap showing above the page. Near the end
// the bar may stop short of that; scrollingTo_ keeps followScroll() from then choosing another
// page.
void PageView::setCurrentPage(int page) {
  const int n = pageCount();
  page = n == 0 ? 0 : std::clamp(page, 1, n);
  const bool changed = page != current_;
  current_ = page;
  if (page > 0) {
    const qint64 row = placeOf(page - 1) / columns();
    const bool scrolling = std::exchange(scrollingTo_, true);
    verticalScrollBar()->setValue(static_cast<int>(row * rowPitch() / scrollUnit_));
    scrollingTo_ = scrolling;
  }
  if (changed) Q_EMIT currentPageChanged(current_);
}

void PageView::followScroll() {
  const int n = pageCount();
  if (scrollingTo_ || n == 0) return;
  // The row at the middle of the view, or, with rows smaller than the view, the first one mostly in it.
  const qint64 pitch = rowPitch();
  const qint64 probe = std::min<qint64>(viewport()->height(), pitch) / 2;
  const qint64 row = std::clamp<qint64>((scrollTop() + probe) / pitch, 0, rows() - 1);
  // Any page of this row may stay current, so the second of two facing pages is not replaced by
  // the first.
  if (placeOf(current_ - 1) / columns() == row) return;
  const int firstPlace = static_cast<int>(row * columns());
  // The empty first place of facing pages gives 0, which is raised to page 1; row 2 gives 4 - 1 +
  // 1 = 4. The signal is emitted directly, as setCurrentPage() would pull the bar to the row's
  // top.
  current_ = std::clamp(firstPlace - placeOf(0) + 1, 1, n);
  Q_EMIT currentPageChanged(current_);
}

QRect PageView::placeRect(int place) const {
  const QSize size = pageSize();
  const int cols = columns();
  const int left = std::max(0, (viewport()->width() - contentWidth()) / 2) - horizontalScrollBar()->value();
  const qint64 top = kGap + qint64(place / cols) * rowPitch() - scrollTop();
  // Places well out of view get an empty rectangle, which also keeps the cast of top to int within
  // range.
  if (top < -qint64(size.height()) - kGap || top > qint64(viewport()->height()) + kGap) return {};
  return {left + kGap + (place % cols) * (size.width() + kGap), static_cast<int>(top), size.width(), size.height()};
}

QRect PageView::pageRect(int page) const {
  if (page < 1 || page > pageCount()) return {};
  return placeRect(placeOf(page - 1));
}

// An empty piece means the whole page. Sizes are in device pixels, and the ratio set at the end
// lets the image be drawn at its logical size.
QImage PageView::paintPage(int pageIndex, const QSize& pixels, const QRect& piece) {
  QImage image;
  try {
    image = reports::renderPage(source_->page(pageIndex), pixels, piece);
  } catch (const std::exception& e) {
    // A page that cannot be made says why where it would be.
    image = QImage(piece.isEmpty() ? pixels : piece.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::darkRed);
    painter.drawText(image.rect().adjusted(8, 8, -8, -8), Qt::TextWordWrap, QString::fromUtf8(e.what()));
  }
  ++painted_;
  image.setDevicePixelRatio(devicePixelRatioF());
  return image;
}

QImage PageView::pageImage(int pageIndex) {
  const QSize pixels = pageSize() * devicePixelRatioF();
  // The size check also catches a changed device pixel ratio, which does not clear the images.
  if (const QImage* kept = images_.object(pageIndex); kept != nullptr && kept->size() == pixels) return *kept;
  const QImage image = paintPage(pageIndex, pixels, {});
  // The cache owns the copy it is given and may delete it at once to stay within its limit, so the
  // local image is returned instead.
  images_.insert(pageIndex, new QImage(image), static_cast<int>(image.sizeInBytes() / 1024));
  return image;
}

void PageView::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  painter.fillRect(event->rect(), QColor(Qt::gray));
  const int n = pageCount();
  if (n == 0) return;
  const int cols = columns();
  const qint64 pitch = rowPitch();
  // Only rows that touch the view are visited: scrolled to 2500 with a pitch of 1000 and a view
  // 600 high, rows 2 and 3.
  const qint64 firstRow = std::max<qint64>(0, (scrollTop() - kGap) / pitch);
  const qint64 lastRow = std::min<qint64>(rows() - 1, (scrollTop() + viewport()->height()) / pitch);
  const qreal ratio = devicePixelRatioF();
  for (qint64 row = firstRow; row <= lastRow; ++row) {
    for (int col = 0; col < cols; ++col) {
      const int place = static_cast<int>(row * cols + col);
      const int index = place - placeOf(0);
      if (index < 0 || index >= n) continue;
      const QRect rect = placeRect(place);
      if (rect.isEmpty() || !rect.adjusted(0, 0, kShadow, kShadow).intersects(event->rect())) continue;
      painter.fillRect(QRect(rect.right() + 1, rect.top() + kShadow, kShadow, rect.height()), Qt::black);
      painter.fillRect(QRect(rect.left() + kShadow, rect.bottom() + 1, rect.width(), kShadow), Qt::black);
      // At four bytes a pixel, a page of 1000 by 1400 takes 5.6 million bytes and is kept; at a
      // ratio of 2 it takes 22.4 million and is painted in pieces.
      if (qint64(rect.width() * ratio) * qint64(rect.height() * ratio) * 4 <= kWholePageBytes) {
        painter.drawImage(rect, pageImage(index));
        continue;
      }
      // A page larger than the window is painted where it is in view, a piece at a time.
      const QRect shown = rect.intersected(event->rect());
      // The piece counts from the page's corner: a page starting 500 pixels above the exposed
      // area, at a ratio of 2, is painted from its pixel row 1000.
      const QRect piece((shown.topLeft() - rect.topLeft()) * ratio, shown.size() * ratio);
      painter.drawImage(shown.topLeft(), paintPage(index, rect.size() * ratio, piece));
    }
  }
}

void PageView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  relayout();
}

// The distances are ignored: they count bar steps, which are not pixels once scrollUnit_ is above
// 1. The whole view is repainted.
void PageView::scrollContentsBy(int, int) {
  followScroll();
  viewport()->update();
}

// Paging moves by a whole row of the layout, and setCurrentPage() holds the result within the
// document. Plus and minus without Ctrl go on to the base class.
void PageView::keyPressEvent(QKeyEvent* event) {
  const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
  switch (event->key()) {
    case Qt::Key_PageDown:
      setCurrentPage(current_ + (layout_ == Layout::Single ? 1 : columns()));
      return;
    case Qt::Key_PageUp:
      setCurrentPage(current_ - (layout_ == Layout::Single ? 1 : columns()));
      return;
    case Qt::Key_Home:
      setCurrentPage(1);
      return;
    case Qt::Key_End:
      setCurrentPage(pageCount());
      return;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
      if (ctrl) return zoomIn();
      break;
    case Qt::Key_Minus:
      if (ctrl) return zoomOut();
      break;
    default:
      break;
  }
  QAbstractScrollArea::keyPressEvent(event);
}

// Only the direction counts: each event with Ctrl held zooms one step, however far the wheel
// turned.
void PageView::wheelEvent(QWheelEvent* event) {
  if (event->modifiers().testFlag(Qt::ControlModifier)) {
    if (event->angleDelta().y() > 0) zoomIn();
    if (event->angleDelta().y() < 0) zoomOut();
    event->accept();
    return;
  }
  QAbstractScrollArea::wheelEvent(event);
}
