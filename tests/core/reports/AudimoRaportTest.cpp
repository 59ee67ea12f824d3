/*
 * Checks the printed page of a hearing result, first as designed and then as filled. The design
 * tests read positions, sizes, styles and preset texts from a new TAudimoRaport. The fill tests
 * pass a sample person and result to FillReport, usually with a few fields changed, and read the
 * labels back. FillReport writes its labels in a fixed order and throws ReportFillError at a code
 * it cannot read, which leaves the page partly filled.
 */
#include <gtest/gtest.h>

#include "ReportFixtures.h"
#include "reports/ReportFillError.h"
#include "reports/TAudimoRaport.h"

using namespace reports;

namespace {

QString textOf(const TAudimoRaport& form, const char* name) { return form.page().text(QLatin1String(name)); }

TEST(AudimoRaport, QuestionnaireDesign) {
  TAudimoRaport form;
  const ReportPage& page = form.page();
  const ReportText& heading = page.item(QStringLiteral("SurveyHeading"));
  EXPECT_EQ(heading.topLeft, QPointF(14.8, 108.0));
  EXPECT_EQ(heading.text, QStringLiteral("ANKIETA"));
  // Texts are compared to the last character, including the blank that ends every question but the
  // first. The UTF-16 literals keep the Polish letters independent of the narrow character set.
  const struct {
    qreal top;
    const char16_t* text;
  } questions[] = {
      {116.4, u"Czy dobrze słyszysz głos nauczyciela stojącego przy tablicy?"},
      {124.4, u"Czy zdarza Ci się nie słyszeć czegoś, co słyszą Twoi koledzy? "},
      {132.3, u"Czy koledzy lub Rodzice mówią Ci, że zbyt głośno nastawiasz telewizor? "},
      {140.2, u"Czy zdarza Ci się nie usłyszeć nadjeżdżającego samochodu? "},
      {148.2, u"Czy zdarza Ci się słyszeć pisk lub szum, którego nie słyszą inni? "},
      {156.1, u"Czy badano Ci kiedyś słuch? "},
  };
  // The bound must match the number of rows above. Row i describes the items numbered i + 1, so
  // row 0 places Pyt1Text and Pyt1Label at height 116.4.
  for (int i = 0; i < 6; ++i) {
    const ReportText& q = page.item(QStringLiteral("Pyt%1Text").arg(i + 1));
    const ReportText& a = page.item(QStringLiteral("Pyt%1Label").arg(i + 1));
    EXPECT_EQ(q.text, QString::fromUtf16(questions[i].text));
    EXPECT_EQ(q.topLeft, QPointF(14.8, questions[i].top));
    EXPECT_EQ(q.pointSize, 12);
    EXPECT_EQ(q.style, TextStyles(TextStyle::Regular));
    EXPECT_EQ(a.topLeft, QPointF(154.8, questions[i].top));
    EXPECT_EQ(a.style, TextStyle::Bold | TextStyle::Underline);
    // The preset text of an answer label is itself one of the real answers, the one for code "c".
    // A label showing it may therefore be filled or untouched, which matters when choosing labels
    // to prove that a fill took place.
    EXPECT_EQ(a.text, QStringLiteral("Sprawia mi to kłopoty"));
  }
}

TEST(AudimoRaport, ResultsDesign) {
  TAudimoRaport form;
  const ReportPage& page = form.page();
  EXPECT_EQ(page.item(QStringLiteral("ResultsHeading")).topLeft, QPointF(14.8, 167.2));
  EXPECT_EQ(page.text(QStringLiteral("ResultsHeading")), QStringLiteral("WYNIKI TESTÓW"));
  // Positions are listed one by one because the grid is not quite regular: DataBadLabel sits at
  // 189.4 while its neighbours in the same row sit at 190.0, and the captions follow 6.3 or 6.4
  // below their values.
  const struct {
    const char* value;
    QPointF at;
    QPointF captionAt;
    const char16_t* caption;
  } values[] = {
      {"SIDLabel", {14.8, 176.7}, {14.8, 183.1}, u"numer stacji roboczej"},
      {"KalibLabel", {65.4, 176.7}, {65.4, 183.1}, u"kalibracja"},
      {"NrLabel", {136.3, 176.7}, {136.3, 183.1}, u"numer badania"},
      {"TestWordLabel", {14.8, 190.0}, {14.8, 196.3}, u"test słowny"},
      {"TestIlustrLabel", {65.4, 190.0}, {65.4, 196.3}, u"test ilustrowany"},
      {"DataBadLabel", {136.3, 189.4}, {136.3, 195.8}, u"data badania"},
  };
  for (const auto& v : values) {
    SCOPED_TRACE(v.value);
    const ReportText& value = page.item(QLatin1String(v.value));
    // The caption's item name is derived from the name of its value, so the table needs to hold
    // only the latter.
    const ReportText& caption = page.item(captionName(QLatin1String(v.value)));
    EXPECT_EQ(value.topLeft, v.at);
    EXPECT_EQ(value.pointSize, 12);
    EXPECT_EQ(value.style, TextStyles(TextStyle::Bold));
    EXPECT_EQ(caption.topLeft, v.captionAt);
    EXPECT_EQ(caption.pointSize, 8);
    EXPECT_EQ(caption.style, TextStyles(TextStyle::Italic));
    EXPECT_EQ(caption.text, QString::fromUtf16(v.caption));
  }
  // Down the page the verdicts run BID_Z, BID_Y, BID_X, the reverse of the order in which
  // FillReport writes them. Each label shares its height with the fixed text on its left.
  const struct {
    const char* fixed;
    const char* label;
    qreal top;
    const char16_t* text;
  } verdicts[] = {{"BID_ZText", "BID_ZLabel", 224.1, u"test tonalny:"},
                  {"BID_YText", "BID_YLabel", 233.1, u"test słowny ilustrowany:"},
                  {"BID_XText", "BID_XLabel", 243.2, u"test słowny:"}};
  for (const auto& v : verdicts) {
    const ReportText& fixed = page.item(QLatin1String(v.fixed));
    const ReportText& label = page.item(QLatin1String(v.label));
    EXPECT_EQ(fixed.topLeft, QPointF(32.8, v.top));
    EXPECT_EQ(fixed.pointSize, 16);
    EXPECT_EQ(fixed.style, TextStyles(TextStyle::Regular));
    EXPECT_EQ(fixed.text, QString::fromUtf16(v.text));
    EXPECT_EQ(label.topLeft, QPointF(102.7, v.top));
    EXPECT_EQ(label.pointSize, 16);
    EXPECT_EQ(label.style, TextStyle::Bold | TextStyle::Italic);
  }
}

TEST(AudimoRaport, FillWritesEveryResult) {
  TAudimoRaport form;
  const TPerson person = samplePerson();
  const TAudimo result = sampleAudimo();
  // FillReport takes pointers to both records and returns true once the whole page is written.
  ASSERT_TRUE(form.FillReport(&person, &result));
  EXPECT_EQ(textOf(form, "Pyt1Label"), QStringLiteral("Sprawia mi to kłopoty"));  // "c" to question 1
  EXPECT_EQ(textOf(form, "Pyt2Label"), QStringLiteral("Często"));
  EXPECT_EQ(textOf(form, "Pyt3Label"), QStringLiteral("Czasami"));
  EXPECT_EQ(textOf(form, "Pyt4Label"), QStringLiteral("Raczej nigdy"));
  EXPECT_EQ(textOf(form, "Pyt6Label"), QStringLiteral("Nie pamiętam"));
  EXPECT_EQ(textOf(form, "SIDLabel"), QStringLiteral("3"));
  EXPECT_EQ(textOf(form, "KalibLabel"), QStringLiteral("ma kalibrator"));
  // The number of this result stands before the slash and the person's count of hearing tests
  // after it, so "2/3" is the second of three.
  EXPECT_EQ(textOf(form, "NrLabel"), QStringLiteral("2/3"));  // the hearing counter S
  EXPECT_EQ(textOf(form, "TestWordLabel"), QStringLiteral("83%"));
  EXPECT_EQ(textOf(form, "TestIlustrLabel"), QStringLiteral("67%"));
  EXPECT_EQ(textOf(form, "BID_XLabel"), QStringLiteral("test niewykonany"));
  EXPECT_EQ(textOf(form, "BID_YLabel"), QStringLiteral("test zaliczony"));
  EXPECT_EQ(textOf(form, "BID_ZLabel"), QStringLiteral("na pewno ma problemy ze słuchem"));
  EXPECT_EQ(textOf(form, "DataBadLabel"), QStringLiteral("2005-03-07"));
  // The verdicts stand on their own lines.
  EXPECT_EQ(textOf(form, "BID_XText"), QStringLiteral("test słowny:"));
  EXPECT_EQ(textOf(form, "BID_ZText"), QStringLiteral("test tonalny:"));
}

TEST(AudimoRaport, ScoresOfTestsNotDone) {
  TAudimoRaport form;
  const TPerson person = samplePerson();
  TAudimo result = sampleAudimo();
  // A negative score prints as a dash, while zero counts as a real score and prints as "0%".
  result.TestWord = -1.0F;
  result.TestIlustr = 0.0F;
  ASSERT_TRUE(form.FillReport(&person, &result));
  EXPECT_EQ(textOf(form, "TestWordLabel"), QStringLiteral(" - "));
  EXPECT_EQ(textOf(form, "TestIlustrLabel"), QStringLiteral("0%"));
}

TEST(AudimoRaport, UnreadableCodesStopTheFill) {
  // The two label names of each row pin down the order of the fill: the labels up to
  // PowtarzaLabel, the answers Pyt1 to Pyt6, SIDLabel, KalibLabel, NrLabel, the scores, BID_X,
  // BID_Y, BID_Z and finally DataBadLabel. Clearing Pyt6, for instance, leaves Pyt5Label filled
  // and SIDLabel as designed. The numeric codes must be whole numbers, so "x", "1.0", " 3" and an
  // empty text all stop the fill.
  const struct {
    void (*spoil)(TAudimo&);
    const char* field;
    const char* lastWritten;  // written before the stop; every later label keeps its text
    const char* notWritten;
  } cases[] = {
      {[](TAudimo& a) { a.Pyt1.clear(); }, "Pyt1", "PowtarzaLabel", "Pyt1Label"},
      {[](TAudimo& a) { a.Pyt6.clear(); }, "Pyt6", "Pyt5Label", "SIDLabel"},
      {[](TAudimo& a) { a.Kalib.clear(); }, "Kalib", "SIDLabel", "NrLabel"},
      {[](TAudimo& a) { a.Kalib = QStringLiteral("x"); }, "Kalib", "SIDLabel", "KalibLabel"},
      {[](TAudimo& a) { a.BID_X = QStringLiteral("1.0"); }, "BID_X", "TestIlustrLabel", "BID_XLabel"},
      {[](TAudimo& a) { a.BID_Y.clear(); }, "BID_Y", "BID_XLabel", "BID_YLabel"},
      {[](TAudimo& a) { a.BID_Z = QStringLiteral(" 3"); }, "BID_Z", "BID_YLabel", "DataBadLabel"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    TAudimoRaport form;
    // This must be a copy, because FillReport changes the form's own page and the unfilled texts
    // are needed for comparison afterwards.
    const ReportPage design = form.page();
    const TPerson person = samplePerson();
    TAudimo result = sampleAudimo();
    c.spoil(result);
    try {
      form.FillReport(&person, &result);
      // Reached only when nothing was thrown, so a fill that accepts the spoilt code is reported
      // as a failure.
      ADD_FAILURE() << "the fill went on";
    } catch (const ReportFillError& e) {
      EXPECT_EQ(e.field(), QLatin1String(c.field));
    }
    // This works only for a label whose sample text differs from its preset text; otherwise a
    // written label would look untouched.
    EXPECT_NE(form.page().text(QLatin1String(c.lastWritten)), design.text(QLatin1String(c.lastWritten)));
    EXPECT_EQ(form.page().text(QLatin1String(c.notWritten)), design.text(QLatin1String(c.notWritten)));
    // DataBadLabel is written last, so it keeps its preset text wherever the fill stops.
    EXPECT_EQ(textOf(form, "DataBadLabel"), design.text(QStringLiteral("DataBadLabel")));
  }
}

TEST(AudimoRaport, CodesOutsideTheTablesShowTheStoredValue) {
  TAudimoRaport form;
  const TPerson person = samplePerson();
  const TAudimo first = sampleAudimo();
  // The form is filled once beforehand so that the second fill has old texts to replace.
  ASSERT_TRUE(form.FillReport(&person, &first));
  TAudimo second = sampleAudimo();
  // These codes can be read but have no entry in the tables, so they are printed as stored and the
  // fill goes on. The text itself is kept, not the parsed number: "007" stays "007" and does not
  // become "7".
  second.Pyt1 = QStringLiteral("d");
  second.Pyt6 = QStringLiteral("Z");
  second.Kalib = QStringLiteral("2");
  second.BID_X = QStringLiteral("4");
  second.BID_Y = QStringLiteral("-1");
  second.BID_Z = QStringLiteral("007");
  ASSERT_TRUE(form.FillReport(&person, &second));
  EXPECT_EQ(textOf(form, "Pyt1Label"), QStringLiteral("d"));
  EXPECT_EQ(textOf(form, "Pyt6Label"), QStringLiteral("Z"));
  EXPECT_EQ(textOf(form, "KalibLabel"), QStringLiteral("2"));
  EXPECT_EQ(textOf(form, "BID_XLabel"), QStringLiteral("4"));
  EXPECT_EQ(textOf(form, "BID_YLabel"), QStringLiteral("-1"));
  EXPECT_EQ(textOf(form, "BID_ZLabel"), QStringLiteral("007"));
  TAudimoRaport fresh;
  ASSERT_TRUE(fresh.FillReport(&person, &second));
  // A form used twice must equal one used once, so no text of the first result may survive the
  // second fill.
  expectSamePage(form.page(), fresh.page());
}

}  // namespace
