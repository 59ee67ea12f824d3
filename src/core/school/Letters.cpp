/*
 * Lays out a one-page letter by writing texts from the top down, each line moving a shared cursor
 * by its own height. letterPage() composes heading and findings at a body size, starts again on a
 * fresh page with a smaller size if they reach into the slip's area, and then adds the slip. Line
 * breaks come from an estimate of characters per line, so the same text and size give the same
 * layout without asking for font metrics.
 */
#include "school/Letters.h"

namespace school {

namespace {

using reports::TextStyle;
using reports::TextStyles;

// The page's layout, in millimetres.
constexpr qreal kLeft = 18.0;
constexpr qreal kWidth = 174.0;
constexpr qreal kSlipTop = 200.0;
// The size of a text set as the letter's body: 10.5 pt, smaller where a
// long letter would not leave room for the slip.
constexpr qreal kBody = 0;
constexpr qreal kBodySizes[] = {10.5, 9.5, 8.5, 7.5};
constexpr qreal kSmall = 9.0;
constexpr qreal kMmPerPoint = 25.4 / 72.0;
constexpr qsizetype kMaxLines = 3;

// Adds texts line by line from the top down.
class LetterWriter {
 public:
  LetterWriter(reports::ReportPage& page, qreal body) : page_(page), body_(body) {}
  void setBody(qreal body) { body_ = body; }

  void line(const QString& text, qreal size = kBody, TextStyles style = TextStyle::Regular, qreal left = kLeft) {
    // kBody is 0, a marker rather than a real size, and is replaced here by the current body size.
    if (size == kBody) size = body_;
    page_.add(reports::ReportText{QStringLiteral("t%1").arg(n_++), {left, top_}, size, style, Qt::black, text});
    // A line advances by 1.45 times its size: 10.5 pt is about 3.70 mm, so the next line starts
    // about 5.37 mm lower.
    top_ += size * kMmPerPoint * 1.45;
  }
  // A paragraph broken into the lines of the page's width, at most
  // kMaxLines of them (the last ending in "…"), so that however long a
  // setting or a reason the slip stays on the page.
  void paragraph(const QString& text, qreal size = kBody, TextStyles style = TextStyle::Regular, qreal indent = 0.0) {
    // The marker must be replaced before wrapping, because wrapText() divides by the size.
    if (size == kBody) size = body_;
    QStringList lines = wrapText(text, size, kWidth - indent);
    if (lines.size() > kMaxLines) {
      lines.resize(kMaxLines);
      // The ellipsis takes the place of the third line's last character, so the shortened line is
      // no longer than the wrapped one.
      lines.last() = lines.last().left(lines.last().size() - 1) + QStringLiteral("…");
    }
    for (const QString& l : lines) line(l, size, style, kLeft + indent);
  }
  void skip(qreal mm) { top_ += mm; }
  void moveTo(qreal top) { top_ = top; }
  qreal top() const { return top_; }

