/*
 * Turns referrals and statistics into workbook sheets, declaring a sheet's columns first and then
 * adding rows whose cells follow the same order. Statistics give two sheets: the full table with
 * its total, then the chart's figures without it. Cells are matched to columns by position alone,
 * so a column moved in one place must be moved in the other.
 */
#include "sheets/SchoolSheets.h"

#include "db/Schema.h"
#include "school/StatisticsPainter.h"
#include "sheets/FieldColumns.h"

namespace sheets {

QList<SheetColumn> referralColumns() {
  // The child's fields as the person sheet shows them (the identifier and
  // names tell a row in a message), the day as the result sheets do.
  const auto person = [](const char* field) { return fieldColumn(schema::person(), QLatin1String(field)); };
  return {person("Id"),
          person("Imie"),
          person("Nazwisko"),
          person("PESEL"),
          person("Szkola"),
          person("SzkolaNr"),
          person("Kod"),
          fieldColumn(schema::audimo(), QStringLiteral("DataBad")),
          {QStringLiteral("System"), CellKind::Text},
          {QStringLiteral("Nr"), CellKind::Integer},
          {QStringLiteral("Wynik"), CellKind::Text}};
}

bool addReferralsSheet(Workbook& book, const QList<school::Referral>& referrals) {
  Sheet* sheet = book.addSheet(QStringLiteral("Skierowania"), referralColumns());
  if (sheet == nullptr) return false;
  for (const school::Referral& r : referrals)
    sheet->addRow({r.person.Id, r.person.Imie, r.person.Nazwisko, r.person.PESEL, school::schoolKindText(r.person),
                   r.person.SzkolaNr, r.person.Kod, r.dataBad, school::systemWord(r.system), r.nr, r.findingText()});
  // The loop does not check its rows one by one; the book's error is looked at once after the
  // last.
  return book.error().isEmpty();
}

bool addStatisticsSheets(Workbook& book, const school::Statistics& stats) {
  const QStringList header = school::statisticsHeader(stats.by);
  QList<SheetColumn> columns{{header.value(0), CellKind::Text, true}, {header.value(1), CellKind::Integer}};
  // The header holds the label, the children, then five captions per system, so vision's share (s
  // = 1, i = 3) is at 2 + 5 + 3 = 10. That fourth place is the percentage and must stay in step
  // with addRow below.
  for (int s = 0; s < 3; ++s)
    for (int i = 0; i < 5; ++i)
      columns << SheetColumn{header.value(2 + s * 5 + i), i == 3 ? CellKind::Percent : CellKind::Integer};
  Sheet* table = book.addSheet(QStringLiteral("Statystyka"), columns);
  if (table == nullptr) return false;
  const auto addRow = [&](const school::StatsRow& row) {
    // percentFound() counts per hundred while a percentage cell takes a fraction: 1 found of 8
    // examined is 12.5, written as 0.125.
    QVariantList cells{row.label, row.children};
    for (const school::SystemCounts& c : row.systems)
      cells << c.examined << c.results << c.found << c.percentFound() / 100.0 << c.unreadable;
    table->addRow(cells);
  };
  for (const school::StatsRow& r : stats.rows) addRow(r);
  addRow(stats.total);

  // The chart's bars: per group one share per system.
  QList<SheetColumn> chartColumns{{header.value(0), CellKind::Text}};
  for (const school::System s : school::kSystems) {
    QString word = school::systemWord(s);
    word[0] = word[0].toUpper();
    chartColumns << SheetColumn{word + QStringLiteral(": % z problemem"), CellKind::Percent};
  }
  Sheet* chart = book.addSheet(QStringLiteral("Wykres"), chartColumns);
  if (chart == nullptr) return false;
  for (const school::StatsRow& r : stats.rows) {
    QVariantList cells{r.label};
    for (const school::SystemCounts& c : r.systems) cells << c.percentFound() / 100.0;
    chart->addRow(cells);
  }
  // The window's chart: the systems' bars in their colours.
  QList<quint32> colours;
  // rgb() carries the alpha in its top byte; the mask keeps 0xRRGGBB.
  for (const school::System s : school::kSystems) colours << (school::systemColour(s).rgb() & 0xFFFFFFu);
  chart->addColumnChart(QStringLiteral("Dzieci z problemem (%)"), colours);
  return book.error().isEmpty();
}

}  // namespace sheets
