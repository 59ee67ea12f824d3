#include "DoubleClickGuard.h"

#include <QEvent>
#include <QWidget>

void DoubleClickGuard::guard(QWidget* button) { button->installEventFilter(this); }

bool DoubleClickGuard::eventFilter(QObject* watched, QEvent* event) {
  // Qt hands the widget a double click in place of its second press; the
  // release after it finds the button not pressed and clicks nothing.
  if (event->type() == QEvent::MouseButtonDblClick) return true;
  return QObject::eventFilter(watched, event);
}
