#include "AppFixture.h"

#include <QEventLoop>
#include <QFile>

#include "Globals.h"
#include "StartUp.h"
#include "TFMain.h"

void AppFixture::SetUp() {
  startDir = QDir::currentPath();
  env = std::make_unique<TestEnvironment>();
  dialogs = std::make_unique<ScriptedDialogs>();
  resultsDir = env->makeDir(QStringLiteral("wyniki"));
  archiveDir = env->makeDir(QStringLiteral("archiwum"));
  databaseFile = env->dataDir() + QStringLiteral("/orbanta.sqlite");
}

void AppFixture::createInstances() {
  if (registerFolders) env->writeSystemFolders(archiveDir, resultsDir);
  ASSERT_TRUE(startup::createInstances(databaseFile));
}

void AppFixture::TearDown() {
  startup::destroyInstances();
  dialogs.reset();
  QDir::setCurrent(startDir);
  env.reset();
}

QString AppFixture::putFile(const QString& folder, const QString& name, const QByteArray& bytes) {
  const QString path = folder + QLatin1Char('/') + name;
  TestEnvironment::writeFile(path, bytes);
  return path;
}

int AppFixture::countTxt(const QString& folder) {
  return static_cast<int>(QDir(folder).entryList({QStringLiteral("*.txt")}, QDir::Files).size());
}

void AppFixture::finishBatch() {
  if (FMain == nullptr || !FMain->batchRunning()) return;
  QEventLoop loop;
  QObject::connect(FMain, &TFMain::batchFinished, &loop, &QEventLoop::quit);
  loop.exec();
}
