/*
 * Builds the windows of one run around a shared connection and login, then links them through
 * pointers and references once both ends exist.
 */
#include "Session.h"

#include "ReportFormsPresenter.h"
#include "TFDataBase.h"
#include "TFDir.h"
#include "TFMain.h"
#include "TFNewPassword.h"
#include "TPassForm.h"
#include "db/DbConnection.h"
#include "reports/TAudimoRaport.h"
#include "reports/TFonimoRaport.h"
#include "reports/TVisimoRaport.h"

bool Login::gate() {
  // exec() blocks until the dialog closes and its result is ignored: loggedIn_ alone decides, so
  // cancelling gives false.
  if (!loggedIn_ && window_ != nullptr) window_->exec();
  return loggedIn_;
}

Session::Session(const QString& databasePath)
    : db_(std::make_unique<DbConnection>(databasePath, DbConnection::kDefaultBusyTimeoutMs)) {
  main_ = std::make_unique<TFMain>(*db_, login_);
  dir_ = new TFDir(main_.get());
  passForm_ = new TPassForm(login_, main_.get());
  // Until this call gate() has no window to show and just answers false.
  login_.setWindow(passForm_);
  newPassword_ = new TFNewPassword(main_.get());
  passForm_->setChangeWindow(newPassword_);
  database_ = new TFDataBase(*db_, main_.get());
  audimo_ = new TAudimoRaport(main_.get());
  visimo_ = new TVisimoRaport(main_.get());
  fonimo_ = new TFonimoRaport(main_.get());
  // Dereferences the three report pointers, so it must come after they are made.
  database_->setReportPresenter(new ReportFormsPresenter(*audimo_, *visimo_, *fonimo_, database_, databasePath));
  main_->setWindows(*dir_, *database_);
}

Session::~Session() {
  // The windows first: a batch or a sending still running stops and is waited for.
  main_.reset();
}
