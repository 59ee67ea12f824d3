/*
 * Checks the vision report from its untouched design to the filled page. Each test builds a form,
 * mostly fills it from a sample person and a sample or altered result, and reads labels back by
 * name. Four outcomes of a stored value are kept apart: a decoded word, a dash for a test without
 * a usable result, the stored text itself for a readable code outside its table, and a
 * ReportFillError for an unreadable one. An error does not roll anything back, so the labels still
 * at their design text show where the fill stopped.
 */
#include <gtest/gtest.h>

#include "ReportFixtures.h"
#include "reports/ReportFillError.h"
#include "reports/TVisimoRaport.h"

using namespace reports;

namespace {

QString textOf(const TVisimoRaport& form, const char* name) { return form.page().text(QLatin1String(name)); }

// Covers texts that the shared form tests leave out, above all the coloured ones: the right eye is
// red and the left eye green, for the value and its caption alike. The design wording of a value
// label is replaced by a fill, so it need not resemble the result; DaltonTypeLabel starts as "Data
// badania" and becomes "test normalny".
TEST(VisimoRaport, TestLinesDesignAndColours) {
  TVisimoRaport form;
  const ReportPage& page = form.page();
  const QColor red(255, 0, 0), green(0, 128, 0), black(0, 0, 0);
  const struct {
    const char* name;
    QPointF at;
    qreal size;
    TextStyles style;
    QColor color;
    const char16_t* text;
  } items[] = {
      {"KontrastText", {13.8, 211.4}, 16, TextStyle::Regular, black, u"test różnicowania kontrastu:"},
      {"KontrastLabelR", {96.3, 212.7}, 12, TextStyle::Bold, red, u"kontrast prawy"},
      {"KontrastCaptionR", {96.3, 217.5}, 8, TextStyle::Italic, red, u"oko prawe"},
      {"KontrastLabelL", {150.8, 212.7}, 12, TextStyle::Bold, green, u"kontrast lewy"},
      {"KontrastCaptionL", {150.8, 217.5}, 8, TextStyle::Italic, green, u"oko lewe"},
      {"DaltonText", {13.8, 228.3}, 16, TextStyle::Regular, black, u"test widzenia barwnego:"},
      {"DaltonTypeLabel", {81.2, 228.9}, 12, TextStyle::Bold, black, u"Data badania"},
      {"DaltonTypeCaption", {81.2, 235.5}, 8, TextStyle::Italic, black, u"rodzaj testu"},
      {"DaltonResultLabel", {118.0, 228.9}, 12, TextStyle::Bold, black, u"wynik"},
      {"AnaglifText", {13.8, 249.5}, 16, TextStyle::Regular, black, u"test widzenia stereoskopowego:"},
      {"Anaglif1Label", {98.2, 250.0}, 12, TextStyle::Bold, black, u"Dobrze"},
      {"Anaglif1Caption", {98.2, 256.6}, 8, TextStyle::Italic, black, u"plansza 1"},
      {"Anaglif2Label", {125.1, 250.0}, 12, TextStyle::Bold, black, u"Dobrze"},
      {"Anaglif2Caption", {125.1, 256.6}, 8, TextStyle::Italic, black, u"plansza 2"},
      {"Anaglif3Label", {153.2, 250.0}, 12, TextStyle::Bold, black, u"Dobrze"},
      {"Anaglif3Caption", {153.2, 256.6}, 8, TextStyle::Italic, black, u"plansza 3"},
      {"SIDLabel", {14.8, 176.7}, 12, TextStyle::Bold, black, u"Stacja robocza"},
      {"NrLabel", {136.3, 176.7}, 12, TextStyle::Bold, black, u"numer"},
      {"DataBadCaption", {136.3, 195.8}, 8, TextStyle::Italic, black, u"data badania"},
      {"Pyt2Text", {14.8, 124.4}, 12, TextStyle::Regular, black, u"Gdzie zwykle siedzisz podczas lekcji?"},
      {"Pyt5Text",
       {14.8, 148.2},
       12,
       TextStyle::Regular,
       black,
       u"Czy zdarza Ci się, że pod koniec dnia pieką Cię oczy lub boli głowa?"},
      {"Pyt6Label", {154.8, 156.1}, 12, TextStyle::Bold | TextStyle::Underline, black, u"Sprawia mi to kłopoty"},
  };
  for (const auto& i : items) {
    // One loop serves the whole table, so the trace is what tells the failing item.
    SCOPED_TRACE(i.name);
    const ReportText& t = page.item(QLatin1String(i.name));
    EXPECT_EQ(t.topLeft, i.at);
    EXPECT_EQ(t.pointSize, i.size);
    EXPECT_EQ(t.style, i.style);
    EXPECT_EQ(t.color, i.color);
    EXPECT_EQ(t.text, QString::fromUtf16(i.text));
  }
  // Two names must be absent: the colour test has a caption under its type but none under its
  // result, and this form has no calibration label.
  EXPECT_FALSE(page.contains(QStringLiteral("DaltonResultCaption")));
  EXPECT_FALSE(page.contains(QStringLiteral("KalibLabel")));
}

TEST(VisimoRaport, FillWritesEveryResultAndKeepsTheColours) {
  TVisimoRaport form;
  // A copy made before the fill, needed at the end to compare colours with the design.
  const ReportPage design = form.page();
  const TPerson person = samplePerson();
  const TVisimo result = sampleVisimo();
  ASSERT_TRUE(form.FillReport(&person, &result));
  EXPECT_EQ(textOf(form, "Pyt1Label"), QStringLiteral("Zawsze"));
  EXPECT_EQ(textOf(form, "Pyt2Label"), QStringLiteral("W pierwszych rzędach"));
  EXPECT_EQ(textOf(form, "Pyt5Label"), QStringLiteral("Często"));
  EXPECT_EQ(textOf(form, "Pyt6Label"), QStringLiteral("Nie"));
  EXPECT_EQ(textOf(form, "SIDLabel"), QStringLiteral("7"));
  EXPECT_EQ(textOf(form, "NrLabel"), QStringLiteral("1/4"));  // the vision counter W
  // The sample gives different verdicts for the two eyes, so swapped labels would be noticed. The
  // stereo plates below work the same way, with the middle one differing from its neighbours.
  EXPECT_EQ(textOf(form, "KontrastLabelR"), QStringLiteral("nieprawidłowy"));
  EXPECT_EQ(textOf(form, "KontrastLabelL"), QStringLiteral("prawidłowy"));
  EXPECT_EQ(textOf(form, "DaltonTypeLabel"), QStringLiteral("test normalny"));
  EXPECT_EQ(textOf(form, "DaltonResultLabel"), QStringLiteral("poważniejsze problemy ze wzrokiem"));
  EXPECT_EQ(textOf(form, "Anaglif1Label"), QStringLiteral("dobrze"));
  EXPECT_EQ(textOf(form, "Anaglif2Label"), QStringLiteral("źle"));
  EXPECT_EQ(textOf(form, "Anaglif3Label"), QStringLiteral("dobrze"));
  EXPECT_EQ(textOf(form, "DataBadLabel"), QStringLiteral("2005-04-01"));
  // A fill may change the wording but not the colour. Replacing an item instead of just its text
  // could lose the red and green that tell the eyes apart.
  for (const ReportText& t : design.texts()) EXPECT_EQ(form.page().color(t.name), t.color) << t.name.toStdString();
}

// A test that was not done is a normal state and must not stop the report. Empty contrast and
// colour results give dashes, and a stereo value that is no number, such as "trzy", is handled
// like an empty one. The placeholders are compared with their exact spaces: contrast has three
// after the dash, the other two tests have two.
TEST(VisimoRaport, EmptyTestResultsNeverStop) {
  TVisimoRaport form;
  const TPerson person = samplePerson();
  TVisimo result = sampleVisimo();
  result.Kontrast.clear();
  result.Dalton.clear();
  result.Anaglif = QStringLiteral("trzy");
  ASSERT_TRUE(form.FillReport(&person, &result));
  EXPECT_EQ(textOf(form, "KontrastLabelR"), QStringLiteral("  -   "));
  EXPECT_EQ(textOf(form, "KontrastLabelL"), QStringLiteral("  -   "));
  EXPECT_EQ(textOf(form, "DaltonTypeLabel"), QStringLiteral("  -  "));
  EXPECT_EQ(textOf(form, "DaltonResultLabel"), QString());
  for (const char* plate : {"Anaglif1Label", "Anaglif2Label", "Anaglif3Label"})
    EXPECT_EQ(textOf(form, plate), QStringLiteral("  -  "));
  result.Anaglif.clear();
  // The same form is filled again, now with an empty stereo value in place of the unreadable one;
  // both must end in the same dash.
  ASSERT_TRUE(form.FillReport(&person, &result));
  EXPECT_EQ(textOf(form, "Anaglif2Label"), QStringLiteral("  -  "));
}

// Each eye takes four characters. In "574357" the right eye reads "5743" and passes, while the
// left eye finds just "57" and throws. The right verdict is already on the page by then and stays
// there; the left label and the colour test keep their design texts.
TEST(VisimoRaport, ShortContrastWritesTheRightEyeThenStops) {
  TVisimoRaport form;
  const ReportPage design = form.page();
  const TPerson person = samplePerson();
  TVisimo result = sampleVisimo();
  result.Kontrast = QStringLiteral("574357");
  EXPECT_THROW(form.FillReport(&person, &result), ReportFillError);
  EXPECT_EQ(textOf(form, "KontrastLabelR"), QStringLiteral("prawidłowy"));
  EXPECT_EQ(textOf(form, "KontrastLabelL"), design.text(QStringLiteral("KontrastLabelL")));
  EXPECT_EQ(textOf(form, "DaltonTypeLabel"), design.text(QStringLiteral("DaltonTypeLabel")));
}

TEST(VisimoRaport, UnreadableResultsStopTheFill) {
  // Each row is unreadable for its own reason: an empty answer, a contrast text that ends too
  // early or has a letter where a score is needed, and a colour result that lacks its second or
  // third character or has a letter in the second place.
  const struct {
    void (*spoil)(TVisimo&);
    const char* field;
  } cases[] = {
      {[](TVisimo& v) { v.Pyt3.clear(); }, "Pyt3"},
      {[](TVisimo& v) { v.Kontrast = QStringLiteral("57"); }, "Kontrast"},
      {[](TVisimo& v) { v.Kontrast = QStringLiteral("5a435743"); }, "Kontrast"},
      {[](TVisimo& v) { v.Dalton = QStringLiteral("x9"); }, "Dalton"},
      {[](TVisimo& v) { v.Dalton = QStringLiteral("x"); }, "Dalton"},
      {[](TVisimo& v) { v.Dalton = QStringLiteral("xy0"); }, "Dalton"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    TVisimoRaport form;
    const TPerson person = samplePerson();
    TVisimo result = sampleVisimo();
    c.spoil(result);
    try {
      form.FillReport(&person, &result);
      ADD_FAILURE() << "the fill went on";
    } catch (const ReportFillError& e) {
      EXPECT_EQ(e.field(), QLatin1String(c.field));
    }
    // The date is written after the fields spoiled above, so its design text proves that the fill
    // did not continue past the error.
    EXPECT_EQ(textOf(form, "DataBadLabel"), QStringLiteral("Data badania"));
  }
}

// A readable code without a word is shown as stored, so "x" stays in small case although letter
// codes are looked up in capitals. The stereo value "12" is a proper number above 7, which is why
// the plates show it instead of the dash used for unreadable text.
TEST(VisimoRaport, CodesOutsideTheTablesShowTheStoredValue) {
  TVisimoRaport form;
  const TPerson person = samplePerson();
  const TVisimo first = sampleVisimo();
  // This first fill is needed to put real words on the labels; without it the test could not show
  // that unknown codes overwrite them.
  ASSERT_TRUE(form.FillReport(&person, &first));
  TVisimo second = sampleVisimo();
  second.Pyt6 = QStringLiteral("C");  // question 6 has no C
  second.Pyt2 = QStringLiteral("x");
  second.Anaglif = QStringLiteral("12");
  ASSERT_TRUE(form.FillReport(&person, &second));
  EXPECT_EQ(textOf(form, "Pyt6Label"), QStringLiteral("C"));
  EXPECT_EQ(textOf(form, "Pyt2Label"), QStringLiteral("x"));
  for (const char* plate : {"Anaglif1Label", "Anaglif2Label", "Anaglif3Label"})
    EXPECT_EQ(textOf(form, plate), QStringLiteral("12"));
  // The same record on an unused form is the reference: any difference would be something left
  // over from the first fill.
  TVisimoRaport fresh;
  ASSERT_TRUE(fresh.FillReport(&person, &second));
  expectSamePage(form.page(), fresh.page());
}

}  // namespace
