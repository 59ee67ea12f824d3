/*
 * Words the Polish notices about what became of a single file, and shortens long path lists;
 * nothing here keeps state or checks the disk, so the caller picks the notice that fits.
 */
#include "import/ImportNotices.h"

#include <QDir>

namespace notices {

QString alreadyStored(const StoreReceipt& receipt) {
  return QStringLiteral(
             "wyniki z tego pliku są już zapisane w bazie danych (osoba %1, wynik nr %2); "
             "nie zapisano ich ponownie")
      .arg(receipt.id)
      .arg(receipt.nr);
}

QString mixup(const StoreReceipt& receipt) {
  // The two-argument arg() fills %2 and %3 in one pass, so a percent sign in the id is not taken
  // for a placeholder.
  return QStringLiteral("zapisano jako wynik nr %1 osoby %2, choć imię lub nazwisko się różni (%3)")
      .arg(receipt.nr)
      .arg(receipt.id, receipt.mixup);
}

QString movedToRefused(const QString& movedTo) {
  return QStringLiteral("plik odrzucony przeniesiono do %1").arg(QDir::toNativeSeparators(movedTo));
}

QString notMovedToRefused() {
  return QStringLiteral("pliku odrzuconego nie można przenieść do folderu plików odrzuconych; pozostaje na miejscu");
}

QString changedSinceRead() { return QStringLiteral("plik zmieniono po odczytaniu; pozostaje do następnego importu"); }

QString notDeleted() {
  return QStringLiteral("wyniki zapisano, ale pliku nie można usunąć; nie zostaną zapisane ponownie");
}

QString takenByOther() { return QStringLiteral("plik przejął w tym czasie inny import"); }

QString someFileNames(const QStringList& paths) {
  constexpr int kNamesShown = 10;
  QStringList names;
  for (qsizetype i = 0; i < paths.size() && i < kNamesShown; ++i) names << QDir::toNativeSeparators(paths[i]);
  // Twelve paths give ten names and "… i 2 innych"; exactly ten give no extra line, none an empty
  // text.
  if (paths.size() > kNamesShown) names << QStringLiteral("… i %1 innych").arg(paths.size() - kNamesShown);
  return names.join(QLatin1Char('\n'));
}

}  // namespace notices
