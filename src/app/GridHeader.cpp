#include "GridHeader.h"

#include <QBrush>
#include <QEvent>
#include <QPainter>
#include <QStyleOptionHeader>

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
  // Cleared before the base class handles the event, so that a layout it triggers already measures
  // with the new font or style.
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) hint_ = {};
  QHeaderView::changeEvent(event);
}

void GridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  paintTitle(painter, rect, logicalIndex);
  paintMark(painter, rect, logicalIndex);
}

void GridHeader::paintMark(QPainter* painter, const QRect& rect, int logicalIndex) const {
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

void GridHeader::paintTitle(QPainter* painter, const QRect& rect, int logicalIndex) const {
  const QVariant background =
      model() != nullptr ? model()->headerData(logicalIndex, orientation(), Qt::BackgroundRole) : QVariant();
  if (!rect.isValid() || !background.canConvert<QBrush>()) {
    QHeaderView::paintSection(painter, rect, logicalIndex);
    return;
  }
  // Styles that draw titles natively (Windows' own) or with a gradient
  // (Fusion) do not show the model's brush: the style draws the title's
  // borders, its inside is filled with the brush, then the text is drawn.
  QStyleOptionHeader opt;
  initStyleOptionForIndex(&opt, logicalIndex);
  opt.rect = rect;
  const QBrush brush = qvariant_cast<QBrush>(background);
  opt.palette.setBrush(QPalette::Button, brush);
  opt.palette.setBrush(QPalette::Window, brush);
  const QVariant foreground = model()->headerData(logicalIndex, orientation(), Qt::ForegroundRole);
  if (foreground.canConvert<QBrush>()) opt.palette.setBrush(QPalette::ButtonText, qvariant_cast<QBrush>(foreground));
  painter->save();
  style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);
  painter->fillRect(rect.adjusted(1, 1, -2, -2), brush);
  opt.rect = style()->subElementRect(QStyle::SE_HeaderLabel, &opt, this);
  style()->drawControl(QStyle::CE_HeaderLabel, &opt, painter, this);
  painter->restore();
}
