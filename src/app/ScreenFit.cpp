/*
 * Fits windows of fixed design size to the screen. growWithFont enlarges the design and its
 * controls by the font's scale. host then asks fits whether the window and its frame go into the
 * work area: if so the window is fixed, otherwise the design goes into a scroll area and
 * fittedSize gives the window its size. Grow the design before hosting it, since the window size
 * passed to host must already include the growth.
 */
#include "ScreenFit.h"

#include "AppFonts.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace screenfit {
namespace {
// A title bar and the borders of a Windows 10 window at its own scale.
constexpr QMargins kUsualFrame(8, 31, 8, 8);
// Below this a window has nothing left to show but its scroll bars.
constexpr QSize kSmallest(240, 160);

int scaled(int v, qreal by) { return static_cast<int>(std::lround(v * by)); }

// Widgets that place their own parts.
bool placesItsParts(const QWidget* w) {
  return w->layout() != nullptr || qobject_cast<const QAbstractScrollArea*>(w) != nullptr ||
         qobject_cast<const QAbstractSpinBox*>(w) != nullptr || qobject_cast<const QComboBox*>(w) != nullptr;
}

void growPlaces(QWidget* parent, qreal by) {
  for (QObject* o : parent->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    // A child that is a window has its place on the screen, not in the parent.
    if (w == nullptr || w->isWindow()) continue;
    // Edges, not sizes, are scaled: controls side by side stay so.
    const QRect g = w->geometry();
    // At 1.25 a control from 10 to 36 comes to span 13 to 45, and a neighbour starting at 36
    // starts at 45. Scaling the width of 26 by itself would give 33 and an overlapping end at 46.
    const QPoint topLeft(scaled(g.left(), by), scaled(g.top(), by));
    const QPoint end(scaled(g.left() + g.width(), by), scaled(g.top() + g.height(), by));
    w->setGeometry(QRect(topLeft, end - QPoint(1, 1)));
    if (!placesItsParts(w)) growPlaces(w, by);
  }
}
}  // namespace

qreal growWithFont(QWidget* design) {
  const qreal by = appfonts::scale();
  if (by <= 1.0) return 1.0;
  // The current geometry is scaled, so a second call would enlarge the design again.
  growPlaces(design, by);
  design->setFixedSize(scaled(design->width(), by), scaled(design->height(), by));
  return by;
}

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
  // With no work area known, every size counts as fitting.
  if (area.isEmpty()) return true;
  const QMargins f = frameAllowance(window);
  return size.width() + f.left() + f.right() <= area.width() && size.height() + f.top() + f.bottom() <= area.height();
}

QSize fittedSize(const QWidget* window, const QSize& wanted) {
  const QRect area = workArea(window);
  if (area.isEmpty()) return wanted;
  const QMargins f = frameAllowance(window);
  // The minimum is applied last, so it wins over a smaller work area or wanted size.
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
  // Changing the flags hides a window already shown, and nothing here shows it again, so call host
  // before the first show.
  window->setWindowFlags(flags);
  // Lifts limits left by an earlier fixed size, which would otherwise hold back the resize below.
  window->setMinimumSize(kSmallest);
  window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  auto* scroll = new QScrollArea(window);
  scroll->setObjectName(QStringLiteral("fitScroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setAlignment(Qt::AlignCenter);
  // The scroll area takes ownership of the design.
  scroll->setWidget(design);
  window->resize(fittedSize(window, windowSize));
  return scroll;
}

}  // namespace screenfit
