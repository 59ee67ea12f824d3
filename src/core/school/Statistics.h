#pragma once

#include <QIODevice>
#include <QList>
#include <QString>
#include <array>

#include "school/Choice.h"

class DbConnection;
namespace reports {
class ReportPage;
}

namespace school {

enum class GroupBy { Province, School, Sex };
// "wojewodztwo", "szkola", "plec": the names orbanta-cli takes.
QString groupKey(GroupBy by);
std::optional<GroupBy> groupOfKey(const QString& key);

struct SystemCounts {
  int examined = 0;    // children with a result in the system
  int results = 0;     // their results
  int found = 0;       // children whose latest result has a finding
  int unreadable = 0;  // children whose latest result cannot be read

  // Children with a finding per hundred examined, 0 when none was.
  double percentFound() const { return examined == 0 ? 0.0 : 100.0 * found / examined; }
};

struct StatsRow {
  QString label;  // the province, school or sex as lists name it
  int children = 0;
  std::array<SystemCounts, 3> systems;  // hearing, vision, speech
};

struct Statistics {
  GroupBy by = GroupBy::Province;
  QList<StatsRow> rows;  // by label
  StatsRow total;        // "Razem"
};

// Counts the chosen children by group. Throws DbError when the database fails.
Statistics computeStatistics(DbConnection& db, const Choice& choice, GroupBy by);

// A share with one decimal and a comma, "12,5".
QString percentText(double percent);

// The column captions of the table and the CSV, and one row's cells.
QStringList statisticsHeader(GroupBy by);
QStringList statisticsCells(const StatsRow& row);

// The statistics as CSV (UTF-8 with a byte order mark, CR LF), the total last.
bool writeStatisticsCsv(const Statistics& stats, QIODevice& out);

}  // namespace school
