/*
 * Builds the window fonts from one shared base, each adding only its size and weight.
 */
#include "AppFonts.h"

#include <QStringList>

#include "reports/BundledFonts.h"

namespace appfonts {
namespace {
QFont base() {
  const QStringList families{QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                             QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")};
  // Runs before the QFont is made, so a bundled face can be there when Qt resolves the families,
  // which it tries in list order.
  reports::loadBundledFontsIfMissing(families);
  QFont f;
  f.setFamilies(families);
  f.setStyleHint(QFont::SansSerif);
  return f;
}
}  // namespace

QFont windowDefault() {
  QFont f = base();
  f.setPointSize(8);
  return f;
}

QFont panelCaption() {
  QFont f = base();
  f.setPixelSize(13);
  f.setBold(true);
  return f;
}

QFont groupCaption() { return panelCaption(); }
}  // namespace appfonts
