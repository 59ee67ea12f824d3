/*
 * Builds the window fonts from one family list and one shared growth factor, g_scale. followSystem
 * reads the desktop's settings and passes them to followDesktop, which sets the factor. Fonts are
 * returned by value, so one built before that keeps its old size.
 */
#include "AppFonts.h"

#include <QApplication>
#include <QSettings>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "reports/BundledFonts.h"

namespace appfonts {
namespace {
#ifdef Q_OS_WIN
constexpr qreal kDesktopDefault = 9;  // Segoe UI 9
#else
constexpr qreal kDesktopDefault = 11;  // GNOME's Cantarell 11; KDE's 10 and Qt's own 9 leave the sizes too
#endif
qreal g_scale = 1.0;

QFont base() {
  const QStringList families{QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                             QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")};
  reports::loadBundledFontsIfMissing(families);
  QFont f;
  f.setFamilies(families);
  f.setStyleHint(QFont::SansSerif);
  return f;
}
}  // namespace

QFont windowDefault() {
  QFont f = base();
  f.setPointSizeF(8 * g_scale);
  return f;
}

QFont panelCaption() {
  QFont f = base();
  // Pixel sizes are whole numbers: at scale 1.5, 13 becomes 19.5 and rounds to 20.
  f.setPixelSize(static_cast<int>(std::lround(13 * g_scale)));
  f.setBold(true);
  return f;
}

QFont groupCaption() { return panelCaption(); }
}  // namespace appfonts

namespace appfonts {
void followDesktop(qreal desktopPointSize, qreal textScale) {
  // The largest ratio wins; they are not multiplied. The floor of 1.0 also absorbs the -1 that
  // pointSizeF gives for a font sized in pixels. With a default of 11, a 16.5 point desktop font
  // gives 1.5.
  g_scale = std::max({1.0, desktopPointSize / kDesktopDefault, textScale});
}

qreal scale() { return g_scale; }

void followSystem() {
  qreal textScale = 1.0;
#ifdef Q_OS_WIN
  // "Make text bigger" of Windows' accessibility settings, 100 to 225 per cent.
  const QSettings accessibility(QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Accessibility"),
                                QSettings::NativeFormat);
  textScale = accessibility.value(QStringLiteral("TextScaleFactor"), 100).toDouble() / 100;
#endif
  followDesktop(QApplication::font().pointSizeF(), textScale);
}
}  // namespace appfonts
