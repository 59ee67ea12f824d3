#include "WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void centreOnScreen(QWidget* window) {
  QScreen* screen = window->screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  // The frame is known only once the window is shown; before that the
  // window's own size stands for it.
  const QRect frame = window->frameGeometry();
  QPoint topLeft = area.center() - QPoint(frame.width() / 2, frame.height() / 2);
  topLeft.setX(std::max(topLeft.x(), area.left()));
  topLeft.setY(std::max(topLeft.y(), area.top()));
  window->move(topLeft);
}
