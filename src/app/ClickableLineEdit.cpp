/*
 * Adds a clicked signal, sent only for left-button releases inside the edit's rectangle.
 */
#include "ClickableLineEdit.h"

#include <QMouseEvent>

void ClickableLineEdit::mouseReleaseEvent(QMouseEvent* event) {
  QLineEdit::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Q_EMIT clicked();
}
