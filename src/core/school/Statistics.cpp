/*
 * Counts children, examinations and findings per province, school or sex, and lays the counts out
 * as table cells and CSV. A choice made by group alone is answered from the per-group counters.
 * Other choices are split into parts and counted from the person rows, or from the result tables
 * when dates limit them. Each route adds to the same rows, keyed by label, and the total is summed
 * from those rows at the end.
 */
#include "school/Statistics.h"

#include <QHash>
#include <map>

#include "db/CsvExport.h"
#include "db/DbConnection.h"
#include "db/GroupCounts.h"
#include "db/Schema.h"
#include "db/StoredFindings.h"
#include "reports/Vocabulary.h"
#include "school/Examinations.h"
#include "school/Referrals.h"

namespace school {

namespace {

// The label is also the key under which counts are collected, so different stored values that give
// the same label share one row. Empty provinces and sexes without a text both appear as "(brak)".
QString groupLabel(const TPerson& p, GroupBy by) {
  switch (by) {
    case GroupBy::Province: {
      if (p.Wojewodztwo.isEmpty()) return QStringLiteral("(brak)");
      return reports::provinceName(reports::upperCasedLetters(p.Wojewodztwo).at(0)).value_or(p.Wojewodztwo);
    }
    case GroupBy::School:
      return schoolText(p);
    case GroupBy::Sex: {
      const QString sex = reports::sexText(p.Plec);
      return sex.isEmpty() ? QStringLiteral("(brak)") : sex;
    }
  }
  return {};
}

}  // namespace

QString groupKey(GroupBy by) {
  switch (by) {
    case GroupBy::Province:
      return QStringLiteral("wojewodztwo");
    case GroupBy::School:
      return QStringLiteral("szkola");
    case GroupBy::Sex:
      break;
  }
  return QStringLiteral("plec");
}

// Compares with groupKey() itself, so a name is defined in one place. The match is exact,
// including case.
std::optional<GroupBy> groupOfKey(const QString& key) {
  for (const GroupBy by : {GroupBy::Province, GroupBy::School, GroupBy::Sex})
    if (groupKey(by) == key) return by;
  return std::nullopt;
}

namespace {

// The person columns that make up a group. Their order is also the order in which groupOf() reads
// a result row, and the first one titles the group in statisticsHeader().
QStringList groupColumns(GroupBy by) {
  switch (by) {
    case GroupBy::Province:
      return {QStringLiteral("Wojewodztwo")};
    case GroupBy::School:
      return {QStringLiteral("Szkola"), QStringLiteral("SzkolaNr"), QStringLiteral("Kod")};
    case GroupBy::Sex:
      break;
  }
  return {QStringLiteral("Plec")};
}

// Counts chosen children into rows by group label; each count query returns
// the group columns first, then its counts.
class GroupedCounter {
 public:
  GroupedCounter(DbConnection& db, GroupBy by) : db_(db), by_(by), group_(groupColumns(by)) {
    QStringList groupSql;
    for (const QString& g : group_) groupSql << QStringLiteral("p.") + g;
    groupList_ = groupSql.join(QStringLiteral(", "));
    // The index of the first count in a result row: 1 for province or sex, 3 for school, whose
    // group takes three columns.
    at_ = group_.size();
  }

  // Whole groups of children: their counts are kept per group.
  void countWholeGroups(const Choice& choice) {
    const Condition who = personCondition(choice, QStringLiteral("p"));
    QStringList sums;
    for (const QString& c : groupcounts::counterColumns()) sums << QStringLiteral("SUM(p.%1)").arg(c);
    // Groups without children are left out, as they would otherwise add rows of zeros.
    const Condition where = allOf({{QStringLiteral("p.Dzieci > 0"), {}}, who});
    db_.forEachRow(
        QStringLiteral("SELECT %1, %2 FROM %3 p%4 GROUP BY %1")
            .arg(groupList_, sums.join(QStringLiteral(", ")), QLatin1String(groupcounts::kTable), whereClause(where)),
        where.values, [this](const QVariantList& row) { addCounts(row); });
  }

