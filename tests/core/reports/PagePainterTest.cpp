/*
 * Fills report forms from sample records, paints their pages to an image or a PDF, and judges the
 * result from outside. Image tests count pixels of a given colour inside boxes given in
 * millimetres, so they depend on layout and colour but not on exact glyph shapes. PDF tests search
 * the raw bytes or pass the file to command-line tools and match their printed text. In every test
 * that looks at a page's content, FillReport must succeed first, because the page is painted from
 * what it filled in.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "ReportFixtures.h"
#include "reports/PagePainter.h"
#include "reports/TAudimoRaport.h"
#include "reports/TFonimoRaport.h"
#include "reports/TVisimoRaport.h"
#include "support/PdfTools.h"
#include "support/Platform.h"

using namespace reports;

namespace {

// At 100 dots per inch, 25.4 mm is 100 pixels, so an A4 page of 210 by 297 mm comes to 826.8 by
// 1169.3, the 827 by 1169 expected below.
constexpr int kDpi = 100;

// The image rectangle of a box given in millimetres.
QRect pixels(const QRectF& mm) {
  const qreal s = kDpi / 25.4;
  // Rounds outwards, so a pixel the box only partly covers is included. For {25.4, 10.6, 30, 8}
  // the edges 100, 41.7, 218.1 and 73.2 become columns 100 to 218 and rows 41 to 73.
  return QRectF(mm.x() * s, mm.y() * s, mm.width() * s, mm.height() * s).toAlignedRect();
}

// Counts the pixels of `area` for which `test` holds.
template <typename Test>
int count(const QImage& image, const QRect& box, Test test) {
  // Clipping keeps pixel() within the image when outward rounding passes the edge. A box wholly
  // outside leaves an empty rectangle, whose bottom lies above its top, and the count is 0; an
  // expected 0 therefore means something only for a box that is on the page.
  const QRect area = box & image.rect();
  int n = 0;
  // QRect's bottom() and right() are the last row and column inside it, hence <= and not <.
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (test(QColor(image.pixel(x, y)))) ++n;
  return n;
}

// The thresholds leave gaps between the colours, so a blended pixel at a letter's edge may belong
// to none of them. That is why the tests ask for a minimum number of coloured pixels, and for
// exactly 0 where a colour must be absent.
bool isDark(const QColor& c) { return c.red() < 90 && c.green() < 90 && c.blue() < 90; }
bool isWhite(const QColor& c) { return c.red() > 250 && c.green() > 250 && c.blue() > 250; }
bool isRed(const QColor& c) { return c.red() > 200 && c.green() < 120 && c.blue() < 120; }
bool isGreen(const QColor& c) { return c.green() > 90 && c.red() < 100 && c.blue() < 100; }
// Takes reds from 151 to 239 with green and blue at most 7 away, so (192, 192, 192) passes, while
// white and anything dark fail.
bool isGrey(const QColor& c) {
  return c.red() > 150 && c.red() < 240 && qAbs(c.red() - c.green()) < 8 && qAbs(c.red() - c.blue()) < 8;
}

TEST(PagePainter, ArialOrItsMetricTwinIsThere) {
  QFont f;
  // QFont only holds the request; QFontInfo tells which family was really chosen. A substitute
  // from outside the list would have other letter widths, and the positions tested below could
  // shift.
  f.setFamilies(reportFontFamilies());
  const QString family = QFontInfo(f).family();
  EXPECT_TRUE(reportFontFamilies().contains(family)) << family.toStdString();
}

TEST(PagePainter, ImageIsA4WithTextsWhereThePageSays) {
  TVisimoRaport form;
  const TPerson person = samplePerson();
  const TVisimo result = sampleVisimo();
  ASSERT_TRUE(form.FillReport(&person, &result));
  const QImage image = renderPage(form.page(), kDpi);
  EXPECT_EQ(image.size(), QSize(827, 1169));

  // The title's first letters stand just right of and below its top-left corner, nothing left of it.
  EXPECT_GT(count(image, pixels({25.4, 10.6, 30, 8}), isDark), 100);
  // This box ends at 24 mm, 1.4 mm short of the one above, so the rounding of either cannot make
  // them overlap.
  EXPECT_EQ(count(image, pixels({11, 10.6, 13, 8}), isDark), 0);
  // The margins stay empty.
  EXPECT_EQ(count(image, pixels({0, 0, 210, 9.5}), [](const QColor& c) { return !isWhite(c); }), 0);
  EXPECT_EQ(count(image, pixels({0, 270, 210, 27}), [](const QColor& c) { return !isWhite(c); }), 0);
  // The emblem is drawn in its box, in colour.
  EXPECT_GT(count(image, pixels({171.4, 10.6, 27.8, 27.8}), [](const QColor& c) { return c.blue() > c.red() + 60; }),
            200);
  // The right eye's verdict in red, the left eye's in green.
  EXPECT_GT(count(image, pixels({96.3, 212.7, 30, 5}), isRed), 50);
  // Each verdict is also checked for the other's colour, so swapped colours or both texts in one
  // box would fail.
  EXPECT_EQ(count(image, pixels({96.3, 212.7, 30, 5}), isGreen), 0);
  EXPECT_GT(count(image, pixels({150.8, 212.7, 30, 5}), isGreen), 50);
  EXPECT_EQ(count(image, pixels({150.8, 212.7, 30, 5}), isRed), 0);
}

TEST(PagePainter, UnusedSpeechLinesAreGreyWithUnseenValues) {
  TFonimoRaport form;
  const TPerson person = samplePerson();
  TFonimo result = sampleFonimo();
  // Has to be set before FillReport, which reads the record. This value leaves the SF line in use
  // and the G1 line not, so one page shows both looks.
  result.Wyniki = QStringLiteral("01201");
  ASSERT_TRUE(form.FillReport(&person, &result));
  const QImage image = renderPage(form.page(), kDpi);
  // SF, in use: black caption and value.
  EXPECT_GT(count(image, pixels({13.8, 192.4, 60, 6}), isDark), 100);
  EXPECT_GT(count(image, pixels({111.1, 192.4, 20, 6}), isDark), 30);
  // G1, not in use: grey caption, nothing visible where its value stands.
  const QRect g1Caption = pixels({13.8, 232.0, 80, 6});
  EXPECT_GT(count(image, g1Caption, isGrey), 100);
  // Needed beside the grey count: smoothed edges of black letters can be grey too, so grey pixels
  // alone would not prove a grey caption.
  EXPECT_EQ(count(image, g1Caption, isDark), 0);
  // Counts anything not white, so even a very pale value would be noticed.
  EXPECT_EQ(count(image, pixels({111.1, 232.0, 40, 7}), [](const QColor& c) { return !isWhite(c); }), 0);
}

TEST(PagePainter, PdfIsOneA4PageWithThePolishWords) {
  SKIP_ON_WINDOWS("poppler's PDF tools are Linux programs");
  TAudimoRaport form;
  const TPerson person = samplePerson();
  const TAudimo result = sampleAudimo();
  ASSERT_TRUE(form.FillReport(&person, &result));

  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("page.pdf"));
  QString error;
  ASSERT_TRUE(writePdfFile(form.page(), form.title(), path, QString(), &error)) << error.toStdString();
  EXPECT_TRUE(renderPdf(form.page(), form.title()).startsWith("%PDF-"));

  const QString info = pdfToolText("pdfinfo", {path});
  // The line end after the 1 keeps counts such as 10 or 12 from matching.
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();
  EXPECT_TRUE(info.contains(QStringLiteral("(A4)"))) << info.toStdString();

  const QString text =
      pdfToolText("pdftotext", {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
  for (const char16_t* expected :
       {u"Wyniki badania w systemie \"Audimo 2005\"", u"DANE OSOBOWE", u"Żaneta", u"Łęcka-Ślązak", u"dolnośląskie",
        u"wieś", u"Liceum", u"ocena wyników w nauce", u"Sprawia mi to kłopoty", u"Nie pamiętam",
        u"na pewno ma problemy ze słuchem", u"WYNIKI TESTÓW", u"83%", u"2/3", u"test słowny ilustrowany:"})
    EXPECT_TRUE(text.contains(QString::fromUtf16(expected))) << QString::fromUtf16(expected).toStdString();
}

// A print system that meets a soft mask or a constant alpha below 1 turns the
// whole page into one image; the page must reach it with its texts as text.
TEST(PagePainter, PdfHoldsNoTransparencyAndItsTextsStayText) {
  SKIP_ON_WINDOWS("poppler's PDF tools are Linux programs");
  const TPerson person = samplePerson();
  TAudimoRaport audimo;
  TVisimoRaport visimo;
  TFonimoRaport fonimo;
  const TAudimo a = sampleAudimo();
  const TVisimo v = sampleVisimo();
  const TFonimo f = sampleFonimo();
  ASSERT_TRUE(audimo.FillReport(&person, &a));
  ASSERT_TRUE(visimo.FillReport(&person, &v));
  ASSERT_TRUE(fonimo.FillReport(&person, &f));

  // /CA is the alpha for strokes and /ca the one for fills; the number is captured so that an
  // explicit 1 can be accepted.
  const QRegularExpression alpha(QStringLiteral("/(CA|ca)\\s+([0-9.]+)"));
  const QRegularExpression softMask(QStringLiteral("/SMask(?!\\s*/None)"));  // "/SMask /None" is no mask
  QTemporaryDir dir;
  for (const ReportForm* form : std::initializer_list<const ReportForm*>{&audimo, &visimo, &fonimo}) {
    SCOPED_TRACE(form->title().toStdString());
    const QByteArray pdf = renderPdf(form->page(), form->title());
    // Latin-1 turns each byte into one character, so the binary parts of the PDF cannot upset the
    // search.
    const QString bytes = QString::fromLatin1(pdf);
    EXPECT_FALSE(bytes.contains(softMask));
    EXPECT_FALSE(bytes.contains(QStringLiteral("/Transparency")));
    for (auto it = alpha.globalMatch(bytes); it.hasNext();) {
      const QRegularExpressionMatch m = it.next();
      EXPECT_EQ(m.captured(2).toDouble(), 1.0) << m.captured(0).toStdString();
    }

    // The object name keeps the three forms' files apart in the shared folder.
    const QString path = dir.filePath(form->objectName() + QStringLiteral(".pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(pdf), pdf.size());
    // Closing flushes the buffered bytes before the tools open the file by its path.
    file.close();
    // The emblem is one opaque picture, no mask beside it.
    const QStringList images = pdfToolText("pdfimages", {QStringLiteral("-list"), path}).split(QLatin1Char('\n'));
    // The list starts with two heading lines, so the first picture is in the third; the assertion
    // also guards images[2] below.
    ASSERT_GE(images.size(), 3);
    // The filter drops the empty string that split leaves after the last line end.
    EXPECT_EQ(images.mid(2).filter(QRegularExpression(QStringLiteral("\\S"))).size(), 1)
        << images.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(images[2].contains(QRegularExpression(QStringLiteral("^\\s*1\\s+\\d+\\s+image\\s"))))
        << images[2].toStdString();
    EXPECT_FALSE(images.join(QLatin1Char('\n')).contains(QStringLiteral("smask")));
    // The texts are set in an embedded font, and read back as text.
    const QString fonts = pdfToolText("pdffonts", {path});
    // The \S* takes in a style suffix on the font's name. The dot does not match a line end, so
    // the "yes" has to stand in the same font's row.
    EXPECT_TRUE(fonts.contains(QRegularExpression(QStringLiteral("(Arial|LiberationSans|Arimo)\\S*\\s.*yes"))))
        << fonts.toStdString();
    const QString text =
        pdfToolText("pdftotext", {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(form->title())) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Żaneta")));
  }
}

TEST(PagePainter, PdfFileThatCannotBeWrittenFailsAndLeavesNothing) {
  // The form is left unfilled, since only the writing matters here.
  TAudimoRaport form;
  QTemporaryDir dir;
  QString error;
  const QString nowhere = dir.filePath(QStringLiteral("missing/page.pdf"));
  EXPECT_FALSE(writePdfFile(form.page(), form.title(), nowhere, QString(), &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(QFile::exists(nowhere));
  // Opening /dev/full succeeds but writing to it reports a full disk, so this reaches a failure
  // later than the missing folder does.
  if (QFile::exists(QStringLiteral("/dev/full"))) {
    // Cleared so that the message of the first failure cannot pass for one from this call.
    error.clear();
    EXPECT_FALSE(writePdfFile(form.page(), form.title(), QStringLiteral("/dev/full"), QString(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFileInfo(QStringLiteral("/dev/full")).isFile()) << "the device was replaced by a file";
  }
  // A folder in place of the file.
  EXPECT_FALSE(writePdfFile(form.page(), form.title(), dir.path(), QString(), &error));
}

}  // namespace