 private:
  // Held by reference, so the page must outlive the writer.
  reports::ReportPage& page_;
  qreal body_;
  // Numbers the texts "t0", "t1" and so on, which keeps their names distinct within the page.
  int n_ = 0;
  qreal top_ = 16.0;
};

// "słuchu", "wzroku", "mowy": the screening the letter is about.
QString screeningOf(System system) {
  switch (system) {
    case System::Hearing:
      return QStringLiteral("słuchu");
    case System::Vision:
      return QStringLiteral("wzroku");
    case System::Speech:
      return QStringLiteral("mowy");
  }
  return {};
}

QString orDots(const QString& text) { return text.isEmpty() ? QStringLiteral("…………………………") : text; }

void writeHeading(LetterWriter& w, const Referral& r, const settings::LetterSettings& l) {
  // The configured name replaces the child's school in the heading only; the sentence below and
  // the slip still name the school from the child's record.
  const QString school = l.schoolName.isEmpty() ? schoolText(r.person) : l.schoolName;
  w.paragraph(school, kBody, TextStyle::Bold);
  if (!l.schoolAddress.isEmpty()) w.paragraph(l.schoolAddress, kSmall);
  w.skip(6.0);
  w.line(QStringLiteral("Informacja dla rodziców o wyniku badania przesiewowego %1").arg(screeningOf(r.system)), 13,
         TextStyle::Bold);
  w.skip(3.0);
  w.line(QStringLiteral("Szanowni Państwo,"));
  w.skip(1.0);
  // All five values go into one arg() call, which substitutes them in a single pass: a "%1" inside
  // a name stays text. Chained calls would treat it as a placeholder.
  w.paragraph(
      QStringLiteral("w dniu %1 u dziecka %2 %3 (%4) przeprowadzono w szkole przesiewowe badanie %5.")
          .arg(orDots(r.dataBad), r.person.Imie, r.person.Nazwisko, schoolText(r.person), screeningOf(r.system)));
}

void writeFindings(LetterWriter& w, const Referral& r, const settings::LetterSettings& l) {
  w.skip(2.0);
  if (r.unreadable) {
    // The program's reason (an empty field) is the nurse's to read in the
    // referral list, not the parents'.
    w.paragraph(QStringLiteral("Wyniku badania nie udało się odczytać, więc nie wiemy, czy wszystko jest w porządku."));
  } else {
    w.line(QStringLiteral("Badanie wykazało:"), kBody, TextStyle::Bold);
    for (const QString& word : r.words) w.paragraph(QStringLiteral("• ") + word, kBody, TextStyle::Regular, 4.0);
  }
  w.skip(3.0);
  w.line(QStringLiteral("Co należy zrobić"), kBody, TextStyle::Bold);
  w.paragraph(
      QStringLiteral("Badanie przesiewowe nie jest rozpoznaniem choroby; wskazuje jednak, że dziecko "
                     "powinien zbadać specjalista. Prosimy o wizytę z dzieckiem."));
  w.paragraph(QStringLiteral("Gdzie się zgłosić: ") + placeFor(r.system, l), kBody, TextStyle::Bold);
  w.paragraph(
      QStringLiteral("Po wizycie prosimy wypełnić (albo poprosić lekarza o wypełnienie) odcinek u dołu "
                     "strony i oddać go pielęgniarce szkolnej."));
  w.skip(3.0);
  QString nurse = QStringLiteral("Pielęgniarka szkolna: ") + orDots(l.nurseName);
  if (!l.nursePhone.isEmpty()) nurse += QStringLiteral(", tel. ") + l.nursePhone;
  w.paragraph(nurse);
  if (!l.nurseHours.isEmpty()) w.paragraph(QStringLiteral("Godziny pracy gabinetu: ") + l.nurseHours);
  w.skip(4.0);
  w.line(QStringLiteral("Z poważaniem"), kBody, TextStyle::Regular, 130.0);
  // The indent of 112 mm puts the name under the closing at 130 mm and leaves 62 mm for it, about
  // 35 characters a line at 10.5 pt. An empty name still takes one blank line.
  w.paragraph(l.nurseName, kBody, TextStyle::Regular, 130.0 - kLeft);
}

void writeSlip(LetterWriter& w, const Referral& r) {
  // The slip starts at 200 mm, or 4 mm below the text if that is lower: text ending at 190 mm
  // gives 200, text ending at 198 mm gives 202. It is thus never drawn over the letter.
  w.moveTo(std::max(w.top() + 4.0, kSlipTop));
  const QString dashes = QStringLiteral("- ").repeated(40);
  w.line(dashes + QStringLiteral("tu odciąć ") + dashes, kSmall, TextStyle::Regular, 10.0);
  w.skip(2.0);
  w.line(QStringLiteral("Potwierdzenie wizyty u specjalisty"), 12, TextStyle::Bold);
  w.skip(1.0);
  w.paragraph(QStringLiteral("Dziecko: %1 %2, %3").arg(r.person.Imie, r.person.Nazwisko, schoolText(r.person)));
  w.paragraph(QStringLiteral("Badanie przesiewowe %1 z dnia %2").arg(screeningOf(r.system), orDots(r.dataBad)));
  w.skip(3.0);
  const QString dots = QStringLiteral("…").repeated(46);
  w.line(QStringLiteral("Data wizyty: …………………………………"));
  w.skip(2.0);
  w.line(QStringLiteral("Wynik badania u specjalisty: ") + dots.left(29));
  w.skip(2.0);
  w.line(dots);
  w.skip(8.0);
  w.line(QStringLiteral("…………………………………………………"), kBody, TextStyle::Regular, 120.0);
  w.line(QStringLiteral("pieczątka i podpis lekarza"), kSmall, TextStyle::Italic, 128.0);
  w.skip(2.0);
  w.line(QStringLiteral("Odcinek prosimy oddać pielęgniarce szkolnej."), kSmall, TextStyle::Italic);
}

}  // namespace

QString placeFor(System system, const settings::LetterSettings& letters) {
  switch (system) {
    case System::Hearing:
      return letters.hearingPlace;
    case System::Vision:
      return letters.visionPlace;
    case System::Speech:
      return letters.speechPlace;
  }
  return {};
}

// Tries the body sizes from the largest down and keeps the first that leaves 4 mm above the slip.
// Each try has its own page and writer, so nothing of a rejected layout remains. The smallest size
// is accepted even if the text is too long, and writeSlip() then moves the slip down.
reports::ReportPage letterPage(const Referral& referral, const settings::LetterSettings& letters) {
  for (const qreal size : kBodySizes) {
    reports::ReportPage page;
    LetterWriter w(page, size);
    writeHeading(w, referral, letters);
    writeFindings(w, referral, letters);
    if (w.top() + 4.0 > kSlipTop && size != kBodySizes[std::size(kBodySizes) - 1]) continue;
    // The slip is the same on every letter.
    w.setBody(kBodySizes[0]);
    writeSlip(w, referral);
    return page;
  }
  return {};
}

// Fills lines greedily with an estimated number of characters, at least 10. At 10.5 pt a character
// counts as about 1.74 mm, so 174 mm holds 99; at 7.5 pt it holds 139. Runs of spaces collapse
// into one.
QStringList wrapText(const QString& text, qreal pointSize, qreal widthMm) {
  // Arial's letters average a little under half an em; counted, not measured,
  // so that every machine breaks a letter alike.
  const auto perLine = std::max<qsizetype>(10, static_cast<qsizetype>(widthMm / (pointSize * kMmPerPoint * 0.47)));
  QStringList lines;
  QString current;
  for (QString word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    while (word.size() > perLine) {
      // The line begun so far goes out first to keep the word order. With 10 characters a line,
      // "ab abcdefghijklm" becomes "ab", "abcdefghij" and "klm", and the last piece can still be
      // joined by the next word.
      if (!current.isEmpty()) lines << std::exchange(current, QString());
      lines << word.left(perLine);
      word = word.mid(perLine);
    }
    // The 1 is the space that would join the word to the line.
    if (!current.isEmpty() && current.size() + 1 + word.size() > perLine) lines << std::exchange(current, QString());
    current += (current.isEmpty() ? QString() : QStringLiteral(" ")) + word;
  }
  // Empty or blank text gives one empty line, so callers always get at least one.
  if (!current.isEmpty() || lines.isEmpty()) lines << current;
  return lines;
}

}  // namespace school
