// What the three report forms share: page frame, personal data block, the
// failure rule of the personal codes and the reuse of one form for many reports.
#include <gtest/gtest.h>

#include "ReportFixtures.h"
#include "reports/Emblems.h"
#include "reports/ReportFillError.h"
#include "reports/TAudimoRaport.h"
#include "reports/TFonimoRaport.h"
#include "reports/TVisimoRaport.h"

using namespace reports;

namespace {

// Supplies what differs between the three systems so that one test body can run against each form.
// The bodies reach these members through TypeParam, so the three structs must keep the same member
// names; a name missing from one of them breaks the build of the tests that use it.
struct Hearing {
  using Form = TAudimoRaport;
  static TAudimo result() { return sampleAudimo(); }
  static constexpr const char* kTitle = "Wyniki badania w systemie \"Audimo 2005\"";
  static constexpr qreal kTitleLeft = 27.5;
  static QString emblem() { return hearingEmblem(); }
};
struct Vision {
  using Form = TVisimoRaport;
  static TVisimo result() { return sampleVisimo(); }
  static constexpr const char* kTitle = "Wyniki badania w systemie \"Visimo 2005\"";
  static constexpr qreal kTitleLeft = 25.4;
  static QString emblem() { return visionEmblem(); }
};
struct Speech {
  using Form = TFonimoRaport;
  static TFonimo result() { return sampleFonimo(); }
  static constexpr const char* kTitle = "Wyniki badania w systemie \"Fonimo 2005\"";
  static constexpr qreal kTitleLeft = 29.6;
  static QString emblem() { return speechEmblem(); }
};

// Stays empty because each test builds its own form from TypeParam::Form. Nothing carries over
// from one test to the next, so they may run in any order.
template <typename System>
class ReportFormTest : public ::testing::Test {};
using Systems = ::testing::Types<Hearing, Vision, Speech>;
TYPED_TEST_SUITE(ReportFormTest, Systems);

// Looks one text up by name and checks position, size, style, colour and wording together.
// Coordinates use the tolerant double comparison because a caller may pass a computed position:
// 48.7 + 6.3 can differ from 55.0 in the last bit. Black is fixed here, so a coloured text needs a
// check of its own.
void expectText(const ReportPage& page, const char* name, QPointF at, qreal size, TextStyles style,
                const QString& text) {
  // Puts the item name into the failure message; the checks below are shared, so their line alone
  // would not tell which text is wrong.
  SCOPED_TRACE(name);
  const ReportText& t = page.item(QLatin1String(name));
  EXPECT_DOUBLE_EQ(t.topLeft.x(), at.x());
  EXPECT_DOUBLE_EQ(t.topLeft.y(), at.y());
  EXPECT_EQ(t.pointSize, size);
  EXPECT_EQ(t.style, style);
  EXPECT_EQ(t.color, QColor(Qt::black));
  EXPECT_EQ(t.text, text);
}

TYPED_TEST(ReportFormTest, FrameOfThePage) {
  typename TypeParam::Form form;
  // A reference is enough because nothing is filled in this test. Tests that compare the page
  // before and after a fill take a copy instead.
  const ReportPage& page = form.page();
  expectText(page, "TitleText", {TypeParam::kTitleLeft, 10.6}, 20, TextStyle::Bold,
             QString::fromUtf8(TypeParam::kTitle));
  EXPECT_EQ(form.title(), QString::fromUtf8(TypeParam::kTitle));
  EXPECT_EQ(page.picture().rect, QRectF(171.4, 10.6, 27.8, 27.8));
  EXPECT_EQ(page.picture().source, TypeParam::emblem());
  expectText(page, "PersonHeading", {14.8, 31.8}, 14, TextStyle::Bold, QStringLiteral("DANE OSOBOWE"));
  EXPECT_EQ(ReportPage::paperSize(), QSizeF(210, 297));
}

TYPED_TEST(ReportFormTest, PersonalBlockDesign) {
  typename TypeParam::Form form;
  const struct {
    const char* value;
    const char* caption;
    qreal left, top;
    const char16_t* captionText;
    const char16_t* design;
  } block[] = {
      {"ImieLabel", "ImieCaption", 14.8, 48.7, u"imię", u"ImieLabel"},
      {"NazwiskoLabel", "NazwiskoCaption", 76.2, 48.7, u"nazwisko", u"Nazwisko"},
      {"PESELLabel", "PESELCaption", 160.9, 48.7, u"PESEL", u"00000000000"},
      {"WojewodztwoLabel", "WojewodztwoCaption", 14.8, 61.4, u"województwo", u"Województwo"},
      {"ZamieszkanieLabel", "ZamieszkanieCaption", 76.2, 61.4, u"miejsce zamieszkania", u"miejsce zamieszkania"},
      {"PlecLabel", "PlecCaption", 160.9, 61.4, u"płeć", u"Płeć"},
      {"SzkolaLabel", "SzkolaCaption", 14.8, 75.7, u"szkoła", u"szkoła"},
      {"SzkolaNrLabel", "SzkolaNrCaption", 76.2, 75.7, u"numer szkoły", u"numer szkoły"},
      {"KodLabel", "KodCaption", 160.9, 75.7, u"kod pocztowy", u"kod pocztowy"},
      {"OcenaLabel", "OcenaCaption", 14.8, 90.0, u"ocena wyników w nauce", u"Ocena nauki"},
      {"PowtarzaLabel", "PowtarzaCaption", 76.2, 90.0, u"czy powtarza klasę?", u"powtarza"},
  };
  // A caption shares the left edge of its value and sits 6.3 lower: the value at 48.7 has its
  // caption at 55.0. Moving a value in the design therefore means moving its caption by the same
  // amount.
  for (const auto& b : block) {
    expectText(form.page(), b.value, {b.left, b.top}, 12, TextStyle::Bold, QString::fromUtf16(b.design));
    expectText(form.page(), b.caption, {b.left, b.top + 6.3}, 8, TextStyle::Italic, QString::fromUtf16(b.captionText));
  }
}

TYPED_TEST(ReportFormTest, PersonalBlockFilled) {
  typename TypeParam::Form form;
  const TPerson person = samplePerson();
  const auto result = TypeParam::result();
  // A refused fill ends the test here, since the comparisons below would then just repeat that the
  // design texts are still in place.
  ASSERT_TRUE(form.FillReport(&person, &result));
  const ReportPage& page = form.page();
  EXPECT_EQ(page.text(QStringLiteral("ImieLabel")), QStringLiteral("Żaneta"));
  EXPECT_EQ(page.text(QStringLiteral("NazwiskoLabel")), QStringLiteral("Łęcka-Ślązak"));
  EXPECT_EQ(page.text(QStringLiteral("PESELLabel")), QStringLiteral("95061512345"));
  EXPECT_EQ(page.text(QStringLiteral("WojewodztwoLabel")), QStringLiteral("dolnośląskie"));
  // This is the word for residence code 0, so the line also shows that zero is decoded as a real
  // code and not treated as a missing value.
  EXPECT_EQ(page.text(QStringLiteral("ZamieszkanieLabel")), QStringLiteral("wieś"));
  EXPECT_EQ(page.text(QStringLiteral("PlecLabel")), QStringLiteral("K"));
  EXPECT_EQ(page.text(QStringLiteral("SzkolaLabel")), QStringLiteral("Liceum"));
  EXPECT_EQ(page.text(QStringLiteral("SzkolaNrLabel")), QStringLiteral("12"));
  EXPECT_EQ(page.text(QStringLiteral("KodLabel")), QStringLiteral("50-123"));
  EXPECT_EQ(page.text(QStringLiteral("OcenaLabel")), QStringLiteral("bardzo dobre"));
  EXPECT_EQ(page.text(QStringLiteral("PowtarzaLabel")), QStringLiteral("nie"));
  // Captions and fixed texts stay as designed.
  EXPECT_EQ(page.text(QStringLiteral("ImieCaption")), QStringLiteral("imię"));
}

TYPED_TEST(ReportFormTest, MissingRecordWritesNothing) {
  typename TypeParam::Form form;
  // Taken by value before the first call, so it keeps the design texts whatever a later fill
  // writes to the form.
  const ReportPage design = form.page();
  const TPerson person = samplePerson();
  const auto result = TypeParam::result();
  // A null record is reported by the return value, not by an exception, and either pointer alone
  // is enough to refuse the fill.
  EXPECT_FALSE(form.FillReport(nullptr, &result));
  EXPECT_FALSE(form.FillReport(&person, nullptr));
  EXPECT_FALSE(form.FillReport(nullptr, nullptr));
  EXPECT_TRUE(changedTexts(design, form.page()).isEmpty());
}

// A stored value that cannot be read as a code throws in the middle of the fill. Labels written
// before that point keep their new text and later ones keep the design text, so the page is left
// half filled and the caller must not treat it as a report.
TYPED_TEST(ReportFormTest, UnreadablePersonalCodeStopsAtItsLabel) {
  // The table also pins the order of writing: sex, province and residence follow one another, the
  // postal code comes right before the school kind, and the school number right before the grade.
  // Reordering the writes in a form breaks these rows. The lambdas capture nothing, which is what
  // lets them convert to the plain function pointer.
  const struct {
    void (*spoil)(TPerson&);
    const char* field;
    const char* stopsAt;      // the label left unwritten
    const char* lastWritten;  // the label written just before
  } cases[] = {
      {[](TPerson& p) { p.Wojewodztwo.clear(); }, "Wojewodztwo", "WojewodztwoLabel", "PlecLabel"},
      {[](TPerson& p) { p.Zamieszkanie.clear(); }, "Zamieszkanie", "ZamieszkanieLabel", "WojewodztwoLabel"},
      {[](TPerson& p) { p.Zamieszkanie = QStringLiteral("wieś"); }, "Zamieszkanie", "ZamieszkanieLabel",
       "WojewodztwoLabel"},
      {[](TPerson& p) { p.Szkola.clear(); }, "Szkola", "SzkolaLabel", "KodLabel"},
      {[](TPerson& p) { p.Ocena = QStringLiteral("5+"); }, "Ocena", "OcenaLabel", "SzkolaNrLabel"},
      {[](TPerson& p) { p.Powtarza.clear(); }, "Powtarza", "PowtarzaLabel", "OcenaLabel"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    // A new form for each case, because labels written by an earlier case would no longer match
    // the design text.
    typename TypeParam::Form form;
    const ReportPage design = form.page();
    TPerson person = samplePerson();
    c.spoil(person);
    const auto result = TypeParam::result();
    try {
      form.FillReport(&person, &result);
      // Records the failure without leaving the test, so the remaining cases still run.
      ADD_FAILURE() << "the fill went on";
    } catch (const ReportFillError& e) {
      EXPECT_EQ(e.field(), QLatin1String(c.field));
    }
    EXPECT_EQ(form.page().text(QLatin1String(c.stopsAt)), design.text(QLatin1String(c.stopsAt)));
    // Works only while the sample value differs from the design text of the label, as with "K"
    // against "Płeć". A sample equal to the design would make a written label look unwritten.
    EXPECT_NE(form.page().text(QLatin1String(c.lastWritten)), design.text(QLatin1String(c.lastWritten)));
    // The examination number is written after the personal block, so a stop inside the block must
    // leave it alone.
    EXPECT_EQ(form.page().text(QStringLiteral("NrLabel")), design.text(QStringLiteral("NrLabel")));
  }
}

// Sex and school number have no unreadable values. Sex text that matches neither letter is shown
// as an empty label, "m" becomes "M", and a school number of 0 is printed as "0" instead of being
// taken for a missing one.
TYPED_TEST(ReportFormTest, SexAndSchoolNumberNeverStop) {
  typename TypeParam::Form form;
  TPerson person = samplePerson();
  const auto result = TypeParam::result();
  for (const char* sex : {"", "KK", "?", "m"}) {
    person.Plec = QString::fromUtf8(sex);
    person.SzkolaNr = 0;
    ASSERT_TRUE(form.FillReport(&person, &result));
    EXPECT_EQ(form.page().text(QStringLiteral("PlecLabel")), sexText(person.Plec));
    EXPECT_EQ(form.page().text(QStringLiteral("SzkolaNrLabel")), QStringLiteral("0"));
  }
}

// A code in no table never leaves the previous child's word (or a design
// text) on the page: the second report equals one filled on a fresh form,
// and its undecodable labels show the stored values.
TYPED_TEST(ReportFormTest, SecondReportShowsNothingOfTheFirst) {
  typename TypeParam::Form reused;
  const TPerson first = samplePerson();
  const auto result = TypeParam::result();
  ASSERT_TRUE(reused.FillReport(&first, &result));

  // This person's codes can be read but stand in no table, which is a different case from an
  // unreadable code: the fill goes through and returns true.
  const TPerson second = strangePerson();
  ASSERT_TRUE(reused.FillReport(&second, &result));
  typename TypeParam::Form fresh;
  ASSERT_TRUE(fresh.FillReport(&second, &result));
  // Comparing whole pages catches a label that is skipped for an unknown code, because it would
  // still hold the first child's word on the reused form and the design text on the fresh one.
  expectSamePage(reused.page(), fresh.page());

  const ReportPage& page = reused.page();
  EXPECT_EQ(page.text(QStringLiteral("WojewodztwoLabel")), QStringLiteral("M"));
  EXPECT_EQ(page.text(QStringLiteral("ZamieszkanieLabel")), QStringLiteral("7"));
  EXPECT_EQ(page.text(QStringLiteral("SzkolaLabel")), QStringLiteral("X"));
  EXPECT_EQ(page.text(QStringLiteral("OcenaLabel")), QStringLiteral("0"));
  EXPECT_EQ(page.text(QStringLiteral("PowtarzaLabel")), QStringLiteral("Q"));
  // Sex is the exception among the unknown codes: its label is emptied instead of showing the
  // stored value.
  EXPECT_EQ(page.text(QStringLiteral("PlecLabel")), QString());
  // Searches the whole page for two words of the first report, so a leftover is found even in a
  // label that is not listed above.
  for (const ReportText& t : page.texts()) {
    EXPECT_FALSE(t.text.contains(QStringLiteral("dolnośląskie"))) << t.name.toStdString();
    EXPECT_FALSE(t.text.contains(QStringLiteral("Żaneta"))) << t.name.toStdString();
  }
}

}  // namespace
