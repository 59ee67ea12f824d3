/*
 * Turns the search texts into one filter string; a star after each value marks it as a prefix, and
 * the value is then quoted.
 */
#include "db/SearchFilter.h"

#include <QStringList>

QString quotedFilterValue(const QString& value) {
  QString v = value;
  v.replace(QLatin1Char('\''), QStringLiteral("''"));
  return QLatin1Char('\'') + v + QLatin1Char('\'');
}

QString personSearchFilter(const QString& peselText, const QString& firstName, const QString& surname) {
  QString digits;
  for (const QChar c : peselText)
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits += c;

  QStringList conditions;
  if (!peselText.isEmpty() && peselText != QString(11, QLatin1Char(' ')))
    conditions << QStringLiteral("PESEL = ") + quotedFilterValue(digits + QLatin1Char('*'));
  if (!firstName.isEmpty()) conditions << QStringLiteral("Imie = ") + quotedFilterValue(firstName + QLatin1Char('*'));
  // The star is added before quoting, so it lands inside the quotes: the surname O'Hara gives
  // Nazwisko = 'O''Hara*'.
  if (!surname.isEmpty()) conditions << QStringLiteral("Nazwisko = ") + quotedFilterValue(surname + QLatin1Char('*'));
  return conditions.join(QStringLiteral(" AND "));
}
