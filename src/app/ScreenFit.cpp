#include "ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QWidget>
#include <algorithm>

namespace screenfit {
namespace {
// A title bar and the borders of a Windows 10 window at its own scale.
constexpr QMargins kUsualFrame(8, 31, 8, 8);
// Below this a window has nothing left to show but its scroll bars.
constexpr QSize kSmallest(240, 160);
}  // namespace

QRect workArea(const QWidget* window) {
  QScreen* screen = window->screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->availableGeometry() : QRect();
}

QMargins frameAllowance(const QWidget* window) {
  if (window->isVisible() || window->testAttribute(Qt::WA_WState_Created)) {
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    if (frame != client)
      return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
              frame.bottom() - client.bottom()};
  }
  return kUsualFrame;
}

bool fits(const QWidget* window, const QSize& size) {
  const QRect area = workArea(window);
  if (area.isEmpty()) return true;
  const QMargins f = frameAllowance(window);
  return size.width() + f.left() + f.right() <= area.width() && size.height() + f.top() + f.bottom() <= area.height();
}

QSize fittedSize(const QWidget* window, const QSize& wanted) {
  const QRect area = workArea(window);
  if (area.isEmpty()) return wanted;
  const QMargins f = frameAllowance(window);
  return wanted.boundedTo(area.size().shrunkBy(f)).expandedTo(kSmallest);
}

QWidget* host(QWidget* window, QWidget* design, const QSize& windowSize, bool shrunk) {
  if (!shrunk && fits(window, windowSize)) {
    window->setFixedSize(windowSize);
    return design;
  }
  Qt::WindowFlags flags = window->windowFlags();
  flags &= ~Qt::MSWindowsFixedSizeDialogHint;
  flags |= Qt::WindowMaximizeButtonHint | Qt::WindowMinMaxButtonsHint;
  window->setWindowFlags(flags);
  window->setMinimumSize(kSmallest);
  window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  auto* scroll = new QScrollArea(window);
  scroll->setObjectName(QStringLiteral("fitScroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setAlignment(Qt::AlignCenter);
  scroll->setWidget(design);
  window->resize(fittedSize(window, windowSize));
  return scroll;
}

}  // namespace screenfit
