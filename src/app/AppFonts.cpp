#include "AppFonts.h"

#include <QStringList>

namespace appfonts {
namespace {
QFont base() {
  QFont f;
  f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                 QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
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
