#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include "school/Referrals.h"

class DbConnection;

namespace school {

// Records that a letter to the parents went out for each referral (its
// child, system and result), on `day` from `computer` (empty: this one's
// name), all in one transaction: a printout or a PDF of many letters is
// recorded whole or not at all. Call it once the output is whole. Throws
// DbError when the database fails (then nothing is recorded).
void recordLetters(DbConnection& db, const QList<Referral>& referrals, const QDate& day = QDate::currentDate(),
                   const QString& computer = {});

}  // namespace school
