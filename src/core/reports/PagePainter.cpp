/*
 * Draws report pages, laid out in millimetres, onto any painter, into an image or into a PDF, and
 * writes finished documents to disk. paintPage() scales by the resolution its device reports, so
 * the renderPage() functions must set that on their image before calling it. renderPdf() builds
 * the document in memory, and writeDocumentFile() checks the target before it copies the bytes.
 * The flattened pictures are kept between calls, behind a mutex.
 */
#include "reports/PagePainter.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QHash>
#include <QMutex>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgRenderer>
#include <QtMath>
#include <algorithm>

#include "reports/Emblems.h"
#include "results/SystemErrorText.h"

namespace reports {

namespace {

constexpr qreal kMmPerInch = 25.4;

QFont fontFor(const ReportText& t, QPaintDevice* device) {
  QFont f;
  f.setFamilies(reportFontFamilies());
  f.setPointSizeF(t.pointSize);
  f.setBold(t.style.testFlag(TextStyle::Bold));
  f.setItalic(t.style.testFlag(TextStyle::Italic));
  f.setUnderline(t.style.testFlag(TextStyle::Underline));
  // Unhinted outlines keep the widths the same on screen, paper and PDF.
  f.setHintingPreference(QFont::PreferNoHinting);
  // Bound to the device, so that points are turned into its dots: 12 points are 50 dots at 300
  // dpi.
  return QFont(f, device);
}

void drawSource(const QString& source, QPainter& painter, const QRectF& target) {
  if (source.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
    QSvgRenderer svg(source);
    if (svg.isValid()) {
      // The picture fills the target rectangle whatever its own proportions, as drawImage() does
      // for other formats below.
      svg.setAspectRatioMode(Qt::IgnoreAspectRatio);
      svg.render(&painter, target);
    }
    return;
  }
  const QImage image(source);
  if (!image.isNull()) painter.drawImage(target, image);
}

// Finer than this adds nothing a printer shows, only bytes.
constexpr int kMaxPictureDpi = 600;

// The picture drawn onto opaque white at `pixels`. Kept, so that every page
// of a document draws the same image and the PDF holds it once.
QImage flattenedPicture(const QString& source, const QSize& pixels) {
  static QMutex mutex;
  static QHash<QString, QImage> kept;
  // The size is part of the key, so the same source at another resolution is drawn anew, not
  // stretched.
  const QString key = QStringLiteral("%1@%2x%3").arg(source).arg(pixels.width()).arg(pixels.height());
  // Held while drawing too, so two threads asking for the same picture do not both draw it.
  const QMutexLocker lock(&mutex);
  if (const auto it = kept.constFind(key); it != kept.cend()) return *it;
  QImage image(pixels, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    drawSource(source, painter, QRectF(image.rect()));
  }
  // Bounds the memory kept. Images already handed out stay valid, as QImage shares its pixels by
  // reference count.
  if (kept.size() >= 16) kept.clear();
  kept.insert(key, image);
  return image;
}

void paintPicture(const ReportPicture& picture, QPainter& painter, const QRectF& target) {
  if (picture.source.isEmpty()) return;
  initEmblems();
  // On pixels the picture is drawn as it is. A printer or a PDF gets it
  // flattened onto white: a semi-transparent stroke would make a print
  // system's PostScript step turn the whole page, texts too, into one image.
  if (painter.paintEngine() != nullptr && painter.paintEngine()->type() == QPaintEngine::Raster) {
    drawSource(picture.source, painter, target);
    return;
  }
  const QPaintDevice* device = painter.device();
  // At 1200 dpi the scale is 0.5, so a target 1000 dots wide gets 500 pixels; at 600 dpi or less
  // it is 1. The inner max keeps a device that reports 0 from dividing by zero.
  const qreal scale = std::min(1.0, kMaxPictureDpi / static_cast<qreal>(std::max(1, device->logicalDpiX())));
  const QSize pixels(std::max(1, qCeil(target.width() * scale)), std::max(1, qCeil(target.height() * scale)));
  painter.drawImage(target, flattenedPicture(picture.source, pixels));
}

}  // namespace

void paintPage(const ReportPage& page, QPainter& painter) {
  QPaintDevice* device = painter.device();
  // Each axis has its own factor, as a device may differ in the two. At 300 dpi a millimetre is
  // about 11.8 dots.
  const qreal sx = device->logicalDpiX() / kMmPerInch;
  const qreal sy = device->logicalDpiY() / kMmPerInch;
  const auto toDevice = [&](QPointF mm) { return QPointF(mm.x() * sx, mm.y() * sy); };

  painter.save();
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);

  const QRectF& box = page.picture().rect;
  paintPicture(page.picture(), painter, QRectF(toDevice(box.topLeft()), toDevice(box.bottomRight())));

  for (const ReportText& t : page.texts()) {
    if (t.text.isEmpty()) continue;
    const QFont font = fontFor(t, device);
    painter.setFont(font);
    painter.setPen(t.color);
    const QPointF top = toDevice(t.topLeft);
    // drawText() places the baseline, while topLeft is the upper edge of the text, so the font's
    // ascent on this device is added.
    painter.drawText(QPointF(top.x(), top.y() + QFontMetricsF(font, device).ascent()), t.text);
  }
  painter.restore();
}

