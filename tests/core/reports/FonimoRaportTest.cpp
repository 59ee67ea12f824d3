/*
 * Checks the speech report page from its unfilled design to its filled words and colours.
 * FillReport gets a person and a result from the fixtures, and withResult swaps only the result
 * string Wyniki. The length of that string decides which of the ten part lines are in use: five
 * and eight characters each select their own set, while an empty or three-character string leaves
 * all lines black. Some tests fill one form twice on purpose, because what an earlier child's
 * result leaves on the page is what they look for.
 */
#include <gtest/gtest.h>

#include "ReportFixtures.h"
#include "reports/ReportFillError.h"
#include "reports/TFonimoRaport.h"

using namespace reports;

namespace {

// White is the colour of a hidden value: the text is still in the label but can't be seen on white
// paper, so text and colour are checked separately.
const QColor kBlack(0, 0, 0), kGrey(192, 192, 192), kWhite(255, 255, 255);
// The union of both forms. SF, MO and AR belong to the five-part and the eight-part form, SL and
// GR only to the first, and G1, G2, G3, PM and PA only to the second.
const SpeechPart kAllParts[] = {SpeechPart::SF, SpeechPart::MO, SpeechPart::AR, SpeechPart::SL, SpeechPart::GR,
                                SpeechPart::G1, SpeechPart::G2, SpeechPart::G3, SpeechPart::PM, SpeechPart::PA};

QString textOf(const TFonimoRaport& form, const char* name) { return form.page().text(QLatin1String(name)); }
QString valueOf(const TFonimoRaport& form, SpeechPart p) { return form.page().text(TFonimoRaport::valueLabel(p)); }

// Expects the line of `part` in use (black) or not (grey caption, white value).
void expectLine(const TFonimoRaport& form, SpeechPart part, bool inUse) {
  const QString cap = TFonimoRaport::captionLabel(part), value = TFonimoRaport::valueLabel(part);
  // The callers loop over parts, so the label name in the trace is what tells which line failed.
  SCOPED_TRACE(value.toStdString());
  EXPECT_EQ(form.page().color(cap), inUse ? kBlack : kGrey);
  EXPECT_EQ(form.page().color(value), inUse ? kBlack : kWhite);
}

TFonimo withResult(const char* wyniki) {
  // Starts from the full sample so that the ten answers are filled; an empty one would make
  // FillReport throw before the result is reached.
  TFonimo f = sampleFonimo();
  f.Wyniki = QString::fromUtf8(wyniki);
  return f;
}

// FillReport is not called here, so positions, fonts and texts are those a newly built form has.
TEST(FonimoRaport, Design) {
  TFonimoRaport form;
  const ReportPage& page = form.page();
  EXPECT_EQ(page.item(QStringLiteral("SurveyHeading")).topLeft, QPointF(14.8, 103.2));
  EXPECT_EQ(page.item(QStringLiteral("ResultsHeading")).topLeft, QPointF(14.8, 166.4));
  const ReportText& q10 = page.item(QStringLiteral("Pyt10Text"));
  EXPECT_EQ(q10.topLeft, QPointF(14.8, 158.8));
  EXPECT_EQ(q10.pointSize, 11);
  EXPECT_EQ(q10.text, QStringLiteral("Czy chciałbyś mówić bardziej wyraźnie?"));
  const ReportText& a4 = page.item(QStringLiteral("Pyt4Label"));
  EXPECT_EQ(a4.topLeft, QPointF(154.8, 127.0));
  EXPECT_EQ(a4.style, TextStyles(TextStyle::Bold));
  EXPECT_EQ(a4.pointSize, 11);
  EXPECT_EQ(page.text(QStringLiteral("Pyt4Text")), QStringLiteral("Czy zdarza się Ci, że się zacinasz (jąkasz)?"));
  EXPECT_EQ(page.item(QStringLiteral("NrLabel")).topLeft, QPointF(89.7, 175.9));
  EXPECT_EQ(page.item(QStringLiteral("DataBadCaption")).topLeft, QPointF(132.0, 182.3));

  // One row per part, in page order about 7.9 mm apart. The single top value serves caption and
  // value, which must stand on the same height.
  const struct {
    SpeechPart part;
    qreal top;
    const char16_t* caption;
  } lines[] = {
      {SpeechPart::SF, 192.4, u"Ocena słuchu fonemowego"},
      {SpeechPart::MO, 200.3, u"Ocena narządu motoryki mowy"},
      {SpeechPart::AR, 208.2, u"Ocena artykulacji"},
      {SpeechPart::SL, 216.2, u"Ocena słownictwa"},
      {SpeechPart::GR, 224.1, u"Ocena gramatyki"},
      {SpeechPart::G1, 232.0, u"Ocena słownictwa i gramatyki cz. I"},
      {SpeechPart::G2, 240.0, u"Ocena słownictwa i gramatyki cz. II"},
      {SpeechPart::G3, 247.9, u"Ocena słownictwa i gramatyki cz. III"},
      {SpeechPart::PM, 255.9, u"Ocena płynności mówienia"},
      {SpeechPart::PA, 263.8, u"Ocena pamięci słuchowej"},
  };
  for (const auto& l : lines) {
    const ReportText& cap = page.item(TFonimoRaport::captionLabel(l.part));
    const ReportText& value = page.item(TFonimoRaport::valueLabel(l.part));
    SCOPED_TRACE(value.name.toStdString());
    EXPECT_EQ(cap.topLeft, QPointF(13.8, l.top));
    EXPECT_EQ(cap.pointSize, 14);
    EXPECT_EQ(cap.style, TextStyles(TextStyle::Regular));
    EXPECT_EQ(cap.text, QString::fromUtf16(l.caption));
    EXPECT_EQ(value.topLeft, QPointF(111.1, l.top));
    EXPECT_EQ(value.pointSize, 14);
    EXPECT_EQ(value.style, TextStyle::Bold | TextStyle::Underline);
    // Design text only. A fill replaces it with another word or with " - ", so seeing it after a
    // fill would mean the label was not written.
    EXPECT_EQ(value.text, QStringLiteral("prawidłowo"));
    expectLine(form, l.part, true);
  }
  // Pins the naming scheme itself, since the loop above finds its items through the same two
  // functions and would not notice a changed name.
  EXPECT_EQ(TFonimoRaport::captionLabel(SpeechPart::SF), QStringLiteral("SFCap"));
  EXPECT_EQ(TFonimoRaport::valueLabel(SpeechPart::G3), QStringLiteral("G3Label"));
}

TEST(FonimoRaport, AnswersNumberAndDate) {
  TFonimoRaport form;
  const TPerson person = samplePerson();
  const TFonimo result = sampleFonimo();  // answers 0 1 2 0 1 1 0 2 1 1
  ASSERT_TRUE(form.FillReport(&person, &result));
  // The same code has different words by question: 1 reads "Czasami" in question 2 but "Nie" in
  // questions 6 and 10, and 2 reads "Nigdy" in question 3 but "Nie wiem" in question 8.
  EXPECT_EQ(textOf(form, "Pyt1Label"), QStringLiteral("Bardzo często"));
  EXPECT_EQ(textOf(form, "Pyt2Label"), QStringLiteral("Czasami"));
  EXPECT_EQ(textOf(form, "Pyt3Label"), QStringLiteral("Nigdy"));
  EXPECT_EQ(textOf(form, "Pyt6Label"), QStringLiteral("Nie"));
  EXPECT_EQ(textOf(form, "Pyt8Label"), QStringLiteral("Nie wiem"));
  EXPECT_EQ(textOf(form, "Pyt10Label"), QStringLiteral("Nie"));
  EXPECT_EQ(textOf(form, "SIDLabel"), QStringLiteral("2"));
  // The sample result has Nr 4 and the sample person has S 3, W 4 and M 5, so a mixed-up counter
  // would give 4/3 or 4/4.
  EXPECT_EQ(textOf(form, "NrLabel"), QStringLiteral("4/5"));  // the speech counter M, not S
  EXPECT_EQ(textOf(form, "DataBadLabel"), QStringLiteral("2005-05-02"));
}

TEST(FonimoRaport, FivePartForm) {
  TFonimoRaport form;
  const TPerson person = samplePerson();
  // Five characters are read in the order SF, MO, AR, SL, GR. Here 0 gives "brak", 1 "poprawna"
  // and 2 "niepoprawna".
  const TFonimo result = withResult("01201");
  ASSERT_TRUE(form.FillReport(&person, &result));
  EXPECT_EQ(valueOf(form, SpeechPart::SF), QStringLiteral("brak"));
  EXPECT_EQ(valueOf(form, SpeechPart::MO), QStringLiteral("poprawna"));
  EXPECT_EQ(valueOf(form, SpeechPart::AR), QStringLiteral("niepoprawna"));
  EXPECT_EQ(valueOf(form, SpeechPart::SL), QStringLiteral("brak"));
  EXPECT_EQ(valueOf(form, SpeechPart::GR), QStringLiteral("poprawna"));
  for (SpeechPart p : kAllParts) expectLine(form, p, partInForm(p, SpeechForm::FiveParts));
  // Stated outright, because the loop above takes its expectation from partInForm and would follow
  // a mistake made there.
  expectLine(form, SpeechPart::G1, false);
  expectLine(form, SpeechPart::PA, false);
}

TEST(FonimoRaport, EightPartForm) {
  TFonimoRaport form;
  const TPerson person = samplePerson();
  // With eight characters the fourth one belongs to G1, not to SL as in the five-part form.
  const TFonimo result = withResult("11111111");
  ASSERT_TRUE(form.FillReport(&person, &result));
  for (SpeechPart p : {SpeechPart::SF, SpeechPart::MO, SpeechPart::AR, SpeechPart::G1, SpeechPart::G2, SpeechPart::G3,
                       SpeechPart::PM, SpeechPart::PA}) {
    EXPECT_EQ(valueOf(form, p), QStringLiteral("poprawna"));
    expectLine(form, p, true);
  }
  expectLine(form, SpeechPart::SL, false);
  expectLine(form, SpeechPart::GR, false);

  // Read as SF 0, MO 1, AR 2, G1 2, G2 1, G3 1, PM 0, PA 0. The varied digits show a shifted
  // position, which eight equal ones can't.
  const TFonimo mixed = withResult("01221100");
  ASSERT_TRUE(form.FillReport(&person, &mixed));
  EXPECT_EQ(valueOf(form, SpeechPart::G1), QStringLiteral("niepoprawna"));
  EXPECT_EQ(valueOf(form, SpeechPart::G3), QStringLiteral("poprawna"));
  EXPECT_EQ(valueOf(form, SpeechPart::PA), QStringLiteral("brak"));
}

TEST(FonimoRaport, EmptyResultAfterAFormIsAllBlack) {
  TFonimoRaport form;
  const TPerson person = samplePerson();
  // This first fill turns the captions of the five unused parts grey and their values white, so
  // the empty result has to set the colours back and not just the texts.
  const TFonimo five = withResult("01201");
  ASSERT_TRUE(form.FillReport(&person, &five));
  const TFonimo empty = withResult("");
  ASSERT_TRUE(form.FillReport(&person, &empty));
  for (SpeechPart p : kAllParts) {
    EXPECT_EQ(valueOf(form, p), QStringLiteral(" - "));
    expectLine(form, p, true);
  }
}

TEST(FonimoRaport, ResultOfAnotherLengthOrCharacterShowsNothingOld) {
  TFonimoRaport form;
  const TPerson person = samplePerson();
  const TFonimo eight = withResult("22222222");
  ASSERT_TRUE(form.FillReport(&person, &eight));

  // Three characters fit neither form, so even these valid codes are not shown and each part gets
  // " - ".
  const TFonimo odd = withResult("012");
  ASSERT_TRUE(form.FillReport(&person, &odd));
  for (SpeechPart p : kAllParts) {
    EXPECT_EQ(valueOf(form, p), QStringLiteral(" - "));
    expectLine(form, p, true);
  }

  // Five characters again, so the five-part form applies: SF 1, MO x, AR 3, SL a space, GR 1. A
  // character without a word of its own is shown as it stands.
  const TFonimo strange = withResult("1x3 1");
  ASSERT_TRUE(form.FillReport(&person, &strange));
  EXPECT_EQ(valueOf(form, SpeechPart::MO), QStringLiteral("x"));
  EXPECT_EQ(valueOf(form, SpeechPart::AR), QStringLiteral("3"));
  EXPECT_EQ(valueOf(form, SpeechPart::SL), QStringLiteral(" "));
  // Hidden values hold no earlier child's words either.
  for (SpeechPart p : kAllParts) EXPECT_NE(valueOf(form, p), QStringLiteral("niepoprawna"));
  // A form filled once is the measure for the reused one: a difference in text or colour, also on
  // a hidden line, must come from the two earlier fills.
  TFonimoRaport fresh;
  ASSERT_TRUE(fresh.FillReport(&person, &strange));
  expectSamePage(form.page(), fresh.page());
}

TEST(FonimoRaport, EmptyAnswerStopsTheFillButTheResultNever) {
  for (int q = 1; q <= 10; ++q) {
    // A new form in each round, so that NrLabel still holds its design text "numer" when the fill
    // stops early.
    TFonimoRaport form;
    const TPerson person = samplePerson();
    TFonimo result = sampleFonimo();
    // Pointers to the members let the loop empty one answer at a time; question q is at index q -
    // 1.
    QString* fields[] = {&result.Pyt1, &result.Pyt2, &result.Pyt3, &result.Pyt4, &result.Pyt5,
                         &result.Pyt6, &result.Pyt7, &result.Pyt8, &result.Pyt9, &result.Pyt10};
    fields[q - 1]->clear();
    EXPECT_THROW(form.FillReport(&person, &result), ReportFillError) << q;
    EXPECT_EQ(textOf(form, "DataBadLabel"), QStringLiteral("2005-05-02"));  // written before the answers
    // The number is written after the answers, so a stopped fill leaves a partly filled page: new
    // date, old number.
    EXPECT_EQ(textOf(form, "NrLabel"), QStringLiteral("numer"));
  }
  TFonimoRaport form;
  const TPerson person = samplePerson();
  // Lengths 0, 1, 10 and 8. Neither a wrong length nor blanks in place of codes may stop the fill.
  for (const char* w : {"", "x", "0123456789", "        "}) {
    const TFonimo result = withResult(w);
    EXPECT_TRUE(form.FillReport(&person, &result)) << w;
  }
}

}  // namespace
