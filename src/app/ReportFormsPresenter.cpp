#include "ReportFormsPresenter.h"

#include <QEventLoop>

#include "ReportPreviewDialog.h"
#include "reports/TAudimoRaport.h"
#include "reports/TFonimoRaport.h"
#include "reports/TVisimoRaport.h"

ReportFormsPresenter::ReportFormsPresenter(TAudimoRaport& audimo, TVisimoRaport& visimo, TFonimoRaport& fonimo,
                                           QWidget* window)
    : QObject(window), audimo_(audimo), visimo_(visimo), fonimo_(fonimo), window_(window) {}

ReportFormsPresenter::~ReportFormsPresenter() {
  for (const QPointer<ReportPreviewDialog>& p : std::as_const(open_))
    if (p) p->reject();
}

bool ReportFormsPresenter::presentAudimo(const TPerson& person, const TAudimo& result) {
  return present(audimo_, [&] { return audimo_.FillReport(&person, &result); });
}

bool ReportFormsPresenter::presentVisimo(const TPerson& person, const TVisimo& result) {
  return present(visimo_, [&] { return visimo_.FillReport(&person, &result); });
}

bool ReportFormsPresenter::presentFonimo(const TPerson& person, const TFonimo& result) {
  return present(fonimo_, [&] { return fonimo_.FillReport(&person, &result); });
}

ReportPreviewDialog* ReportFormsPresenter::openPreview(const reports::ReportForm& form) const {
  return open_.value(&form);
}

bool ReportFormsPresenter::present(reports::ReportForm& form, const std::function<bool()>& fill) {
  // A fill that stops throws to the show action, which reports it; no preview then.
  if (!fill()) return false;

  if (ReportPreviewDialog* open = openPreview(form)) {
    open->raise();
    open->activateWindow();
    return true;
  }

  // The preview takes a copy of the page; the records are not used after this.
  // It lives on the heap: closing the program while it waits takes it away
  // with the window it belongs to.
  const QPointer<ReportPreviewDialog> preview = new ReportPreviewDialog(form.page(), form.title(), window_);
  preview->setWindowModality(Qt::NonModal);
  open_.insert(&form, preview);
  QEventLoop loop;
  connect(preview, &QDialog::finished, &loop, &QEventLoop::quit);
  connect(preview, &QObject::destroyed, &loop, &QEventLoop::quit);
  preview->show();
  Q_EMIT previewOpened(preview);
  const QPointer<ReportFormsPresenter> self(this);
  if (preview && preview->isVisible()) loop.exec();
  if (!self) return true;
  open_.remove(&form);
  if (preview) preview->deleteLater();
  return true;
}
