/*
 * Lays out the parts common to the report forms: title, emblem, personal data and survey, all as
 * named texts on one page. The constructor places the personal labels with sample texts, and
 * fillPerson later replaces those by name, so a name used in one must match the other. Captions
 * get their names from their values through captionName, which readers of the page use as well.
 * Positions are millimetres from the paper's corner and text sizes are points.
 */
#include "reports/ReportForm.h"

#include "reports/Emblems.h"
#include "reports/Vocabulary.h"

namespace reports {

namespace {

constexpr qreal kTitleTop = 10.6;
constexpr qreal kTitleSize = 20;
constexpr qreal kHeadingSize = 14;
constexpr qreal kValueSize = 12;
constexpr qreal kCaptionSize = 8;
constexpr qreal kPersonCaptionDrop = 6.3;  // mm between a personal value and its caption
// Left, top, width and height: the box ends at 199.2 mm across and 38.4 mm down.
const QRectF kPictureBox(171.4, 10.6, 27.8, 27.8);

// Columns and rows of the personal data block.
constexpr qreal kCol1 = 14.8, kCol2 = 76.2, kCol3 = 160.9;
// Row spacing must leave room for the captions: the first row's stand at 48.7 + 6.3 = 55.0, above
// the second row at 61.4.
constexpr qreal kRow1 = 48.7, kRow2 = 61.4, kRow3 = 75.7, kRow4 = 90.0;

}  // namespace

// "KodLabel" gives "KodCaption" and "KontrastLabelR" gives "KontrastCaptionR". A name without
// "Label" comes back unchanged, so its value and caption would share one name.
QString captionName(const QString& valueName) {
  QString name = valueName;
  return name.replace(QLatin1String("Label"), QLatin1String("Caption"));
}

ReportForm::ReportForm(const QString& objectName, const QString& systemName, qreal titleLeft, const QString& emblem,
                       QObject* parent)
    : QObject(parent), title_(QStringLiteral("Wyniki badania w systemie \"%1\"").arg(systemName)) {
  setObjectName(objectName);
  // Registers the emblem resources before the page is given a path into them.
  initEmblems();
  addText(QStringLiteral("TitleText"), {titleLeft, kTitleTop}, kTitleSize, TextStyle::Bold, title_);
  page_.setPicture({kPictureBox, emblem});
  addHeading(QStringLiteral("PersonHeading"), {kCol1, 31.8}, QStringLiteral("DANE OSOBOWE"));

  // `design` is the text a label shows until a person is filled in; `caption` stays as it is.
  struct PersonValue {
    const char* name;
    qreal left, top;
    const char16_t* caption;
    const char16_t* design;
  };
  static const PersonValue values[] = {
      {"ImieLabel", kCol1, kRow1, u"imię", u"ImieLabel"},
      {"NazwiskoLabel", kCol2, kRow1, u"nazwisko", u"Nazwisko"},
      {"PESELLabel", kCol3, kRow1, u"PESEL", u"00000000000"},
      {"WojewodztwoLabel", kCol1, kRow2, u"województwo", u"Województwo"},
      {"ZamieszkanieLabel", kCol2, kRow2, u"miejsce zamieszkania", u"miejsce zamieszkania"},
      {"PlecLabel", kCol3, kRow2, u"płeć", u"Płeć"},
      {"SzkolaLabel", kCol1, kRow3, u"szkoła", u"szkoła"},
      {"SzkolaNrLabel", kCol2, kRow3, u"numer szkoły", u"numer szkoły"},
      {"KodLabel", kCol3, kRow3, u"kod pocztowy", u"kod pocztowy"},
      {"OcenaLabel", kCol1, kRow4, u"ocena wyników w nauce", u"Ocena nauki"},
      {"PowtarzaLabel", kCol2, kRow4, u"czy powtarza klasę?", u"powtarza"},
  };
  for (const PersonValue& v : values)
    addValue(QLatin1String(v.name), {v.left, v.top}, QString::fromUtf16(v.design), QString::fromUtf16(v.caption),
             {v.left, v.top + kPersonCaptionDrop});
}

void ReportForm::addText(const QString& name, QPointF topLeft, qreal pointSize, TextStyles style, const QString& text,
                         const QColor& color) {
  page_.add({name, topLeft, pointSize, style, color, text});
}

// Adds two texts, the value and its caption, in the same colour; only the value's name has to be
// passed, as the caption's follows from it.
void ReportForm::addValue(const QString& name, QPointF topLeft, const QString& designText, const QString& caption,
                          QPointF captionTopLeft, const QColor& color) {
  addText(name, topLeft, kValueSize, TextStyle::Bold, designText, color);
  addText(captionName(name), captionTopLeft, kCaptionSize, TextStyle::Italic, caption, color);
}

void ReportForm::addHeading(const QString& name, QPointF topLeft, const QString& text) {
  addText(name, topLeft, kHeadingSize, TextStyle::Bold, text);
}

// Lays each question beside its answer at the same height. The answer starts with a sample
// wording, to be replaced by name when a result is filled.
void ReportForm::addSurvey(qreal headingTop, std::span<const SurveyQuestion> questions, qreal pointSize,
                           TextStyles answerStyle) {
  constexpr qreal kQuestionLeft = 14.8;
  constexpr qreal kAnswerLeft = 154.8;
  addHeading(QStringLiteral("SurveyHeading"), {kQuestionLeft, headingTop}, QStringLiteral("ANKIETA"));
  int n = 1;
  for (const SurveyQuestion& q : questions) {
    // Numbering follows the order of the span, from 1: the first question becomes Pyt1Text and its
    // answer Pyt1Label, so reordering the questions renames the labels.
    const QString no = QString::number(n++);
    addText(QStringLiteral("Pyt%1Text").arg(no), {kQuestionLeft, q.top}, pointSize, TextStyle::Regular,
            QString::fromUtf16(q.text));
    addText(QStringLiteral("Pyt%1Label").arg(no), {kAnswerLeft, q.top}, pointSize, answerStyle,
            QStringLiteral("Sprawia mi to kłopoty"));
  }
}

// A code that was read but has no word in the vocabulary is shown as stored, so the page does not
// hide it.
void ReportForm::setDecoded(const QString& name, const std::optional<QString>& word, const QString& stored) {
  setText(name, word ? *word : stored);
}

// Labels are set one after another, and a value that cannot be read as a code stops the fill with
// ReportFillError. The labels below it then still hold their earlier texts, so a page whose fill
// failed must not be shown or read.
void ReportForm::fillPerson(const TPerson& p) {
  setText(QStringLiteral("ImieLabel"), p.Imie);
  setText(QStringLiteral("NazwiskoLabel"), p.Nazwisko);
  setText(QStringLiteral("PESELLabel"), p.PESEL);
  setText(QStringLiteral("PlecLabel"), sexText(p.Plec));
  // The code is read before the label is touched, and the field's name goes along so that an error
  // can say which field was at fault.
  setDecoded(QStringLiteral("WojewodztwoLabel"), provinceName(letterCode(p.Wojewodztwo, QStringLiteral("Wojewodztwo"))),
             p.Wojewodztwo);
  setDecoded(QStringLiteral("ZamieszkanieLabel"),
             residenceName(numberCode(p.Zamieszkanie, QStringLiteral("Zamieszkanie"))), p.Zamieszkanie);
  setText(QStringLiteral("KodLabel"), p.Kod);
  setDecoded(QStringLiteral("SzkolaLabel"), schoolKindName(letterCode(p.Szkola, QStringLiteral("Szkola"))), p.Szkola);
  setText(QStringLiteral("SzkolaNrLabel"), QString::number(p.SzkolaNr));
  setDecoded(QStringLiteral("OcenaLabel"), gradeName(numberCode(p.Ocena, QStringLiteral("Ocena"))), p.Ocena);
  setDecoded(QStringLiteral("PowtarzaLabel"), repeatsName(letterCode(p.Powtarza, QStringLiteral("Powtarza"))),
             p.Powtarza);
}

}  // namespace reports
