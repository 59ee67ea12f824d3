#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>

#include "ReportPresenter.h"

class QWidget;
class ReportPreviewDialog;
class TAudimoRaport;
class TVisimoRaport;
class TFonimoRaport;
namespace reports {
class ReportForm;
}

// Fills the system's report form and shows its page in a preview window,
// returning at once. One preview per form at a time: showing a form whose
// preview is open fills the form anew and brings that preview to the front,
// which keeps the page it was opened with. The previews neither block the
// window they belong to nor each other: the other systems' reports can be
// shown meanwhile, and each preview is closed when the operator likes.
class ReportFormsPresenter : public QObject, public ReportPresenter {
  Q_OBJECT

 public:
  // `window`: the window the previews belong to (and stay usable beside);
  // `databaseInUse`: the database the pages come from, never saved over.
  ReportFormsPresenter(TAudimoRaport& audimo, TVisimoRaport& visimo, TFonimoRaport& fonimo, QWidget* window,
                       const QString& databaseInUse);
  ~ReportFormsPresenter() override;

  bool presentAudimo(const TPerson& person, const TAudimo& result) override;
  bool presentVisimo(const TPerson& person, const TVisimo& result) override;
  bool presentFonimo(const TPerson& person, const TFonimo& result) override;

  // The open preview of a form, or nullptr.
  ReportPreviewDialog* openPreview(const reports::ReportForm& form) const;

 Q_SIGNALS:
  // A preview has been shown.
  void previewOpened(ReportPreviewDialog* preview);

 private:
  bool present(reports::ReportForm& form, const QString& fileName, const std::function<bool()>& fill);

  TAudimoRaport& audimo_;
  TVisimoRaport& visimo_;
  TFonimoRaport& fonimo_;
  QPointer<QWidget> window_;
  QString databaseInUse_;
  QHash<const reports::ReportForm*, QPointer<ReportPreviewDialog>> open_;
};
