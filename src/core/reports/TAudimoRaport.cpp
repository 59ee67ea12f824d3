/*
 * Lays out the hearing results page once, in the constructor, and later only rewrites its labels
 * from a person and a result. The two halves meet through label names: the constructor adds a text
 * under a name, and FillReport builds the same name from the record's field. Coded values go
 * through a table lookup and fall back to the stored text, while the others are written without
 * one.
 */
#include "reports/TAudimoRaport.h"

#include <iterator>

#include "reports/Emblems.h"
#include "reports/Vocabulary.h"
#include "results/AnswerFields.h"

using namespace reports;

namespace {

// Left edges in mm of the two verdict columns: the fixed test name, then the decoded verdict.
constexpr qreal kVerdictTextLeft = 32.8;
constexpr qreal kVerdictLeft = 102.7;

}  // namespace

TAudimoRaport::TAudimoRaport(QObject* parent)
    : ReportForm(QStringLiteral("AudimoRaport"), QStringLiteral("Audimo 2005"), 27.5, hearingEmblem(), parent) {
  // Each row is the top edge in mm and the question. The order must follow the answer fields,
  // since addSurvey numbers the labels by position; the assertion below compares the counts only.
  static const SurveyQuestion questions[] = {
      {116.4, u"Czy dobrze słyszysz głos nauczyciela stojącego przy tablicy?"},
      {124.4, u"Czy zdarza Ci się nie słyszeć czegoś, co słyszą Twoi koledzy? "},
      {132.3, u"Czy koledzy lub Rodzice mówią Ci, że zbyt głośno nastawiasz telewizor? "},
      {140.2, u"Czy zdarza Ci się nie usłyszeć nadjeżdżającego samochodu? "},
      {148.2, u"Czy zdarza Ci się słyszeć pisk lub szum, którego nie słyszą inni? "},
      {156.1, u"Czy badano Ci kiedyś słuch? "},
  };
  // A question for each answer field, its label named after the field.
  static_assert(std::size(questions) == survey::kCount<TAudimo>);
  addSurvey(108.0, questions, 12, TextStyle::Bold | TextStyle::Underline);

  addHeading(QStringLiteral("ResultsHeading"), {14.8, 167.2}, QStringLiteral("WYNIKI TESTÓW"));
  addValue(QStringLiteral("SIDLabel"), {14.8, 176.7}, QStringLiteral("Stacja robocza"),
           QStringLiteral("numer stacji roboczej"), {14.8, 183.1});
  addValue(QStringLiteral("KalibLabel"), {65.4, 176.7}, QStringLiteral("kalibracja"), QStringLiteral("kalibracja"),
           {65.4, 183.1});
  addValue(QStringLiteral("NrLabel"), {136.3, 176.7}, QStringLiteral("numer"), QStringLiteral("numer badania"),
           {136.3, 183.1});
  addValue(QStringLiteral("TestWordLabel"), {14.8, 190.0}, QStringLiteral("test wyrazowy"),
           QStringLiteral("test słowny"), {14.8, 196.3});
  addValue(QStringLiteral("TestIlustrLabel"), {65.4, 190.0}, QStringLiteral("test obrazkowy"),
           QStringLiteral("test ilustrowany"), {65.4, 196.3});
  addValue(QStringLiteral("DataBadLabel"), {136.3, 189.4}, QStringLiteral("Data badania"),
           QStringLiteral("data badania"), {136.3, 195.8});

  // Top to bottom the page shows BID_Z, BID_Y, BID_X. FillReport finds the labels by name, so the
  // order here sets only the position on paper.
  static const struct {
    qreal top;
    const char16_t* text;
    const char* label;
    const char16_t* design;
  } verdicts[] = {
      {224.1, u"test tonalny:", "BID_Z", u"test tonalny"},
      {233.1, u"test słowny ilustrowany:", "BID_Y", u"test ilustrowany"},
      {243.2, u"test słowny:", "BID_X", u"test słowny"},
  };
  for (const auto& v : verdicts) {
    // The stem "BID_Z" gives the fixed text "BID_ZText" and the value "BID_ZLabel". FillReport
    // rebuilds the second name from the field, so both places must change together.
    const QString stem = QLatin1String(v.label);
    addText(stem + QStringLiteral("Text"), {kVerdictTextLeft, v.top}, 16, TextStyle::Regular,
            QString::fromUtf16(v.text));
    addText(stem + QStringLiteral("Label"), {kVerdictLeft, v.top}, 16, TextStyle::Bold | TextStyle::Italic,
            QString::fromUtf16(v.design));
  }
}

bool TAudimoRaport::FillReport(const TPerson* person, const TAudimo* result) {
  if (person == nullptr || result == nullptr) return false;
  const TAudimo& r = *result;
  // The page is written in place, and a ReportFillError can leave from here or from a later code.
  // Labels written before the throw then hold the new report and the rest still hold the earlier
  // content, so a page left by a throw must not be shown.
  fillPerson(*person);

  for (const RecordField<TAudimo>& f : survey::fields<TAudimo>()) {
    const QString field = QLatin1String(f.name);
    const QString& stored = survey::value(r, f);
    // letterCode is evaluated before setDecoded runs, so an unreadable answer throws before its
    // label is touched. A readable letter that is in no table prints as stored.
    setDecoded(field + QStringLiteral("Label"), hearingAnswer(survey::answerNumber(f.name), letterCode(stored, field)),
               stored);
  }

  setText(QStringLiteral("SIDLabel"), r.SID);
  setDecoded(QStringLiteral("KalibLabel"), calibrationText(numberCode(r.Kalib, QStringLiteral("Kalib"))), r.Kalib);
  setText(QStringLiteral("NrLabel"), examinationNumber(r.Nr, person->S));
  setText(QStringLiteral("TestWordLabel"), wordTestScore(r.TestWord));
  setText(QStringLiteral("TestIlustrLabel"), wordTestScore(r.TestIlustr));

  const std::pair<const char*, const QString*> bids[] = {{"BID_X", &r.BID_X}, {"BID_Y", &r.BID_Y}, {"BID_Z", &r.BID_Z}};
  for (const auto& [name, stored] : bids) {
    const QString field = QLatin1String(name);
    setDecoded(field + QStringLiteral("Label"), hearingVerdict(numberCode(*stored, field)), *stored);
  }

  setText(QStringLiteral("DataBadLabel"), r.DataBad);
  return true;
}
