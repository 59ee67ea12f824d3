/*
 * Lays out the vision results page once, in the constructor, and fills it from one person and one
 * result in FillReport. The two halves are tied only by label names: what the constructor adds as
 * "SIDLabel" FillReport sets under the same text, so a renamed label must change in both. Stored
 * codes pass through the Vocabulary.h functions on their way to the labels. Those throw at an
 * unreadable code, which ends the fill midway with the earlier labels already written.
 */
#include "reports/TVisimoRaport.h"

#include <iterator>

#include "reports/Emblems.h"
#include "reports/Vocabulary.h"
#include "results/AnswerFields.h"

using namespace reports;

namespace {

constexpr qreal kTestTextLeft = 13.8;

}  // namespace

TVisimoRaport::TVisimoRaport(QObject* parent)
    : ReportForm(QStringLiteral("VisimoRaport"), QStringLiteral("Visimo 2005"), 25.4, visionEmblem(), parent) {
  // The assertion below compares only the counts, so the order here must be kept by hand: row n
  // has to ask what visionAnswer decodes for question n.
  static const SurveyQuestion questions[] = {
      {116.4, u"Czy dobrze widzisz wszystko co nauczyciel pisze na tablicy?"},
      {124.4, u"Gdzie zwykle siedzisz podczas lekcji?"},
      {132.3, u"Czy koledzy lub rodzice mówią Ci, że siadasz za blisko telewizora?"},
      {140.2, u"Czy zdarza Ci się nie rozpoznać znajomej osoby na ulicy?"},
      {148.2, u"Czy zdarza Ci się, że pod koniec dnia pieką Cię oczy lub boli głowa?"},
      {156.1, u"Czy nosisz okulary?"},
  };
  // A question for each answer field, its label named after the field.
  static_assert(std::size(questions) == survey::kCount<TVisimo>);
  addSurvey(108.0, questions, 12, TextStyle::Bold | TextStyle::Underline);

  addHeading(QStringLiteral("ResultsHeading"), {14.8, 167.2}, QStringLiteral("WYNIKI TESTÓW"));
  addValue(QStringLiteral("SIDLabel"), {14.8, 176.7}, QStringLiteral("Stacja robocza"),
           QStringLiteral("numer stacji roboczej"), {14.8, 183.1});
  addValue(QStringLiteral("NrLabel"), {136.3, 176.7}, QStringLiteral("numer"), QStringLiteral("numer badania"),
           {136.3, 183.1});
  addValue(QStringLiteral("DataBadLabel"), {136.3, 189.4}, QStringLiteral("Data badania"),
           QStringLiteral("data badania"), {136.3, 195.8});

  addText(QStringLiteral("KontrastText"), {kTestTextLeft, 211.4}, 16, TextStyle::Regular,
          QStringLiteral("test różnicowania kontrastu:"));
  addValue(QStringLiteral("KontrastLabelR"), {96.3, 212.7}, QStringLiteral("kontrast prawy"),
           QStringLiteral("oko prawe"), {96.3, 217.5}, rightEyeColor());
  addValue(QStringLiteral("KontrastLabelL"), {150.8, 212.7}, QStringLiteral("kontrast lewy"),
           QStringLiteral("oko lewe"), {150.8, 217.5}, leftEyeColor());

  addText(QStringLiteral("DaltonText"), {kTestTextLeft, 228.3}, 16, TextStyle::Regular,
          QStringLiteral("test widzenia barwnego:"));
  addValue(QStringLiteral("DaltonTypeLabel"), {81.2, 228.9}, QStringLiteral("Data badania"),
           QStringLiteral("rodzaj testu"), {81.2, 235.5});
  addText(QStringLiteral("DaltonResultLabel"), {118.0, 228.9}, 12, TextStyle::Bold, QStringLiteral("wynik"));

  addText(QStringLiteral("AnaglifText"), {kTestTextLeft, 249.5}, 16, TextStyle::Regular,
          QStringLiteral("test widzenia stereoskopowego:"));
  // Label names count from 1 while the array counts from 0: i = 0 puts "Anaglif1Label" at 98.2.
  // FillReport builds the same names.
  const qreal plates[] = {98.2, 125.1, 153.2};
  for (int i = 0; i < 3; ++i) {
    const QString no = QString::number(i + 1);
    addValue(QStringLiteral("Anaglif%1Label").arg(no), {plates[i], 250.0}, QStringLiteral("Dobrze"),
             QStringLiteral("plansza %1").arg(no), {plates[i], 256.6});
  }
}

bool TVisimoRaport::FillReport(const TPerson* person, const TVisimo* result) {
  if (person == nullptr || result == nullptr) return false;
  const TVisimo& r = *result;
  fillPerson(*person);

  // For "Pyt3" holding "b", letterCode gives B, visionAnswer looks up question 3 with B, and
  // "Pyt3Label" is set. An empty answer throws, naming the field. A letter without an answer, such
  // as C at question 6, gives nullopt, and the stored text goes along for that case.
  for (const RecordField<TVisimo>& f : survey::fields<TVisimo>()) {
    const QString field = QLatin1String(f.name);
    const QString& stored = survey::value(r, f);
    setDecoded(field + QStringLiteral("Label"), visionAnswer(survey::answerNumber(f.name), letterCode(stored, field)),
               stored);
  }

  setText(QStringLiteral("SIDLabel"), r.SID);
  // The second number comes from the person, not the result: Nr 2 with W 3 gives "2/3".
  setText(QStringLiteral("NrLabel"), examinationNumber(r.Nr, person->W));

  // One stored text holds the scores of both eyes, so each label reads its own part of it.
  setText(QStringLiteral("KontrastLabelR"), contrastLabel(r.Kontrast, Eye::Right));
  setText(QStringLiteral("KontrastLabelL"), contrastLabel(r.Kontrast, Eye::Left));

  const ColourTest colour = colourTest(r.Dalton);
  setText(QStringLiteral("DaltonTypeLabel"), colour.type);
  setText(QStringLiteral("DaltonResultLabel"), colour.result);

  // Only a number outside 0 to 7 gives nullopt, and then the stored text itself stands at all
  // three plates: "9" shows as 9, 9, 9. An empty text shows dashes instead.
  const std::optional<std::array<QString, 3>> plates = stereoPlates(r.Anaglif);
  for (int i = 0; i < 3; ++i) setText(QStringLiteral("Anaglif%1Label").arg(i + 1), plates ? (*plates)[i] : r.Anaglif);

  setText(QStringLiteral("DataBadLabel"), r.DataBad);
  return true;
}
