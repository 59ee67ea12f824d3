#include "StartUp.h"

#include <QApplication>
#include <QIcon>
#include <exception>
#include <stdexcept>

#include "DatabasePreparation.h"
#include "Globals.h"
#include "ReportFormsPresenter.h"
#include "TFDataBase.h"
#include "TFDir.h"
#include "TFMain.h"
#include "TFNewPassword.h"
#include "TPassForm.h"
#include "catalogue/Catalogue.h"
#include "db/TDM.h"
#include "reports/TAudimoRaport.h"
#include "reports/TFonimoRaport.h"
#include "reports/TVisimoRaport.h"
#include "settings/Settings.h"
#include "shell/Dialogs.h"

TFMain* FMain = nullptr;
TDM* DM = nullptr;
TFDir* FDir = nullptr;
TPassForm* PassForm = nullptr;
TFNewPassword* FNewPassword = nullptr;
TFDataBase* FDataBase = nullptr;
TAudimoRaport* AudimoRaport = nullptr;
TVisimoRaport* VisimoRaport = nullptr;
TFonimoRaport* FonimoRaport = nullptr;

// The icons are built into the program (a static library's resources must be
// named to be linked), so that every window has one wherever it is run from.
static void registerIconResource() { Q_INIT_RESOURCE(resources); }

namespace startup {

void setApplicationIcon() {
  registerIconResource();
  QIcon icon;
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
    icon.addFile(QStringLiteral(":/icons/orbanta-%1.png").arg(size), QSize(size, size));
  QApplication::setWindowIcon(icon);
}

bool createInstances(const QString& databasePath) {
  setApplicationIcon();
  try {
    FMain = new TFMain;
    DbConnection::setServerPasswordSource(&settings::databasePassword);
    // Created or upgraded off the window's thread; the data module then opens it as it is.
    if (const QString failure = prepareDatabase(databasePath); !failure.isEmpty())
      throw std::runtime_error(failure.toStdString());
    DM = new TDM(databasePath);
    FDir = new TFDir(FMain);
    PassForm = new TPassForm(*DM, FMain);
    FNewPassword = new TFNewPassword(FMain);
    PassForm->setChangeWindow(FNewPassword);
    FDataBase = new TFDataBase(DM->connection(), FMain);
    AudimoRaport = new TAudimoRaport(FMain);
    VisimoRaport = new TVisimoRaport(FMain);
    FonimoRaport = new TFonimoRaport(FMain);
    FDataBase->setReportPresenter(new ReportFormsPresenter(*AudimoRaport, *VisimoRaport, *FonimoRaport, FDataBase));
  } catch (const std::exception& e) {
    showStandardError(QString::fromUtf8(e.what()));
    destroyInstances();
    return false;
  }
  return true;
}

bool run() {
  if (!DM->loginFlag) PassForm->exec();
  if (!DM->loginFlag) return false;

  if (FDir->fileCount() > 0) {
    FMain->show();
    if (askQuestion(catalogue::message(catalogue::Message::ImportOffer))) FMain->InsertDataBtnClick();
  }
  FMain->showFolderAndCount();
  return true;
}

void destroyInstances() {
  // The windows are children of the main window and go with it.
  delete FMain;
  FMain = nullptr;
  FonimoRaport = nullptr;
  VisimoRaport = nullptr;
  AudimoRaport = nullptr;
  FDataBase = nullptr;
  FNewPassword = nullptr;
  PassForm = nullptr;
  FDir = nullptr;
  delete DM;
  DM = nullptr;
}

}  // namespace startup
