/*
 * Builds a PDF name by joining the given text and the criteria that are set with spaces, then
 * making the whole a safe file stem.
 */
#include "school/ChoiceFileName.h"

#include <QStringList>

#include "reports/DocumentFileName.h"

namespace school {

QString choiceFileName(const QString& what, const Choice& choice) {
  QStringList parts{what};
  // A missing number becomes an empty text, so it is dropped just as a blank criterion is.
  for (const QString& part :
       {choice.szkola, choice.szkolaNr ? QString::number(*choice.szkolaNr) : QString(), choice.kod, choice.wojewodztwo})
    if (!part.trimmed().isEmpty()) parts << part.trimmed();
  if (choice.from.isValid()) parts << QStringLiteral("od ") + choice.from.toString(Qt::ISODate);
  if (choice.to.isValid()) parts << QStringLiteral("do ") + choice.to.toString(Qt::ISODate);
  return reports::safeFileStem(parts.join(QLatin1Char(' ')), what) + QStringLiteral(".pdf");
}

}  // namespace school