  // The children of a choice that binds few enough values, from their rows.
  void countChosen(const Choice& part) {
    const Condition who = personCondition(part, QStringLiteral("p"));
    if (!part.byDate()) {
      // Every result counts: the person rows hold each child's counts and
      // latest finding, so one pass over the chosen persons answers it all.
      QStringList sums;
      for (const QString& c : groupcounts::counts(QStringLiteral("p"))) sums << QStringLiteral("SUM(%1)").arg(c);
      db_.forEachRow(QStringLiteral("SELECT %1, %2 FROM person p%3 GROUP BY %1")
                         .arg(groupList_, sums.join(QStringLiteral(", ")), whereClause(who)),
                     who.values, [this](const QVariantList& row) { addCounts(row); });
      return;
    }
    // Children are counted without the date condition, so a child with no result in the chosen
    // days still counts in its group, though not as examined.
    db_.forEachRow(QStringLiteral("SELECT %1, COUNT(*) FROM person p%2 GROUP BY %1").arg(groupList_, whereClause(who)),
                   who.values,
                   [this](const QVariantList& row) { rows_[groupOf(row)].children += row.value(at_).toInt(); });
    for (const System s : kSystems) countResultsByDate(part, who, s);
  }

  Statistics statistics() {
    Statistics stats;
    stats.by = by_;
    stats.total.label = QStringLiteral("Razem");
    // The map is ordered by label, so the rows come out sorted by it. The total adds up the
    // finished rows, which is why it agrees with them without another query.
    for (auto& [label, row] : rows_) {
      row.label = label;
      stats.total.children += row.children;
      for (std::size_t i = 0; i < std::size(kSystems); ++i) {
        stats.total.systems[i].examined += row.systems[i].examined;
        stats.total.systems[i].results += row.systems[i].results;
        stats.total.systems[i].found += row.systems[i].found;
        stats.total.systems[i].unreadable += row.systems[i].unreadable;
      }
      stats.rows << row;
    }
    return stats;
  }

 private:
  QString groupOf(const QVariantList& row) const {
    // The values pass through setStoredValue() into an otherwise empty examination, so a group's
    // fields are interpreted as they are when a result is read. Only the group's own fields are
    // filled, and groupLabel() needs no others.
    Examination e;
    for (qsizetype i = 0; i < group_.size(); ++i) setStoredValue(e, true, group_[i], row.value(i));
    return groupLabel(e.person, by_);
  }

  // A row of the group columns followed by the children and, per system,
  // examined, results, found and unreadable.
  void addCounts(const QVariantList& row) {
    // Counts are added, never assigned: one label can come from several SQL groups, and from
    // several parts of a large selection.
    StatsRow& r = rows_[groupOf(row)];
    r.children += row.value(at_).toInt();
    for (std::size_t i = 0; i < std::size(kSystems); ++i) {
      // Four counts per system follow the number of children. For schools the children are in
      // column 3, the first system in columns 4 to 7 and the second in 8 to 11. The SELECT lists
      // must keep this order.
      const qsizetype base = at_ + 1 + 4 * static_cast<qsizetype>(i);
      r.systems[i].examined += row.value(base).toInt();
      r.systems[i].results += row.value(base + 1).toInt();
      r.systems[i].found += row.value(base + 2).toInt();
      r.systems[i].unreadable += row.value(base + 3).toInt();
    }
  }

