#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  // The windows are tried on a screen of 1920x1080 (the offscreen platform's
  // own is 800x800, smaller than the database window), or the one of
  // support/screens that ORBANTA_TEST_SCREEN names, scaled by
  // ORBANTA_TEST_SCALE. Wine hands no QT_ variable on to a program: these
  // are set here.
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (platform.isEmpty() || platform == "offscreen") {
    QByteArray screen = qgetenv("ORBANTA_TEST_SCREEN");
    if (screen.isEmpty()) screen = "1920x1080";
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" ORBANTA_TEST_SCREENS "/" + screen + ".json");
  }
  if (!qEnvironmentVariableIsEmpty("ORBANTA_TEST_SCALE")) qputenv("QT_SCALE_FACTOR", qgetenv("ORBANTA_TEST_SCALE"));
  // The window tests never reach the machine's printers: a print dialog
  // would choose the default printer over the file a test prints into, and
  // send the test's pages to it. A print server that is not there leaves
  // printing into a file alone.
  qputenv("CUPS_SERVER", "/nonexistent/orbanta-tests/cups.sock");
  QApplication app(argc, argv);
  QCoreApplication::setOrganizationName(QStringLiteral("Zorvenia"));
  QCoreApplication::setApplicationName(QStringLiteral("Orbanta"));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
