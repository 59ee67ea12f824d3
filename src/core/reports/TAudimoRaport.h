#pragma once

#include "reports/ReportForm.h"

// The hearing results page: personal data, the six-question questionnaire,
// the word test scores, calibration and the three test verdicts.
class TAudimoRaport : public reports::ReportForm {
  Q_OBJECT

 public:
  explicit TAudimoRaport(QObject* parent = nullptr);

  // Writes the page from one person and one of its hearing results. False,
  // writing nothing, when either is missing; throws ReportFillError at a
  // stored value that cannot be read as its code.
  bool FillReport(const TPerson* person, const TAudimo* result);
};
