#pragma once

#include "results/Records.h"

// Where the database window's show actions hand over once a person and one
// result are loaded: fill the system's report form from the two records and
// show its preview. The preview is a window of its own that keeps a copy of
// the page: a presenter returns once it is shown.
//
// Each present* answers false when the report form refused to be filled (the
// window then says so); it may throw std::exception when filling stops with
// an error (the window shows it and leaves the records in the data module's
// slots). The records belong to the data module: a presenter must not keep
// them or touch them after the page is filled, because the show action
// releases them when the presenter returns.
class ReportPresenter {
 public:
  virtual ~ReportPresenter() = default;
  virtual bool presentAudimo(const TPerson& person, const TAudimo& result) = 0;
  virtual bool presentVisimo(const TPerson& person, const TVisimo& result) = 0;
  virtual bool presentFonimo(const TPerson& person, const TFonimo& result) = 0;
};

// Until the report forms can be shown: loading is all a show action does.
class LoadOnlyPresenter final : public ReportPresenter {
 public:
  bool presentAudimo(const TPerson&, const TAudimo&) override { return true; }
  bool presentVisimo(const TPerson&, const TVisimo&) override { return true; }
  bool presentFonimo(const TPerson&, const TFonimo&) override { return true; }
};
