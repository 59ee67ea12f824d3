#pragma once

#include <QImage>
#include <QRectF>

#include "school/Examinations.h"
#include "school/Statistics.h"

class QPainter;

// Draws the statistics: a bar chart of the share of children with a finding
// per group and system, and the printed page with the table and the chart.
namespace school {

// The systems' colours, those of the database window's groups.
QColor systemColour(System system);

// The chart in `area` (device units): per group three bars, hearing, vision
// and speech, from 0 to 100 %, with the group's name under them and a legend.
void paintChart(const Statistics& stats, QPainter& painter, const QRectF& area);

// One A4 page: a heading, the table (as many rows as fit) and the chart.
// The device's origin must be the paper's corner, as for the report pages.
void paintStatisticsPage(const Statistics& stats, const QString& heading, QPainter& painter);

// The page as an A4 image of the given resolution, on white.
QImage renderStatisticsPage(const Statistics& stats, const QString& heading, int dotsPerInch);

}  // namespace school
