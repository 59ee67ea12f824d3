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

  void setModel(QAbstractItemModel* model) override;
  QSize sizeHint() const override;

 protected:
  void changeEvent(QEvent* event) override;
  // A title with a background of its own shows it under every style.
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

 private:
  void titlesChanged(Qt::Orientation orientation);

  mutable QSize hint_;  // invalid: to be measured
};
