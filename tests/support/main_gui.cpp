#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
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
