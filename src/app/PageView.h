#pragma once

#include <QAbstractScrollArea>
#include <QCache>
#include <QImage>

namespace reports {
class PageSource;
}

// The pages of a document on a grey desk, as a print preview shows them: one
// below the other, two side by side as in a book, or many small ones at a
// glance. Only the pages in view are asked of their source and painted, and
// a few painted pages are kept, so a document of any length shows at once
// and holds no more than a screenful. Zoom 1 shows the paper at its size.
class PageView : public QAbstractScrollArea {
  Q_OBJECT
  Q_PROPERTY(int pagesPainted READ pagesPainted)

 public:
  enum class Layout { Single, Facing, Overview };
  enum class Fit { Width, Page, None };

  explicit PageView(QWidget* parent = nullptr);
  ~PageView() override;

  // The pages shown (not owned); the view asks it for those it paints.
  void setSource(reports::PageSource* source);
  int pageCount() const;

  // The page in view, from 1 (0 when there are none).
  int currentPage() const { return current_; }
  // Brings the page to the top of the view.
  void setCurrentPage(int page);

  Layout layoutMode() const { return layout_; }
  void setLayoutMode(Layout layout);
  Fit fit() const { return fit_; }
  void setFit(Fit fit);
  qreal zoom() const { return zoom_; }
  // A zoom of the operator's own: the view no longer fits the window.
  void setZoom(qreal zoom);
  void zoomIn();
  void zoomOut();
  static constexpr qreal kMinZoom = 0.05;
  static constexpr qreal kMaxZoom = 8.0;

  // Where page (from 1) is painted in the viewport now; empty when no page has that number.
  QRect pageRect(int page) const;
  // Pages painted since the view was made (each anew or after a change of size).
  int pagesPainted() const { return painted_; }

 Q_SIGNALS:
  void currentPageChanged(int page);
  void zoomChanged(qreal zoom);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  int columns() const;
  int rows() const;
  QSizeF paperPixels() const;  // the paper at zoom 1, in the viewport's pixels
  QSize pageSize() const;      // at the zoom in force
  qint64 rowPitch() const;
  qint64 contentHeight() const;
  int contentWidth() const;
  qint64 scrollTop() const;
  qreal fittingZoom() const;
  void relayout();
  void updateScrollBars();
  void followScroll();
  int placeOf(int pageIndex) const;  // facing pages leave the first place empty
  QRect placeRect(int place) const;
  QImage paintPage(int pageIndex, const QSize& pixels, const QRect& piece);
  QImage pageImage(int pageIndex);

  reports::PageSource* source_ = nullptr;
  Layout layout_ = Layout::Single;
  Fit fit_ = Fit::Page;
  qreal zoom_ = 1.0;
  int current_ = 0;
  int scrollUnit_ = 1;  // pixels per step of the vertical scroll bar: a document may be taller than it counts
  bool scrollingTo_ = false;
  QCache<int, QImage> images_;  // painted pages at the size in force, by index
  int painted_ = 0;
};
