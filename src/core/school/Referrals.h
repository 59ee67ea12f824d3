#pragma once

#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>

#include "reports/ReportPage.h"
#include "school/Examinations.h"

class DbConnection;

namespace school {

// A chosen child whose latest result in a system has a finding, or cannot be
// read (so that no result is passed over as if it had shown nothing).
struct Referral {
  TPerson person;
  System system = System::Hearing;
  std::int32_t nr = 0;
  QString dataBad;
  bool unreadable = false;
  QStringList words;  // the findings in the report's words, or the reason it cannot be read

  // The findings joined with "; ", or "nieczytelny wynik: " and the reason.
  QString findingText() const;
};

// The kind of school in words ("szkoła podstawowa"); a code in no table as stored.
QString schoolKindText(const TPerson& person);

// The school a child goes to, as lists and tables name it: "szkoła podstawowa
// nr 12, 30-001" (a code in no table shows as stored).
QString schoolText(const TPerson& person);

// The referrals of the chosen children, child by child in the grid's order,
// then by system. Throws DbError when the database fails.
QList<Referral> findReferrals(DbConnection& db, const Choice& choice,
                              const QList<System>& systems = {System::Hearing, System::Vision, System::Speech});

// The referrals as CSV (UTF-8 with a byte order mark, CR LF): a header, then
// one row each. Answers false when `out` refused to be written.
bool writeReferralsCsv(const QList<Referral>& referrals, QIODevice& out);

// The printable list: one page per school (more when its children do not fit
// on one), schools in the order of their first child.
QList<reports::ReportPage> referralPages(const QList<Referral>& referrals);

}  // namespace school
