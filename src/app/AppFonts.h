#pragma once

#include <QFont>

// The fonts of the windows. "MS Sans Serif" where it exists, else the closest
// sans-serif face of the system (Liberation Sans on Linux).
//
// At the desktop's default font the windows' texts have their own sizes;
// where a person raised the desktop's font (or Windows' text size, among its
// accessibility settings), they grow by as much, and so do the windows
// built at fixed places (ScreenFit.h).
namespace appfonts {
QFont windowDefault();  // 8 point
QFont panelCaption();   // bold, 13 pixels
QFont groupCaption();   // bold, 13 pixels

// The desktop's font size in points as its default (9 on Windows, 11 on
// Linux desktops); a larger one raises the windows' fonts, a smaller one
// leaves them. `textScale` is Windows' own text size (1 at 100 %).
void followDesktop(qreal desktopPointSize, qreal textScale = 1.0);
// How much the windows' fonts and fixed places grow: 1 at the default.
qreal scale();
// The desktop's font and text size as the system tells them.
void followSystem();
}  // namespace appfonts
