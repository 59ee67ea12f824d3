/*
 * Lays out the speech results page and fills it from a person and a result. The survey works by
 * field name, while the assessments come from one string, Wyniki, whose form decides which test
 * parts are in use. A single table of lines drives both the layout and the filling of the parts,
 * so that each part keeps its place on paper whichever form is shown.
 */
#include "reports/TFonimoRaport.h"

#include <iterator>

#include "reports/Emblems.h"
#include "results/AnswerFields.h"

using namespace reports;

namespace {

constexpr qreal kPartCaptionLeft = 13.8;
constexpr qreal kPartValueLeft = 111.1;

// One printed line of a test part; the stem is the root of both its label names.
struct PartLine {
  SpeechPart part;
  const char* stem;
  qreal top;
  const char16_t* caption;
};

// The lines of the test parts, top to bottom.
const PartLine kPartLines[kSpeechPartCount] = {
    {SpeechPart::SF, "SF", 192.4, u"Ocena słuchu fonemowego"},
    {SpeechPart::MO, "MO", 200.3, u"Ocena narządu motoryki mowy"},
    {SpeechPart::AR, "AR", 208.2, u"Ocena artykulacji"},
    {SpeechPart::SL, "SL", 216.2, u"Ocena słownictwa"},
    {SpeechPart::GR, "GR", 224.1, u"Ocena gramatyki"},
    {SpeechPart::G1, "G1", 232.0, u"Ocena słownictwa i gramatyki cz. I"},
    {SpeechPart::G2, "G2", 240.0, u"Ocena słownictwa i gramatyki cz. II"},
    {SpeechPart::G3, "G3", 247.9, u"Ocena słownictwa i gramatyki cz. III"},
    {SpeechPart::PM, "PM", 255.9, u"Ocena płynności mówienia"},
    {SpeechPart::PA, "PA", 263.8, u"Ocena pamięci słuchowej"},
};

// Looks the part up by its value, so the table can be reordered without regard to the order of the
// enum. A part with no line gets the first one, SF.
const PartLine& lineOf(SpeechPart part) {
  for (const PartLine& l : kPartLines)
    if (l.part == part) return l;
  return kPartLines[0];
}

const QString kNoAssessment = findings::kNoAssessment.text();

}  // namespace

QString TFonimoRaport::captionLabel(SpeechPart part) {
  return QLatin1String(lineOf(part).stem) + QStringLiteral("Cap");
}

QString TFonimoRaport::valueLabel(SpeechPart part) {
  return QLatin1String(lineOf(part).stem) + QStringLiteral("Label");
}

TFonimoRaport::TFonimoRaport(QObject* parent)
    : ReportForm(QStringLiteral("FonimoRaport"), QStringLiteral("Fonimo 2005"), 29.6, speechEmblem(), parent) {
  static const SurveyQuestion questions[] = {
      {111.1, u"Jak często masz problemy ze zrozumieniem tego co ktoś do Ciebie mówi?"},
      {116.4, u"Czy inni mają problemy ze zrozumieniem tego co do nich mówisz?"},
      {121.7, u"Czy często wypowiadasz się na różne tematy?"},
      {127.0, u"Czy zdarza się Ci, że się zacinasz (jąkasz)?"},
      {132.3, u"Czy ktoś zwracał Ci uwagę, że mówisz niewyraźnie?"},
      {137.6, u"Czy Twoim zdaniem mówisz prawidłowo?"},
      {142.9, u"Czy masz trudności w czytaniu?"},
      {148.2, u"Czy masz wadę zgryzu?"},
      {153.5, u"Czy masz trudności z wymówieniem jakiejś głoski?"},
      {158.8, u"Czy chciałbyś mówić bardziej wyraźnie?"},
  };
  // A question for each answer field, its label named after the field.
  static_assert(std::size(questions) == survey::kCount<TFonimo>);
  addSurvey(103.2, questions, 11, TextStyle::Bold);

  addHeading(QStringLiteral("ResultsHeading"), {14.8, 166.4}, QStringLiteral("WYNIKI TESTÓW"));
  addValue(QStringLiteral("SIDLabel"), {14.8, 175.9}, QStringLiteral("Stacja robocza"),
           QStringLiteral("numer stacji roboczej"), {14.8, 182.3});
  addValue(QStringLiteral("NrLabel"), {89.7, 175.9}, QStringLiteral("numer"), QStringLiteral("numer badania"),
           {89.7, 182.3});
  addValue(QStringLiteral("DataBadLabel"), {132.0, 175.9}, QStringLiteral("Data badania"),
           QStringLiteral("data badania"), {132.0, 182.3});

  // Lines are added for the parts of both forms, because filling can only change texts that are
  // already on the page. "prawidłowo" is the design text, shown until the first fill.
  for (const PartLine& l : kPartLines) {
    addText(captionLabel(l.part), {kPartCaptionLeft, l.top}, 14, TextStyle::Regular, QString::fromUtf16(l.caption));
    addText(valueLabel(l.part), {kPartValueLeft, l.top}, 14, TextStyle::Bold | TextStyle::Underline,
            QStringLiteral("prawidłowo"));
  }
}

