#pragma once

#include <QFont>

// The fonts of the windows. "MS Sans Serif" where it exists, else the closest
// sans-serif face of the system (Liberation Sans on Linux).
namespace appfonts {
QFont windowDefault();  // 8 point
QFont panelCaption();   // bold, 13 pixels
QFont groupCaption();   // bold, 13 pixels
}  // namespace appfonts
