/*
 * Draws the button and turns mouse and keyboard input into the signals mouseDown, clicked and
 * mouseUp. Input does not change the look here: pressed_ changes only through setPressedLook and
 * setReleasedLook, which are left to the receiver of the signals. With the mouse, mouseUp comes
 * before clicked; through click(), which the keyboard uses too, clicked comes before mouseUp. A
 * slot must therefore not rely on one order of the two.
 */
#include "PanelButton.h"

#include <cmath>

#include <qdrawutil.h>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

#include "AppFonts.h"
#include "PanelButtonAccessible.h"

namespace {
constexpr int kBevel = 3;
}

PanelButton::PanelButton(const QString& objectName, QWidget* parent) : QFrame(parent), face_(Qt::gray) {
  setObjectName(objectName);
  setCursor(Qt::PointingHandCursor);
  setFont(appfonts::panelCaption());
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_Hover);
  PanelButtonAccessible::install();
}

void PanelButton::setCaption(const QString& caption) {
  caption_ = caption;
  setAccessibleName(caption);
  update();
}

void PanelButton::setFace(const QColor& face) {
  face_ = face;
  update();
}

void PanelButton::setPressedLook() {
  pressed_ = true;
  // Paints at once; update() would wait for the event loop, so a slot that works for long right
  // after this would not show the new look.
  repaint();
}

void PanelButton::setReleasedLook() {
  pressed_ = false;
  repaint();
}

void PanelButton::click() {
  if (!isEnabled()) return;
  Q_EMIT mouseDown();
  Q_EMIT clicked();
  Q_EMIT mouseUp();
}

QSize PanelButton::sizeHint() const { return {200, 41}; }

void PanelButton::drawBorder(QPainter& p) const {
  // One device pixel wide, on the last device pixels wholly the button's:
  // scaled by 125 % a line of one pixel falls between device pixels, and the
  // last of them is only partly the button's and is painted over.
  const qreal ratio = devicePixelRatioF();
  const qreal pixel = 1.0 / ratio;
  // At 125 % a width of 201 is 251.25 device pixels, cut to 251, so w is 200.8 and the right line
  // runs from 200.0 to 200.8.
  const qreal w = std::floor(width() * ratio) * pixel;
  const qreal h = std::floor(height() * ratio) * pixel;
  const QColor black(0, 0, 0);
  p.fillRect(QRectF(0, 0, w, pixel), black);
  p.fillRect(QRectF(0, h - pixel, w, pixel), black);
  p.fillRect(QRectF(0, 0, pixel, h), black);
  p.fillRect(QRectF(w - pixel, 0, pixel, h), black);
}

void PanelButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect outer = rect();
  p.fillRect(outer, face_);
  // The outer and the inner bevel, then a single-line border around them.
  const QPalette pal(face_);
  const QRect bevel1 = outer.adjusted(1, 1, -1, -1);
  qDrawShadePanel(&p, bevel1, pal, pressed_, kBevel);
  // One pixel of face stays free between the bevels. At 200 by 41, bevel1 is 198 by 39 at (1, 1)
  // and bevel2 is 190 by 31 at (5, 5).
  const QRect bevel2 = bevel1.adjusted(kBevel + 1, kBevel + 1, -kBevel - 1, -kBevel - 1);
  qDrawShadePanel(&p, bevel2, pal, pressed_, kBevel);
  drawBorder(p);

  p.setFont(font());
  p.setPen(isEnabled() ? QColor(Qt::white) : face_.lighter(140));
  const QRect textRect = pressed_ ? outer.translated(1, 1) : outer;
  p.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, caption_);

  if (hasFocus()) {
    QStyleOptionFocusRect opt;
    opt.initFrom(this);
    opt.rect = bevel2.adjusted(kBevel, kBevel, -kBevel, -kBevel);
    opt.backgroundColor = face_;
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &opt, &p, this);
  }
}

void PanelButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QFrame::mousePressEvent(event);
  mouseInside_ = true;
  Q_EMIT mouseDown();
}

void PanelButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !mouseInside_) return QFrame::mouseReleaseEvent(event);
  mouseInside_ = false;
  Q_EMIT mouseUp();
  // The release reaches the pressed button even when the pointer has left it: mouseUp then still
  // pairs with mouseDown, but no click follows.
  if (rect().contains(event->position().toPoint())) Q_EMIT clicked();
}

void PanelButton::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Repeats of a held key are swallowed, so holding it clicks once.
      if (!event->isAutoRepeat()) click();
      return;
    default:
      QFrame::keyPressEvent(event);
  }
}

void PanelButton::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange) update();
  QFrame::changeEvent(event);
}
