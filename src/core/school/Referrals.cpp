/*
 * Finds the children to refer, and turns that list into CSV or printable pages. findReferrals()
 * reads one system at a time but answers child by child, so it collects referrals under the
 * child's Id and joins them at the end. The two writers take the finished list in its given order
 * and need no database connection.
 */
#include "school/Referrals.h"

#include <QHash>

#include "db/CsvExport.h"
#include "db/DbConnection.h"
#include "db/Schema.h"
#include "reports/Findings.h"
#include "reports/Vocabulary.h"

namespace school {

namespace {

// The page's layout, in millimetres.
constexpr qreal kLeft = 12.0;
constexpr qreal kTableTop = 42.0;
constexpr qreal kRowHeight = 4.6;
constexpr qreal kBottom = 282.0;
constexpr qreal kTextSize = 8;
const struct {
  qreal left;
  const char16_t* caption;
} kColumns[] = {
    {12.0, u"Lp."},          {20.0, u"Imię i nazwisko"}, {66.0, u"PESEL"},
    {88.0, u"Data badania"}, {108.0, u"System"},         {121.0, u"Wynik"},
};

}  // namespace

QString Referral::findingText() const {
  if (unreadable) return QStringLiteral("nieczytelny wynik: ") + words.join(QStringLiteral("; "));
  return words.join(QStringLiteral("; "));
}

QString schoolKindText(const TPerson& p) {
  std::optional<QString> kind;
  // An empty code is skipped because at(0) needs a character. A code without a known name falls
  // back to the stored text.
  if (!p.Szkola.isEmpty()) kind = reports::schoolKindName(reports::upperCasedLetters(p.Szkola).at(0));
  return kind.value_or(p.Szkola);
}

QString schoolText(const TPerson& p) {
  QString text = schoolKindText(p) + QStringLiteral(" nr ") + QString::number(p.SzkolaNr);
  if (!p.Kod.isEmpty()) text += QStringLiteral(", ") + p.Kod;
  return text;
}

QList<Referral> findReferrals(DbConnection& db, const Choice& choice, const QList<System>& systems) {
  reports::FindingReader reader;
  QHash<QString, QList<Referral>> byChild;
  QStringList order;
  // The systems see one state of the tables.
  DbConnection::ReadTogether together(db);
  const Choice chosen = chosenOnce(db, choice);
  for (const System s : systems) {
    forEachResult(db, chosen, s, true, [&](const Examination& e) {
      // The callback's examination is not kept by the reader, so the referral takes its own copies
      // of the person and the result's values.
      const reports::Finding f = reader.of(e.person, e.result);
      if (f.state == reports::Finding::State::None) return;
      Referral r{e.person, s, e.nr(), e.dataBad(), f.unreadable(), f.unreadable() ? QStringList{f.reason} : f.words};
      QList<Referral>& list = byChild[e.person.Id];
      // Only a child's first referral adds the Id, so a child referred for both hearing and speech
      // has one entry in the order and two in its list.
      if (list.isEmpty()) order << e.person.Id;
      list << r;
    });
  }
  // Systems are read one after another, so the Ids arrive out of order: if B has a hearing finding
  // and A only a vision finding, the order is B, A until sorted. Within a child the referrals keep
  // the order of `systems`.
  std::sort(order.begin(), order.end());
  order.erase(std::unique(order.begin(), order.end()), order.end());
  QList<Referral> out;
  for (const QString& id : order) out += byChild.value(id);
  return out;
}

bool writeReferralsCsv(const QList<Referral>& referrals, QIODevice& out) {
  bool ok = out.write("\xEF\xBB\xBF") == 3;
  const auto line = [&](const QStringList& cells) {
    QStringList fields;
    for (const QString& c : cells) fields << csvField(c);
    // write() answers -1 on failure. Once `ok` is false the && skips all later writes, so no rows
    // follow a failed one.
    ok = ok && out.write((fields.join(QLatin1Char(',')) + QStringLiteral("\r\n")).toUtf8()) >= 0;
  };
  // The fields' captions, but the identifier under its own name.
  const auto title = [](const char* field) { return schema::person().titleOf(QLatin1String(field)); };
  line({QStringLiteral("Id"), title("Imie"), title("Nazwisko"), title("PESEL"), title("Szkola"), title("SzkolaNr"),
        title("Kod"), schema::audimo().titleOf(QStringLiteral("DataBad")), QStringLiteral("System"),
        QStringLiteral("Nr"), QStringLiteral("Wynik")});
  for (const Referral& r : referrals)
    line({r.person.Id, r.person.Imie, r.person.Nazwisko, r.person.PESEL, schoolKindText(r.person),
          QString::number(r.person.SzkolaNr), r.person.Kod, r.dataBad, systemWord(r.system), QString::number(r.nr),
          r.findingText()});
  return ok;
}

QList<reports::ReportPage> referralPages(const QList<Referral>& referrals) {
  using reports::ReportText;
  using reports::TextStyle;
  // The schools in the order of their first child, each with its referrals.
  QStringList schools;
  // Points into `referrals`, which stays unchanged while the pages are made, so persons are not
  // copied for grouping.
  QHash<QString, QList<const Referral*>> bySchool;
  for (const Referral& r : referrals) {
    const QString s = schoolText(r.person);
    if (!bySchool.contains(s)) schools << s;
    bySchool[s] << &r;
  }

  QList<reports::ReportPage> pages;
  for (const QString& school : schools) {
    // value() returns a temporary list; binding it to a const reference keeps it alive for the
    // whole loop body.
    const QList<const Referral*>& list = bySchool.value(school);
    // Runs on across a school's sheets, so the printed number continues on the next sheet and
    // starts at 1 again for the next school.
    qsizetype next = 0;
    int sheet = 1;
    while (next < list.size()) {
      reports::ReportPage page;
      // Text names restart at "t0" on each page, so they are distinct only within it.
      int n = 0;
      const auto add = [&](QPointF at, qreal size, reports::TextStyles style, const QString& text) {
        page.add(ReportText{QStringLiteral("t%1").arg(n++), at, size, style, Qt::black, text});
      };
      add({kLeft, 12.0}, 16, TextStyle::Bold, QStringLiteral("Dzieci do skierowania na dalsze badania"));
      add({kLeft, 22.0}, 12, TextStyle::Bold, school + (sheet > 1 ? QStringLiteral(" (cd.)") : QString()));
      add({kLeft, 29.0}, 9, TextStyle::Italic, QStringLiteral("Ostatnie badanie dziecka w każdym systemie"));
      for (const auto& c : kColumns)
        add({c.left, kTableTop - 6.0}, kTextSize, TextStyle::Bold, QString::fromUtf16(c.caption));
      qreal top = kTableTop;
      while (next < list.size()) {
        const Referral& r = *list[next];
        const QStringList lines = r.unreadable ? QStringList{r.findingText()} : r.words;
        // A row is as high as its number of findings, and one line high even without any: three
        // findings take 13.8 mm.
        const qreal height = kRowHeight * static_cast<qreal>(std::max<qsizetype>(1, lines.size()));
        // A row is never split between sheets. From 42 to 282 mm there is room for 52 one-line
        // rows, the last ending at 281.2. The second test always places a sheet's first row,
        // however high, since otherwise `next` would not advance and the loop would never end.
        if (top + height > kBottom && top > kTableTop) break;
        add({kColumns[0].left, top}, kTextSize, TextStyle::Regular, QString::number(next + 1) + QLatin1Char('.'));
        add({kColumns[1].left, top}, kTextSize, TextStyle::Regular,
            r.person.Imie + QLatin1Char(' ') + r.person.Nazwisko);
        add({kColumns[2].left, top}, kTextSize, TextStyle::Regular, r.person.PESEL);
        add({kColumns[3].left, top}, kTextSize, TextStyle::Regular, r.dataBad);
        add({kColumns[4].left, top}, kTextSize, TextStyle::Regular, systemWord(r.system));
        qreal lineTop = top;
        for (const QString& l : lines) {
          add({kColumns[5].left, lineTop}, kTextSize, TextStyle::Regular, l);
          lineTop += kRowHeight;
        }
        top += height;
        ++next;
      }
      pages << page;
      ++sheet;
    }
  }
  return pages;
}

}  // namespace school
