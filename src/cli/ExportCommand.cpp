#include <QTextStream>

#include "Commands.h"

int runExport(const QStringList&) {
  QTextStream(stderr) << "orbanta-cli export: not available in this build\n";
  return 2;
}
