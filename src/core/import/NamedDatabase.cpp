/*
 * Remembers, for as long as a batch runs, that the open database has left its path, and words the
 * stop.
 */
#include "import/NamedDatabase.h"

#include <QDir>

#include "db/DbConnection.h"

bool NamedDatabase::stillNamed() {
  // Once set, lost_ ends the checks, even if the file returns.
  if (!lost_ && !db_.stillAtItsPath()) lost_ = true;
  return !lost_;
}

void NamedDatabase::letGo() {
  if (lost_) db_.emptyLogOfMovedFile();
}

QString NamedDatabase::stopText(int waiting) const {
  return QStringLiteral(
             "Plik bazy danych \"%1\" usunięto, przeniesiono albo zastąpiono innym w czasie importu. Import "
             "przerwano; pliki z wynikami niezapisanymi w tej bazie danych pozostawiono na miejscu (%2).")
      .arg(QDir::toNativeSeparators(db_.path()))
      .arg(waiting);
}
