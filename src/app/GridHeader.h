#pragma once

#include <QHeaderView>

// A grid's title row or row-title column whose size hint is measured once.
// QHeaderView measures the texts of up to 200 sections again after every
// model reset and every change of a row title; a grid's titles are fixed and
// its row titles only mark the current row in a column of fixed width, so
// the measuring is done again only when the font, the style or the column
// titles change.
class GridHeader : public QHeaderView {
  Q_OBJECT

 public:
  explicit GridHeader(Qt::Orientation orientation, QWidget* parent = nullptr);

  // The mark a row title shows, painted here rather than given as the title's
  // text: screen readers read a row by its title's text.
  static constexpr int MarkRole = Qt::UserRole + 1;

  void setModel(QAbstractItemModel* model) override;
  QSize sizeHint() const override;

 protected:
  void changeEvent(QEvent* event) override;
  // A title with a background of its own shows it under every style; a row
  // title shows its mark.
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

 private:
  void titlesChanged(Qt::Orientation orientation);
  void paintTitle(QPainter* painter, const QRect& rect, int logicalIndex) const;
  void paintMark(QPainter* painter, const QRect& rect, int logicalIndex) const;

  mutable QSize hint_;  // invalid: to be measured
};
