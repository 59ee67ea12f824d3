#include <QTextStream>

#include "Commands.h"

int runImport(const QStringList&) {
  QTextStream(stderr) << "orbanta-cli import: not available in this build\n";
  return 2;
}
