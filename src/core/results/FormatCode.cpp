/*
 * Cuts off the first two characters, testing the length beforehand because first(2) requires them.
 */
#include "results/FormatCode.h"

QString formatCode(const QString& line) { return line.size() < 2 ? QStringLiteral("!ERROR!") : line.first(2); }
