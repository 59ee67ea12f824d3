#include "import/BatchStops.h"

QString diskFullText(int stored, int waiting) {
  // Numbers after a colon, so no Polish plural needs choosing.
  return QStringLiteral(
             "Brak miejsca na dysku: baza danych nie przyjmuje więcej wyników. Import przerwano; pliki zapisane w "
             "bazie danych: %1, pliki pozostawione na miejscu do następnego importu: %2.")
      .arg(stored)
      .arg(waiting);
}
