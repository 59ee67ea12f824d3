#include "ReportFormsPresenter.h"

#include "ReportPreviewDialog.h"
#include "reports/DocumentFileName.h"
#include "reports/TAudimoRaport.h"
#include "reports/TFonimoRaport.h"
#include "reports/TVisimoRaport.h"

ReportFormsPresenter::ReportFormsPresenter(TAudimoRaport& audimo, TVisimoRaport& visimo, TFonimoRaport& fonimo,
                                           QWidget* window, const QString& databaseInUse)
    : QObject(window),
      audimo_(audimo),
      visimo_(visimo),
      fonimo_(fonimo),
      window_(window),
      databaseInUse_(databaseInUse) {}

ReportFormsPresenter::~ReportFormsPresenter() {
  for (const QPointer<ReportPreviewDialog>& p : std::as_const(open_))
    if (p) p->close();
}

bool ReportFormsPresenter::presentAudimo(const TPerson& person, const TAudimo& result) {
  const QString name =
      reports::personReportFileName(person.Nazwisko, person.Imie, QStringLiteral("Audimo"), result.DataBad);
  return present(audimo_, name, [&] { return audimo_.FillReport(&person, &result); });
}

bool ReportFormsPresenter::presentVisimo(const TPerson& person, const TVisimo& result) {
  const QString name =
      reports::personReportFileName(person.Nazwisko, person.Imie, QStringLiteral("Visimo"), result.DataBad);
  return present(visimo_, name, [&] { return visimo_.FillReport(&person, &result); });
}

bool ReportFormsPresenter::presentFonimo(const TPerson& person, const TFonimo& result) {
  const QString name =
      reports::personReportFileName(person.Nazwisko, person.Imie, QStringLiteral("Fonimo"), result.DataBad);
  return present(fonimo_, name, [&] { return fonimo_.FillReport(&person, &result); });
}

ReportPreviewDialog* ReportFormsPresenter::openPreview(const reports::ReportForm& form) const {
  const QPointer<ReportPreviewDialog> open = open_.value(&form);
  return open && open->isVisible() ? open.data() : nullptr;
}

bool ReportFormsPresenter::present(reports::ReportForm& form, const QString& fileName,
                                   const std::function<bool()>& fill) {
  // A fill that stops throws to the show action, which reports it; no preview then.
  if (!fill()) return false;

  if (ReportPreviewDialog* open = openPreview(form)) {
    open->raise();
    open->activateWindow();
    return true;
  }

  // A window of its own, not a loop of its own: previews of the three
  // systems open and close in any order. The preview keeps a copy of the
  // page, so the records may go as soon as this returns; it goes away when
  // closed, or with the window it belongs to.
  auto* preview = new ReportPreviewDialog(form.page(), form.title(), window_);
  preview->setFileName(fileName);
  preview->setDatabaseInUse(databaseInUse_);
  preview->setAttribute(Qt::WA_DeleteOnClose);
  preview->setWindowModality(Qt::NonModal);
  open_.insert(&form, preview);
  connect(preview, &QDialog::finished, this, [this, key = &form, preview] {
    if (open_.value(key) == preview) open_.remove(key);
  });
  preview->show();
  Q_EMIT previewOpened(preview);
  return true;
}
