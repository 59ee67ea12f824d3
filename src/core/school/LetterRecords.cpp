/*
 * Stores one row per referral in the letters table, using multi-row INSERT statements inside a
 * single write unit. The unit is committed after the last statement, so an exception in any batch
 * leaves before the commit, and db.changed() runs only for rows that were kept.
 */
#include "school/LetterRecords.h"

#include <QSysInfo>

#include "db/DbConnection.h"
#include "db/WriteUnit.h"

namespace school {

namespace {

// Rows written by one statement: many letters cost a few statements, well
// inside either engine's bound of values.
constexpr qsizetype kRowsPerStatement = 500;

}  // namespace

void recordLetters(DbConnection& db, const QList<Referral>& referrals, const QDate& day, const QString& computer) {
  if (referrals.isEmpty()) return;
  const QString from = computer.isEmpty() ? QSysInfo::machineHostName() : computer;
  const QString dayText = day.toString(Qt::ISODate);
  WriteUnit unit(db, "orbanta_letters");
  for (qsizetype first = 0; first < referrals.size(); first += kRowsPerStatement) {
    const qsizetype n = std::min(kRowsPerStatement, referrals.size() - first);
    QVariantList values;
    values.reserve(n * 5);
    for (qsizetype i = first; i < first + n; ++i) {
      const Referral& r = referrals[i];
      values << r.person.Id << tableName(r.system) << r.nr << dayText << from;
    }
    // The loop condition keeps n at 1 or more, so the final group without a comma always exists.
    // 1,200 referrals give statements of 500, 500 and 200 rows, the largest binding 2,500 values.
    const QString rows = QStringLiteral("(?, ?, ?, ?, ?), ").repeated(n - 1) + QStringLiteral("(?, ?, ?, ?, ?)");
    db.execute(QStringLiteral("INSERT INTO letters (Id, System, Nr, Dzien, Komputer) VALUES ") + rows, values);
  }
  unit.commit();
  db.changed();
}

}  // namespace school
