/*
 * Checks the letter to parents without a database: school::wrapText must break a text at a given
 * width, and school::letterPage must keep its texts on the paper. The page test passes in a
 * Referral from referral() and overlong settings, then reads the texts back from the page. As a
 * text's position gives its left edge, widthMm() measures how far it reaches to the right.
 */
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>

#include "school/Letters.h"

namespace {

school::Referral referral(int words, const QString& word) {
  school::Referral r;
  r.person.Id = QStringLiteral("AA01");
  r.person.Imie = QStringLiteral("Łucja");
  r.person.Nazwisko = QStringLiteral("Żółtowska");
  r.person.Szkola = QStringLiteral("P");
  r.person.SzkolaNr = 12;
  r.system = school::System::Vision;
  r.nr = 1;
  r.dataBad = QStringLiteral("2005-03-02");
  for (int i = 0; i < words; ++i) r.words << word;
  return r;
}

// How wide a text is set on paper, in millimetres, measured in the report's font.
qreal widthMm(const reports::ReportText& t) {
  QFont font;
  font.setFamilies(reports::reportFontFamilies());
  font.setPointSizeF(t.pointSize);
  font.setBold(t.style.testFlag(reports::TextStyle::Bold));
  font.setItalic(t.style.testFlag(reports::TextStyle::Italic));
  QImage device(1, 1, QImage::Format_RGB32);
  device.setDotsPerMeterX(11811);  // 300 dpi
  device.setDotsPerMeterY(11811);
  // The advance is in dots of the 300 dpi device, so dividing by 300 gives inches and 25.4 makes
  // them millimetres: 600 dots are 50.8 mm.
  return QFontMetricsF(font, &device).horizontalAdvance(t.text) / 300.0 * 25.4;
}

}  // namespace

// With 12 letters to a line, "ala ma kota" takes 11 and the next word would make 15, so the break
// falls at that space, which is dropped. An empty text still gives one empty line. A word of 25
// letters starts on a new line and is cut into 12, 12 and 1.
TEST(LetterText, LinesBreakBetweenWordsWithinTheWidth) {
  const struct {
    QString text;
    QStringList lines;
  } cases[] = {
      {QStringLiteral("krótki tekst"), {QStringLiteral("krótki tekst")}},
      {QString(), {QString()}},
      {QStringLiteral("ala ma kota ala ma kota"), {QStringLiteral("ala ma kota"), QStringLiteral("ala ma kota")}},
      {QStringLiteral("x ") + QStringLiteral("a").repeated(25),
       {QStringLiteral("x"), QStringLiteral("a").repeated(12), QStringLiteral("a").repeated(12), QStringLiteral("a")}},
  };
  // 12 letters a line at 10 pt.
  const qreal width = 12 * 10 * 25.4 / 72.0 * 0.47 + 0.1;
  for (const auto& c : cases) EXPECT_EQ(school::wrapText(c.text, 10, width), c.lines) << c.text.toStdString();
}

// However long the settings and the findings, the letter and its slip stay
// on the page, the slip below the letter.
TEST(LetterPage, TheSlipStaysOnThePageBelowTheLetter) {
  settings::LetterSettings l;
  const QString longText = QStringLiteral("bardzo długi tekst ustawienia ").repeated(20);
  for (QString* s : {&l.schoolName, &l.schoolAddress, &l.nurseName, &l.nursePhone, &l.nurseHours, &l.visionPlace})
    *s = longText;
  for (const school::Referral& r : {referral(1, QStringLiteral("test widzenia barwnego: źle")),
                                    referral(6, QStringLiteral("test różnicowania kontrastu: oko prawe "
                                                               "nieprawidłowy, oko lewe nieprawidłowy"))}) {
    const reports::ReportPage page = school::letterPage(r, l);
    // The slip starts at -1, so a page without the slip's heading fails the comparison with the
    // letter below. Texts met before that heading count as the letter, which relies on texts()
    // giving the letter first; the cutting line belongs to neither.
    qreal slip = -1, lastOfLetter = 0, lowest = 0;
    for (const reports::ReportText& t : page.texts()) {
      if (t.text == QStringLiteral("Potwierdzenie wizyty u specjalisty")) slip = t.topLeft.y();
      if (slip < 0 && !t.text.contains(QStringLiteral("tu odciąć"))) lastOfLetter = t.topLeft.y();
      lowest = std::max(lowest, t.topLeft.y());
      EXPECT_LE(t.topLeft.x() + widthMm(t), reports::ReportPage::paperSize().width() - 8.0) << t.text.toStdString();
    }
    EXPECT_GT(slip, lastOfLetter);
    EXPECT_LT(lowest, reports::ReportPage::paperSize().height() - reports::ReportPage::margins().bottom());
  }
}
