#pragma once

#include "reports/ReportForm.h"

// The vision results page: personal data, the six-question questionnaire,
// and the contrast, colour vision and stereoscopic tests.
class TVisimoRaport : public reports::ReportForm {
  Q_OBJECT

 public:
  explicit TVisimoRaport(QObject* parent = nullptr);

  // Writes the page from one person and one of its vision results. False,
  // writing nothing, when either is missing; throws ReportFillError at a
  // stored value that cannot be read as its code.
  bool FillReport(const TPerson* person, const TVisimo* result);

  static QColor rightEyeColor() { return QColor(255, 0, 0); }
  static QColor leftEyeColor() { return QColor(0, 128, 0); }
};
