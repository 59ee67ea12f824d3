#include "school/Statistics.h"

#include <QHash>
#include <map>

#include "db/CsvExport.h"
#include "db/DbConnection.h"
#include "reports/Findings.h"
#include "reports/Vocabulary.h"
#include "school/Examinations.h"
#include "school/Referrals.h"

namespace school {

namespace {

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

std::optional<GroupBy> groupOfKey(const QString& key) {
  for (const GroupBy by : {GroupBy::Province, GroupBy::School, GroupBy::Sex})
    if (groupKey(by) == key) return by;
  return std::nullopt;
}

Statistics computeStatistics(DbConnection& db, const Choice& choice, GroupBy by) {
  std::map<QString, StatsRow> rows;
  const Condition who = personCondition(choice, QStringLiteral("p"));
  db.forEachRow(QStringLiteral("SELECT p.Wojewodztwo, p.Plec, p.Szkola, p.SzkolaNr, p.Kod FROM person p%1")
                    .arg(who.sql.isEmpty() ? QString() : QStringLiteral(" WHERE ") + who.sql),
                who.values, [&](const QVariantList& row) {
                  TPerson p;
                  p.Wojewodztwo = row.value(0).toString();
                  p.Plec = row.value(1).toString();
                  p.Szkola = row.value(2).toString();
                  p.SzkolaNr = row.value(3).toInt();
                  p.Kod = row.value(4).toString();
                  ++rows[groupLabel(p, by)].children;
                });

  reports::FindingReader reader;
  for (const System s : kSystems) {
    const int i = static_cast<int>(s);
    QString lastId;
    forEachResult(db, choice, s, false, [&](const Examination& e) {
      SystemCounts& c = rows[groupLabel(e.person, by)].systems[static_cast<std::size_t>(i)];
      ++c.results;
      if (e.person.Id != lastId) ++c.examined;
      lastId = e.person.Id;
    });
    forEachResult(db, choice, s, true, [&](const Examination& e) {
      SystemCounts& c = rows[groupLabel(e.person, by)].systems[static_cast<std::size_t>(i)];
      reports::Finding f;
      switch (s) {
        case System::Hearing:
          f = reader.hearing(e.person, e.hearing);
          break;
        case System::Vision:
          f = reader.vision(e.person, e.vision);
          break;
        case System::Speech:
          f = reader.speech(e.person, e.speech);
          break;
      }
      if (f.found()) ++c.found;
      if (f.unreadable()) ++c.unreadable;
    });
  }

  Statistics stats;
  stats.by = by;
  stats.total.label = QStringLiteral("Razem");
  for (auto& [label, row] : rows) {
    row.label = label;
    stats.total.children += row.children;
    for (std::size_t i = 0; i < 3; ++i) {
      stats.total.systems[i].examined += row.systems[i].examined;
      stats.total.systems[i].results += row.systems[i].results;
      stats.total.systems[i].found += row.systems[i].found;
      stats.total.systems[i].unreadable += row.systems[i].unreadable;
    }
    stats.rows << row;
  }
  return stats;
}

QString percentText(double percent) {
  return QString::number(percent, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','));
}

QStringList statisticsHeader(GroupBy by) {
  QStringList h;
  switch (by) {
    case GroupBy::Province:
      h << QStringLiteral("Województwo");
      break;
    case GroupBy::School:
      h << QStringLiteral("Szkoła");
      break;
    case GroupBy::Sex:
      h << QStringLiteral("Płeć");
      break;
  }
  h << QStringLiteral("Dzieci");
  for (const System s : kSystems) {
    const QString w = systemWord(s);
    h << w + QStringLiteral(": zbadane") << w + QStringLiteral(": wyniki") << w + QStringLiteral(": z problemem")
      << w + QStringLiteral(": % z problemem") << w + QStringLiteral(": nieczytelne");
  }
  return h;
}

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
    for (const QString& c : cells) fields << csvCell(c);
    ok = ok && out.write((fields.join(QLatin1Char(',')) + QStringLiteral("\r\n")).toUtf8()) >= 0;
  };
  line(statisticsHeader(stats.by));
  for (const StatsRow& r : stats.rows) line(statisticsCells(r));
  line(statisticsCells(stats.total));
  return ok;
}

}  // namespace school
