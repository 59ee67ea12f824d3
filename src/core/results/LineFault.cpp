#include "results/LineFault.h"

bool holdsNul(QStringView line) { return line.contains(QChar(u'\0')); }

QString lineCharacterFault(QStringView line) {
  const qsizetype at = line.indexOf(QChar(u'\0'));
  if (at < 0) return {};
  // Positions in a line are counted from 1, one character per byte.
  return QStringLiteral(
             "pierwszy wiersz zawiera znak NUL (bajt 0) na pozycji %1; żaden z programów badań go nie zapisuje")
      .arg(at + 1);
}
