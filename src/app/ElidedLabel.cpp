/*
 * Shows a text shortened to the label's width and keeps the whole of it in full_. A new text,
 * size, font or style leads to elide(), which always starts from full_, so a label made wider gets
 * its characters back.
 */
#include "ElidedLabel.h"

#include <QEvent>
#include <QHelpEvent>
#include <QToolTip>

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
  setWordWrap(false);
  setTextFormat(Qt::PlainText);
  if (parent != nullptr) parent->installEventFilter(this);
}

void ElidedLabel::setFullText(const QString& text) {
  full_ = text;
  setToolTip(text);
  setAccessibleName(text);
  elide();
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  elide();
}

void ElidedLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) elide();
}

// A label transparent to the mouse gets no tool tip event; its parent does. The position is in the
// parent's coordinates, as geometry() is.
bool ElidedLabel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::ToolTip &&
      testAttribute(Qt::WA_TransparentForMouseEvents) && isVisible()) {
    const auto* help = static_cast<QHelpEvent*>(event);
    if (geometry().contains(help->pos()) && !full_.isEmpty()) {
      QToolTip::showText(help->globalPos(), full_, this);
      return true;
    }
  }
  return QLabel::eventFilter(watched, event);
}

void ElidedLabel::elide() {
  // The indent lies on the side the text starts from; the frame on both.
  const int room = contentsRect().width() - std::max(indent(), 0) - 2 * margin();
  const QString shown = fontMetrics().elidedText(full_, Qt::ElideMiddle, std::max(room, 0));
  // Setting an unchanged text would only ask for another layout.
  if (shown != text()) setText(shown);
}