  // One system's results of the chosen children within the chosen days.
  void countResultsByDate(const Choice& part, const Condition& who, System s) {
    // The system's value serves as an index, so it has to match the system's position in kSystems,
    // which the other loops count by.
    const auto i = static_cast<std::size_t>(s);
    const QString table = tableName(s);
    const Condition when = dateCondition(part, QStringLiteral("r"));
    // The same dates under the alias of the inner query. Without them the inner maximum could lie
    // outside the chosen days: with result 1 in March, result 2 in May and dates up to April, it
    // would be 2, which the outer dates exclude, and the child's finding would be lost. With them
    // it is 1.
    const Condition whenLatest = dateCondition(part, QStringLiteral("x"));
    const Condition within = allOf({who, when});
    // DISTINCT separates children from results: a child with three results in the chosen days adds
    // 1 to examined and 3 to results.
    db_.forEachRow(QStringLiteral("SELECT %1, COUNT(DISTINCT p.Id), COUNT(*) FROM person p JOIN %2 r ON r.Id = p.Id%3 "
                                  "GROUP BY %1")
                       .arg(groupList_, table, whereClause(within)),
                   within.values, [&](const QVariantList& row) {
                     SystemCounts& c = rows_[groupOf(row)].systems[i];
                     c.examined += row.value(at_).toInt();
                     c.results += row.value(at_ + 1).toInt();
                   });

    // Each child's latest result within the days: the highest number.
    const Condition latest = allOf(
        {within,
         {QStringLiteral("r.Nr = (SELECT MAX(x.Nr) FROM %1 x WHERE x.Id = r.Id AND %2)").arg(table, whenLatest.sql),
          whenLatest.values}});
    // Only one result per child remains here, so these counts are children, not results. Grouping
    // by the stored finding as well puts it right after the group columns, with the count behind
    // it.
    db_.forEachRow(QStringLiteral("SELECT %1, r.Wniosek, COUNT(*) FROM person p JOIN %2 r ON r.Id = p.Id%3 "
                                  "GROUP BY %1, r.Wniosek")
                       .arg(groupList_, table, whereClause(latest)),
                   latest.values, [&](const QVariantList& row) {
                     SystemCounts& c = rows_[groupOf(row)].systems[i];
                     const int count = row.value(at_ + 1).toInt();
                     const int finding = row.value(at_).toInt();
                     // Other stored findings add to neither count; those children appear only
                     // among the examined.
                     if (finding == findings::kFound) c.found += count;
                     if (finding == findings::kUnreadable) c.unreadable += count;
                   });
  }

  DbConnection& db_;
  GroupBy by_;
  QStringList group_;
  QString groupList_;
  qsizetype at_ = 0;
  std::map<QString, StatsRow> rows_;
};

}  // namespace

Statistics computeStatistics(DbConnection& db, const Choice& choice, GroupBy by) {
  // The database counts and groups, reading each result's stored finding.
  GroupedCounter counter(db, by);
  // The parts and systems see one state of the tables.
  DbConnection::ReadTogether together(db);
  // The per-group counters can answer only a choice that takes whole groups. A choice that cuts
  // through a group needs the persons themselves.
  if (choosesByGroupOnly(choice)) {
    counter.countWholeGroups(choice);
  } else {
    // A large selection in parts: each counts other children, so the parts' counts add up.
    for (const Choice& part : inParts(choice)) counter.countChosen(part);
  }
  return counter.statistics();
}

// One decimal with a decimal comma: 12.34 becomes "12,3". QString::number() always writes a point,
// whatever the system's locale, so the replacement always finds it.
QString percentText(double percent) {
  return QString::number(percent, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','));
}

QStringList statisticsHeader(GroupBy by) {
  // A group is titled by its first field's caption.
  QStringList h{schema::person().titleOf(groupColumns(by).first())};
  h << QStringLiteral("Dzieci");
  for (const System s : kSystems) {
    const QString w = systemWord(s);
    h << w + QStringLiteral(": zbadane") << w + QStringLiteral(": wyniki") << w + QStringLiteral(": z problemem")
      << w + QStringLiteral(": % z problemem") << w + QStringLiteral(": nieczytelne");
  }
  return h;
}

// The cells must stay in the order of statisticsHeader(): label, children, then for each system
// examined, results, found, percentage and unreadable.
QStringList statisticsCells(const StatsRow& row) {
  QStringList cells{row.label, QString::number(row.children)};
  for (const SystemCounts& c : row.systems)
    cells << QString::number(c.examined) << QString::number(c.results) << QString::number(c.found)
          << percentText(c.percentFound()) << QString::number(c.unreadable);
  return cells;
}

bool writeStatisticsCsv(const Statistics& stats, QIODevice& out) {
  bool ok = out.write("\xEF\xBB\xBF") == 3;
  const auto line = [&](const QStringList& cells) {
    QStringList fields;
    for (const QString& c : cells) fields << csvField(c);
    ok = ok && out.write((fields.join(QLatin1Char(',')) + QStringLiteral("\r\n")).toUtf8()) >= 0;
  };
  line(statisticsHeader(stats.by));
  for (const StatsRow& r : stats.rows) line(statisticsCells(r));
  // The total goes last and has the same cells as a group's row, with its percentages worked out
  // from the summed counts rather than averaged over the groups.
  line(statisticsCells(stats.total));
  return ok;
}

}  // namespace school
