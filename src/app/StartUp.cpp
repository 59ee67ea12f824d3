#include "StartUp.h"

#include <QApplication>
#include <QIcon>
#include <exception>
#include <stdexcept>

#include "DatabasePreparation.h"
#include "Session.h"
#include "TFDir.h"
#include "TFMain.h"
#include "catalogue/Catalogue.h"
#include "db/DbConnection.h"
#include "settings/Settings.h"
#include "shell/Dialogs.h"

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

std::unique_ptr<Session> createSession(const QString& databasePath) {
  setApplicationIcon();
  try {
    DbConnection::setServerPasswordSource(&settings::databasePassword);
    // Created or upgraded off the window's thread; the session then opens it as it is.
    if (const QString failure = prepareDatabase(databasePath); !failure.isEmpty())
      throw std::runtime_error(failure.toStdString());
    return std::make_unique<Session>(databasePath);
  } catch (const std::exception& e) {
    showStandardError(QString::fromUtf8(e.what()));
  }
  return nullptr;
}

bool run(Session& session) {
  if (!session.login().gate()) return false;

  TFMain& main = session.mainWindow();
  if (session.folders().fileCount() > 0) {
    main.show();
    if (askQuestion(catalogue::message(catalogue::Message::ImportOffer))) main.InsertDataBtnClick();
  }
  main.showFolderAndCount();
  return true;
}

}  // namespace startup
