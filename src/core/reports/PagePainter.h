#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <QList>
#include <QString>
#include <functional>

#include "reports/OutputTarget.h"
#include "reports/ReportPage.h"

class QPainter;

// One way of drawing a report page, shared by the preview, the printer, PDF
// files and images, so that each shows the same page.
namespace reports {

// Paints `page` on the painter's device. The device's origin must be the
// paper's top-left corner (a printer in full-page mode, a PDF writer without
// margins, an A4 image); millimetres become device pixels by the device's
// resolution, and point sizes are resolved for the device.
void paintPage(const ReportPage& page, QPainter& painter);

// The page as an A4 image of the given resolution on white.
QImage renderPage(const ReportPage& page, int dotsPerInch);
// The page drawn `pagePixels` large (a preview's page at its zoom) on white;
// of it, only `part` when given (the piece of a large page in view).
QImage renderPage(const ReportPage& page, const QSize& pagePixels, const QRect& part = {});

// The page as a one-page A4 PDF document.
QByteArray renderPdf(const ReportPage& page, const QString& title);

// The pages as one A4 PDF document, in order; `painted` is told the number
// of pages painted so far after each.
QByteArray renderPdf(const QList<ReportPage>& pages, const QString& title,
                     const std::function<void(int)>& painted = {});

// `pageCount` A4 portrait pages, each painted by `paint` (page index, painter),
// as one PDF document: for pages that are not report pages (statistics).
QByteArray renderPdf(int pageCount, const QString& title, const std::function<void(int, QPainter&)>& paint);

// Writes a finished document (a PDF, a CSV) at the target, unless
// outputRefusal refuses it. The file is replaced only once the whole
// document is written; on failure it is left as it was and *error says why.
bool writeDocumentFile(const QByteArray& document, const OutputTarget& target, QString* error);
// The same for a document made elsewhere (a spreadsheet written to a
// temporary file): `document` is read from its start to its end, a piece at
// a time, so a large one is never held whole.
bool writeDocumentFile(QIODevice& document, const OutputTarget& target, QString* error);

// Writes the page as a one-page A4 PDF file, as writeDocumentFile does.
bool writePdfFile(const ReportPage& page, const QString& title, const QString& path, const QString& databasePath,
                  QString* error);

}  // namespace reports
