/*
 * Runs the GoogleTest suite while a QCoreApplication without any GUI stays alive.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // Set before the tests run, since default-constructed QSettings picks its storage by these
  // names.
  QCoreApplication::setOrganizationName(QStringLiteral("Zorvenia"));
  QCoreApplication::setApplicationName(QStringLiteral("Orbanta"));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
