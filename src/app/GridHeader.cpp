#include "GridHeader.h"

#include <QEvent>
#include <QPainter>

GridHeader::GridHeader(Qt::Orientation orientation, QWidget* parent) : QHeaderView(orientation, parent) {}

void GridHeader::setModel(QAbstractItemModel* model) {
  if (this->model() != nullptr) disconnect(this->model(), &QAbstractItemModel::headerDataChanged, this, nullptr);
  QHeaderView::setModel(model);
  hint_ = {};
  if (model != nullptr) connect(model, &QAbstractItemModel::headerDataChanged, this, &GridHeader::titlesChanged);
}

QSize GridHeader::sizeHint() const {
  if (!hint_.isValid()) hint_ = QHeaderView::sizeHint();
  return hint_;
}

void GridHeader::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) hint_ = {};
  QHeaderView::changeEvent(event);
}

void GridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  QHeaderView::paintSection(painter, rect, logicalIndex);
  if (orientation() != Qt::Vertical || model() == nullptr) return;
  const QString mark = model()->headerData(logicalIndex, Qt::Vertical, MarkRole).toString();
  if (mark.isEmpty()) return;
  painter->save();
  // The section's painting leaves no clip to draw in.
  painter->setClipRect(rect);
  painter->setFont(font());
  painter->setPen(palette().color(QPalette::ButtonText));
  painter->drawText(rect, Qt::AlignCenter, mark);
  painter->restore();
}

void GridHeader::titlesChanged(Qt::Orientation orientation) {
  // Row titles only mark the current row; column titles set the height.
  if (orientation == Qt::Horizontal && orientation == this->orientation()) hint_ = {};
}