QImage renderPage(const ReportPage& page, int dotsPerInch) {
  const QSizeF paper = ReportPage::paperSize();
  QImage image(qRound(paper.width() * dotsPerInch / kMmPerInch), qRound(paper.height() * dotsPerInch / kMmPerInch),
               QImage::Format_RGB32);
  // An image keeps dots per metre: 300 dpi becomes 11811. Left out, paintPage() would scale by the
  // image's default resolution and the page would not fit the pixels.
  const int dotsPerMeter = qRound(dotsPerInch / 0.0254);
  image.setDotsPerMeterX(dotsPerMeter);
  image.setDotsPerMeterY(dotsPerMeter);
  image.fill(Qt::white);
  QPainter painter(&image);
  paintPage(page, painter);
  return image;
}

QImage renderPage(const ReportPage& page, const QSize& pagePixels, const QRect& part) {
  const QSizeF paper = ReportPage::paperSize();
  // At least one pixel each way, so the resolutions computed below are never zero.
  const QSize whole = pagePixels.expandedTo(QSize(1, 1));
  const QRect piece = part.isEmpty() ? QRect(QPoint(0, 0), whole) : part;
  QImage image(piece.size(), QImage::Format_RGB32);
  // A device tells its resolution in whole dots per inch; the painter scales
  // the rest, so the paper fills the page exactly at any zoom.
  const qreal dpiX = whole.width() * kMmPerInch / paper.width();
  const qreal dpiY = whole.height() * kMmPerInch / paper.height();
  // With paper 210 mm wide and a page of 1000 pixels, dpiX is about 120.95; the image is told 120
  // and the painter scales by about 1.008.
  image.setDotsPerMeterX(qRound(std::max(1, qFloor(dpiX)) / 0.0254));
  image.setDotsPerMeterY(qRound(std::max(1, qFloor(dpiY)) / 0.0254));
  image.fill(Qt::white);
  QPainter painter(&image);
  // Moved before scaling, so the offset counts in the page's pixels; the other way round it would
  // be scaled as well.
  painter.translate(-piece.topLeft());
  painter.scale(dpiX / image.logicalDpiX(), dpiY / image.logicalDpiY());
  paintPage(page, painter);
  return image;
}

QByteArray renderPdf(const ReportPage& page, const QString& title) { return renderPdf(QList<ReportPage>{page}, title); }

QByteArray renderPdf(const QList<ReportPage>& pages, const QString& title, const std::function<void(int)>& painted) {
  return renderPdf(static_cast<int>(pages.size()), title, [&](int i, QPainter& painter) {
    paintPage(pages[i], painter);
    // Receives how many pages are done, so 1 after the first.
    if (painted) painted(i + 1);
  });
}

QByteArray renderPdf(int pageCount, const QString& title, const std::function<void(int, QPainter&)>& paint) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  {
    // The inner block ends the painter, then the writer, before the bytes are returned: the PDF is
    // complete only then.
    QPdfWriter writer(&buffer);
    writer.setCreator(QStringLiteral("Orbanta"));
    writer.setTitle(title);
    writer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    QPainter painter(&writer);
    for (int i = 0; i < pageCount; ++i) {
      // The first page is there once the painter begins, so a new one is asked for only from the
      // second on.
      if (i > 0) writer.newPage();
      paint(i, painter);
    }
  }
  return bytes;
}

bool writePdfFile(const ReportPage& page, const QString& title, const QString& path, const QString& databasePath,
                  QString* error) {
  return writeDocumentFile(renderPdf(page, title), {path, DocumentKind::Pdf, databasePath}, error);
}

bool writeDocumentFile(const QByteArray& document, const OutputTarget& target, QString* error) {
  QBuffer buffer;
  buffer.setData(document);
  buffer.open(QIODevice::ReadOnly);
  return writeDocumentFile(buffer, target, error);
}

bool writeDocumentFile(QIODevice& document, const OutputTarget& target, QString* error) {
  if (const QString refusal = outputRefusal(target); !refusal.isEmpty()) {
    *error = refusal;
    return false;
  }
  const auto failed = [&](const QString& reason) {
    *error = QStringLiteral("Nie można zapisać pliku „%1”: %2").arg(target.path, systemerror::polish(reason));
    return false;
  };
  // Writes to a temporary file, so a file already at the path stays whole until commit() replaces
  // it.
  QSaveFile file(target.path);
  if (!file.open(QIODevice::WriteOnly)) return failed(file.errorString());
  // Starts from the beginning wherever the caller left the device, for instance just after writing
  // it.
  if (!document.seek(0)) return failed(document.errorString());
  constexpr qint64 kPiece = 1 << 20;
  while (!document.atEnd()) {
    const QByteArray piece = document.read(kPiece);
    // Nothing read before the end means a read error; without this test the loop would not end.
    if (piece.isEmpty() && !document.atEnd()) {
      file.cancelWriting();
      return failed(document.errorString());
    }
    if (file.write(piece) != piece.size()) {
      // The reason is taken before cancelWriting(), so that it is still the failed write's own.
      failed(file.errorString());
      file.cancelWriting();
      return false;
    }
  }
  if (!file.commit()) return failed(file.errorString());
  return true;
}

}  // namespace reports