bool TFonimoRaport::FillReport(const TPerson* person, const TFonimo* result) {
  if (person == nullptr || result == nullptr) return false;
  const TFonimo& r = *result;
  fillPerson(*person);
  // The date goes in before the answers are decoded, so it is already the new one if an answer
  // throws.
  setText(QStringLiteral("DataBadLabel"), r.DataBad);

  for (const RecordField<TFonimo>& f : survey::fields<TFonimo>()) {
    const QString field = QLatin1String(f.name);
    const QString& stored = survey::value(r, f);
    // The label name is the field name with "Label" added, matching the "Pyt<n>Label" texts made
    // by addSurvey.
    setDecoded(field + QStringLiteral("Label"), speechAnswer(survey::answerNumber(f.name), letterCode(stored, field)),
               stored);
  }

  setText(QStringLiteral("SIDLabel"), r.SID);
  setText(QStringLiteral("NrLabel"), examinationNumber(r.Nr, person->M));
  // Comes last, so an answer that throws leaves the assessment lines and their colours as they
  // were.
  fillAssessments(r.Wyniki);
  return true;
}

// Works in two passes: first each line is reset and coloured for the form, then the characters of
// wyniki overwrite the lines the form uses. When the form is neither of five nor of eight parts,
// the second pass is skipped and every value stays at kNoAssessment.
void TFonimoRaport::fillAssessments(const QString& wyniki) {
  const SpeechForm form = speechForm(wyniki);
  // Every line is written on every report: a line off the form holds " - "
  // (white, so unseen) rather than what an earlier report left there.
  for (const PartLine& l : kPartLines) {
    // Both colours are set in either case, because the page is reused: a line hidden by a
    // five-part report has to turn black again when an eight-part one needs it.
    const bool inUse = partInForm(l.part, form);
    setColor(captionLabel(l.part), inUse ? inUseColor() : unusedCaptionColor());
    setColor(valueLabel(l.part), inUse ? inUseColor() : unusedValueColor());
    setText(valueLabel(l.part), kNoAssessment);
  }

  // Position links the string to the parts: character 0 goes to the label of order[0], character 1
  // to that of order[1], and so on. wyniki must therefore have at least order.size() characters,
  // as QString::at does not accept an index past the end. The lambda is generic so that it can
  // take either order.
  const auto write = [&](const auto& order) {
    for (std::size_t i = 0; i < order.size(); ++i) {
      const QChar c = wyniki.at(static_cast<qsizetype>(i));
      // A character in no table is printed as it is, replacing the kNoAssessment written above.
      setDecoded(valueLabel(order[i]), speechAssessment(c), QString(c));
    }
  };
  if (form == SpeechForm::FiveParts) write(fivePartOrder());
  if (form == SpeechForm::EightParts) write(eightPartOrder());
}
