#pragma once

#include <QList>

#include "school/Referrals.h"
#include "school/Statistics.h"
#include "sheets/Workbook.h"

namespace sheets {

// Adds the referrals as a sheet "Skierowania", one row each, in the columns
// of their CSV: the child's identifier, names, PESEL and school code as
// text, the school number and the result's number as numbers, the
// examination day as a date. False when the workbook failed.
bool addReferralsSheet(Workbook& book, const QList<school::Referral>& referrals);
// The columns of that sheet.
QList<SheetColumn> referralColumns();

// Adds the statistics as a sheet "Statystyka" (counts as numbers, shares as
// percentages, the total last) and the chart's figures as a sheet "Wykres":
// per group the share of children with a finding in each system, a table a
// spreadsheet charts as it is, with a column chart of them beside. The
// chart's figures are carried in the file only by a workbook that holds its
// rows (Workbook::Rows::Held). False when the workbook failed.
bool addStatisticsSheets(Workbook& book, const school::Statistics& stats);

}  // namespace sheets
