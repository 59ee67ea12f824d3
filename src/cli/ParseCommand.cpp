#include <QTextStream>

#include "Commands.h"

int runParse(const QStringList&) {
  QTextStream(stderr) << "orbanta-cli parse: not available in this build\n";
  return 2;
}
