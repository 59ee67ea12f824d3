#pragma once

#include <QObject>
#include <QString>
#include <optional>
#include <span>

#include "reports/ReportPage.h"
#include "results/Records.h"

namespace reports {

// What the three report forms share: the page frame (title, emblem, the
// personal data heading), the personal data block with its decoding, and
// the way a label is written. Each form adds its own sections.
class ReportForm : public QObject {
  Q_OBJECT

 public:
  // The page as filled so far (the page design before the first fill).
  const ReportPage& page() const { return page_; }
  // The page title, for example "Wyniki badania w systemie "Audimo 2005"".
  const QString& title() const { return title_; }

 protected:
  ReportForm(const QString& objectName, const QString& systemName, qreal titleLeft, const QString& emblem,
             QObject* parent);

  // A fixed or value text at `topLeft` in Arial of the given size and style.
  void addText(const QString& name, QPointF topLeft, qreal pointSize, TextStyles style, const QString& text,
               const QColor& color = Qt::black);
  // A value in 12 point bold with its caption in 8 point italic at `captionTopLeft`;
  // the caption is named after the value, "Label" read as "Caption".
  void addValue(const QString& name, QPointF topLeft, const QString& designText, const QString& caption,
                QPointF captionTopLeft, const QColor& color = Qt::black);
  // The section heading in 14 point bold.
  void addHeading(const QString& name, QPointF topLeft, const QString& text);

  struct SurveyQuestion {
    qreal top;  // mm from the top of the page
    const char16_t* text;
  };
  // The survey section the three forms share: its heading "ANKIETA", then
  // each question ("Pyt<n>Text") with its answer label ("Pyt<n>Label").
  void addSurvey(qreal headingTop, std::span<const SurveyQuestion> questions, qreal pointSize, TextStyles answerStyle);

  // Writes the personal data block from the person record, in the order the
  // reports share. Throws ReportFillError at the first unreadable code.
  void fillPerson(const TPerson& person);
  // Writes the word of a code, or where the code is in no table the stored
  // text itself, so a label never keeps what an earlier report wrote there.
  void setDecoded(const QString& name, const std::optional<QString>& word, const QString& stored);

  void setText(const QString& name, const QString& text) { page_.setText(name, text); }
  void setColor(const QString& name, const QColor& color) { page_.setColor(name, color); }

 private:
  ReportPage page_;
  QString title_;
};

// The caption that belongs to a value label: "ImieLabel" -> "ImieCaption".
QString captionName(const QString& valueName);

}  // namespace reports
