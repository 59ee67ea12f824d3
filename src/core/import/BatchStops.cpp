/*
 * Builds the Polish box texts for a batch that stops early; callers supply the counts, and nothing
 * here touches files or the database.
 */
#include "import/BatchStops.h"

QString groupLostText(const QString& reason, int files) {
  return QStringLiteral(
             "Błąd wprowadzenia danych! Baza danych nie zapisała ostatnich wyników (%1); "
             "ich pliki (%2) zostały na miejscu. Import przerwano.")
      .arg(reason)
      .arg(files);
}

QString stoppedText(const QString& reason, int filesLeft) {
  return QStringLiteral("Baza danych nie przyjmuje zapisu (%1). Import przerwano; pozostawione pliki z wynikami: %2.")
      .arg(reason)
      .arg(filesLeft);
}

// CommitGroup takes the failed group's files out of the imported count before calling this, so
// they show as waiting, not stored.
QString diskFullText(int stored, int waiting) {
  // Numbers after a colon, so no Polish plural needs choosing.
  return QStringLiteral(
             "Brak miejsca na dysku: baza danych nie przyjmuje więcej wyników. Import przerwano; pliki zapisane w "
             "bazie danych: %1, pliki pozostawione na miejscu do następnego importu: %2.")
      .arg(stored)
      .arg(waiting);
}
