/*
 * Draws the statistics as a page with a table above a bar chart, on any paint device or into an
 * image. renderStatisticsPage sets up the image and its resolution, and paintStatisticsPage lays
 * out the table in millimetres and then gives paintChart the space left below. All sizes follow
 * from the device's logical resolution, so it must be right before painting starts. Both painting
 * functions restore the painter's state.
 */
#include "school/StatisticsPainter.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>

#include "reports/ReportPage.h"

namespace school {

namespace {

constexpr qreal kMmPerInch = 25.4;

// At 96 dots per inch 8 points become 10.67, so 11 pixels. At least 1 is kept because Qt takes no
// pixel size of zero.
QFont reportFont(qreal pointSize, bool bold, const QPaintDevice* device) {
  QFont f;
  f.setFamilies(reports::reportFontFamilies());
  // Point sizes resolved for the device, as on the report pages.
  f.setPixelSize(std::max(1, qRound(pointSize * device->logicalDpiY() / 72.0)));
  f.setBold(bold);
  return f;
}

}  // namespace

QColor systemColour(System system) { return QColor::fromRgb(screening::describe(system).colour); }

// Works in the device's own units within `area`; spacing is measured in text lines, so the chart
// keeps its proportions at any resolution.
void paintChart(const Statistics& stats, QPainter& painter, const QRectF& area) {
  painter.save();
  const QPaintDevice* device = painter.device();
  const QFont text = reportFont(8, false, device);
  painter.setFont(text);
  // Measured for this device, so the widths match what the painter draws. The cast is there
  // because the constructor takes a non-const pointer, though it only reads from it.
  const QFontMetricsF fm(text, const_cast<QPaintDevice*>(device));
  const qreal line = fm.height();

  // Legend on top, the axis on the left, the group names below.
  qreal x = area.left() + 4 * fm.averageCharWidth();
  for (const System s : kSystems) {
    const QRectF swatch(x, area.top(), line * 0.8, line * 0.8);
    painter.fillRect(swatch, systemColour(s));
    painter.setPen(Qt::black);
    const QString label = systemWord(s) + QStringLiteral(": % dzieci z problemem");
    painter.drawText(QPointF(swatch.right() + line * 0.3, swatch.bottom()), label);
    // The next entry starts one line height after this label, however long the system's word is.
    x = swatch.right() + line * 0.3 + fm.horizontalAdvance(label) + line;
  }
  // The widest axis label sets the margin, so no label runs into the plot.
  const qreal axisWidth = fm.horizontalAdvance(QStringLiteral("100 %")) + line * 0.4;
  // 1.6 lines stay free above for the legend and 2.4 below for the group names, which may take two
  // lines.
  const QRectF plot(area.left() + axisWidth, area.top() + line * 1.6, area.width() - axisWidth,
                    area.height() - line * 1.6 - line * 2.4);
  // Width 0 is Qt's cosmetic pen, one pixel wide at any scale.
  painter.setPen(QPen(Qt::gray, 0));
  for (int p = 0; p <= 100; p += 25) {
    // y grows downwards, so shares are taken off the bottom: in a plot 200 high, 25 % lies 50
    // above it.
    const qreal y = plot.bottom() - plot.height() * p / 100.0;
    painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    painter.drawText(QRectF(area.left(), y - line / 2, axisWidth - line * 0.3, line), Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("%1 %").arg(p));
  }

  const qsizetype groups = stats.rows.size();
  // Without groups the axes are still drawn, and the slot width is not divided by zero.
  if (groups > 0) {
    const qreal slot = plot.width() / static_cast<qreal>(groups);
    // Three bars fill at most four fifths of a slot, leaving a gap between groups. The cap of 2.5
    // lines keeps one or two groups from getting huge bars.
    const qreal bar = std::min(slot * 0.8 / 3.0, line * 2.5);
    for (qsizetype g = 0; g < groups; ++g) {
      const StatsRow& row = stats.rows[g];
      const qreal centre = plot.left() + slot * (static_cast<qreal>(g) + 0.5);
      for (int i = 0; i < 3; ++i) {
        const SystemCounts& c = row.systems[static_cast<std::size_t>(i)];
        const qreal h = plot.height() * c.percentFound() / 100.0;
        // The three bars are centred on the slot: with a bar of 20 and the centre at 100 they
        // start at 70, 90 and 110, each 18 wide so that a gap remains.
        const QRectF r(centre - 1.5 * bar + i * bar, plot.bottom() - h, bar * 0.9, h);
        painter.fillRect(r, systemColour(kSystems[i]));
      }
      painter.setPen(Qt::black);
      const QRectF labelBox(centre - slot / 2, plot.bottom() + line * 0.2, slot, line * 2.2);
      // Cut at two slot widths because the box holds two wrapped lines.
      painter.drawText(labelBox, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                       fm.elidedText(row.label, Qt::ElideRight, slot * 2));
    }
  }
  // Drawn after the bars so that they do not cover the base line.
  painter.setPen(QPen(Qt::black, 0));
  painter.drawLine(plot.bottomLeft(), plot.bottomRight());
  painter.restore();
}

void paintStatisticsPage(const Statistics& stats, const QString& heading, QPainter& painter) {
  const QPaintDevice* device = painter.device();
  const qreal sx = device->logicalDpiX() / kMmPerInch;
  const qreal sy = device->logicalDpiY() / kMmPerInch;
  // The two directions are scaled separately, as a device's resolutions may differ.
  const auto mm = [&](qreal x, qreal y) { return QPointF(x * sx, y * sy); };
  painter.save();
  painter.setPen(Qt::black);
  painter.setFont(reportFont(16, true, device));
  painter.drawText(mm(12, 18), heading);

  // The table: the group, the children, then per system the examined, those
  // with a finding and their share, under the system's name. Numbers are set
  // flush right against their column's right edge.
  const QFont small = reportFont(8, false, device);
  const QFont smallBold = reportFont(8, true, device);
  constexpr qreal kLabelLeft = 12, kChildrenRight = 80, kColumnWidth = 13;
  // Column 0 ends at 80 mm and each further one 13 mm later, so hearing ends at 93, 106 and 119
  // and the last column at 197.
  const auto right = [&](int column) { return kChildrenRight + kColumnWidth * column; };  // 0: the children
  const auto number = [&](int column, qreal top, const QString& text) {
    painter.drawText(QRectF(mm(right(column) - kColumnWidth, top - 4), mm(right(column), top + 1)),
                     Qt::AlignRight | Qt::AlignBottom, text);
  };
  qreal top = 32;
  painter.setFont(smallBold);
  for (int i = 0; i < 3; ++i) {
    painter.setPen(systemColour(kSystems[i]));
    // Spans the system's three columns; starting 2 mm in keeps the lines under neighbouring names
    // apart.
    const QRectF span(mm(right(3 * i) + 2, top - 4), mm(right(3 * i + 3), top + 1));
    painter.drawText(span, Qt::AlignHCenter | Qt::AlignBottom, systemWord(kSystems[i]));
    painter.drawLine(QPointF(span.left(), span.bottom() + 0.5 * sy), QPointF(span.right(), span.bottom() + 0.5 * sy));
  }
  painter.setPen(Qt::black);
  top += 5;
  painter.drawText(mm(kLabelLeft, top), statisticsHeader(stats.by).front());
  number(0, top, QStringLiteral("dzieci"));
  for (int i = 0; i < 3; ++i) {
    number(3 * i + 1, top, QStringLiteral("zbad."));
    number(3 * i + 2, top, QStringLiteral("z probl."));
    number(3 * i + 3, top, QStringLiteral("%"));
  }
  top += 5;
  QList<StatsRow> rows = stats.rows;
  // The total goes through the same loop as the last row, and `stats` itself stays unchanged.
  rows << stats.total;
  constexpr qreal kRow = 4.6;
  constexpr qreal kTableBottom = 160;
  for (qsizetype r = 0; r < rows.size(); ++r) {
    const bool total = r == rows.size() - 1;
    // Rows start at 42 mm, so 25 groups fit; a 26th would start at 157 mm, past the limit of
    // 155.4. The total is exempt and is always drawn.
    if (!total && top > kTableBottom - kRow) {
      painter.setFont(small);
      painter.drawText(mm(kLabelLeft, top), QStringLiteral("... (pełna tabela w pliku CSV)"));
      top += kRow;
      // The loop's own increment then lands on the last row, so the total follows the note
      // directly.
      r = rows.size() - 2;
      continue;
    }
    const StatsRow& row = rows[r];
    painter.setFont(total ? smallBold : small);
    // Taken from the font just set, since the bold total is wider than the other rows.
    const QFontMetricsF fm(painter.font(), const_cast<QPaintDevice*>(device));
    painter.drawText(mm(kLabelLeft, top),
                     fm.elidedText(row.label, Qt::ElideRight, (kChildrenRight - kColumnWidth - kLabelLeft) * sx));
    number(0, top, QString::number(row.children));
    int column = 1;
    for (const SystemCounts& c : row.systems) {
      number(column++, top, QString::number(c.examined));
      number(column++, top, QString::number(c.found));
      number(column++, top, percentText(c.percentFound()));
    }
    top += kRow;
  }
  painter.restore();
  // The chart gets up to 120 mm but ends at 285 mm at the latest, so a long table makes it lower
  // instead of pushing it off the page.
  paintChart(stats, painter, QRectF(mm(12, top + 8), mm(198, std::min(top + 128, 285.0))));
}

QImage renderStatisticsPage(const Statistics& stats, const QString& heading, int dotsPerInch) {
  const QSizeF paper = reports::ReportPage::paperSize();
  QImage image(qRound(paper.width() / kMmPerInch * dotsPerInch), qRound(paper.height() / kMmPerInch * dotsPerInch),
               QImage::Format_RGB32);
  // QImage keeps its resolution per metre: 96 per inch becomes 3780. It must be set before
  // painting, because paintStatisticsPage works out millimetres and font sizes from it.
  const int dotsPerMeter = qRound(dotsPerInch / 0.0254);
  image.setDotsPerMeterX(dotsPerMeter);
  image.setDotsPerMeterY(dotsPerMeter);
  // A new QImage holds undefined pixels, and the painting leaves the background as it finds it.
  image.fill(Qt::white);
  QPainter painter(&image);
  paintStatisticsPage(stats, heading, painter);
  return image;
}

}  // namespace school
