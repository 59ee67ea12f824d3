#include <QApplication>
#include <exception>

#include "AppFonts.h"
#include "QtDialogs.h"
#include "Session.h"
#include "StartUp.h"
#include "TFMain.h"
#include "catalogue/QtPolish.h"
#include "settings/Settings.h"
#include "shell/Dialogs.h"

namespace {

// An error that escapes an action is shown, not allowed to end the program.
class OrbantaApplication final : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
      showStandardError(QString::fromUtf8(e.what()));
    }
    return false;
  }
};

}  // namespace

int main(int argc, char** argv) {
  OrbantaApplication app(argc, argv);
  QCoreApplication::setOrganizationName(QStringLiteral("Zorvenia"));
  QCoreApplication::setApplicationName(QStringLiteral("Orbanta"));
  // Lets the desktop match the windows to the installed menu entry and its icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("orbanta"));
  appfonts::followSystem();  // before the program's own font replaces the desktop's
  QApplication::setFont(appfonts::windowDefault());

  // Standard buttons read "Tak"/"Nie" whatever the system language.
  const std::unique_ptr<QTranslator> qtPolish = catalogue::installQtPolish();

  QtDialogs dialogs;
  setDialogs(&dialogs);

  std::unique_ptr<Session> session = startup::createSession(settings::databasePath());
  if (session == nullptr) return 1;
  int status = 0;
  if (startup::run(*session)) {
    session->mainWindow().show();
    status = QApplication::exec();
  }
  // The windows, then the database, before the dialogs go.
  session.reset();
  setDialogs(nullptr);
  return status;
}
