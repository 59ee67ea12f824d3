#pragma once

#include "reports/ReportForm.h"
#include "reports/Vocabulary.h"

// The speech results page: personal data, the ten-question questionnaire and
// the assessments of the test parts, on a form of five parts or of eight.
class TFonimoRaport : public reports::ReportForm {
  Q_OBJECT

 public:
  explicit TFonimoRaport(QObject* parent = nullptr);

  // Writes the page from one person and one of its speech results. False,
  // writing nothing, when either is missing; throws ReportFillError at a
  // stored answer that is empty.
  bool FillReport(const TPerson* person, const TFonimo* result);

  // The caption and value labels of a test part's line, "SFCap" and "SFLabel".
  static QString captionLabel(reports::SpeechPart part);
  static QString valueLabel(reports::SpeechPart part);

  static QColor inUseColor() { return QColor(0, 0, 0); }
  static QColor unusedCaptionColor() { return QColor(192, 192, 192); }
  static QColor unusedValueColor() { return QColor(255, 255, 255); }

 private:
  void fillAssessments(const QString& wyniki);
};
