#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

// Windows built at one fixed size keep it where it fits the work area of
// the screen (the screen less its task bars) at the scale in force. Where it
// does not (a small screen scaled to 125 % or more), the fixed content is
// shown in a scroll area and the window becomes resizable and maximisable,
// sized to the work area.
namespace screenfit {

// The work area of the screen the window is on, in its pixels.
QRect workArea(const QWidget* window);
// Room the window's title bar and borders take; before the window is first
// shown it is not known and a usual frame stands for it.
QMargins frameAllowance(const QWidget* window);
// Whether a window of that size, frame included, fits its work area.
bool fits(const QWidget* window, const QSize& size);
// The largest size up to `wanted` that fits, frame included.
QSize fittedSize(const QWidget* window, const QSize& wanted);

// Where the desktop's font was raised (AppFonts.h), moves and sizes the
// controls placed on `design` and `design` itself by as much. Returns by how much.
qreal growWithFont(QWidget* design);

// Hosts `design`, a widget of fixed size, in `window`, whose size is
// `windowSize` with it. Returns the widget to put where `design` goes:
// `design` itself when the window fits (the window is then fixed at
// `windowSize`), else a scroll area around it (the window is then resizable).
// `shrunk`: the window was made smaller to fit; it is resizable all the same.
QWidget* host(QWidget* window, QWidget* design, const QSize& windowSize, bool shrunk = false);

}  // namespace screenfit
