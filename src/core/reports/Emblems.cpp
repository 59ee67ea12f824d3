#include "reports/Emblems.h"

#include <QtGlobal>

// A resource compiled into a static library is registered only when asked;
// the macro must stand outside any namespace.
static void registerEmblemResource() { Q_INIT_RESOURCE(emblems); }

namespace reports {

void initEmblems() {
  static const bool registered = [] {
    registerEmblemResource();
    return true;
  }();
  Q_UNUSED(registered);
}

QString hearingEmblem() { return QStringLiteral(":/emblems/ear.svg"); }
QString visionEmblem() { return QStringLiteral(":/emblems/eye.svg"); }
QString speechEmblem() { return QStringLiteral(":/emblems/lips.svg"); }

}  // namespace reports
