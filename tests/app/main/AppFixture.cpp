/*
 * Gives a test its own folders, scripted dialogs and program session, and takes them down in the
 * reverse order. SetUp() stops short of the session so that a test can lay out files first;
 * createInstances() then builds it and borrows the window pointers from it, which are valid until
 * destroyInstances().
 */
#include "AppFixture.h"

#include <QEventLoop>
#include <QFile>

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
  session = startup::createSession(databaseFile);
  // A failed ASSERT leaves only this function, not the test that called it, and the window
  // pointers stay null.
  ASSERT_NE(session, nullptr);
  FMain = &session->mainWindow();
  FDir = &session->folders();
  PassForm = &session->passwordWindow();
  FNewPassword = &session->newPasswordWindow();
  FDataBase = &session->databaseWindow();
  AudimoRaport = &session->audimoReport();
  VisimoRaport = &session->visimoReport();
  FonimoRaport = &session->fonimoReport();
}

void AppFixture::destroyInstances() {
  FMain = nullptr;
  FDir = nullptr;
  PassForm = nullptr;
  FNewPassword = nullptr;
  FDataBase = nullptr;
  AudimoRaport = nullptr;
  VisimoRaport = nullptr;
  FonimoRaport = nullptr;
  session.reset();
}

void AppFixture::TearDown() {
  destroyInstances();
  dialogs.reset();
  // The session may have made a temporary folder the current one, so the process steps out before
  // env goes.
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
  // Without a running batch no signal would come to end the loop below.
  if (FMain == nullptr || !FMain->batchRunning()) return;
  QEventLoop loop;
  QObject::connect(FMain, &TFMain::batchFinished, &loop, &QEventLoop::quit);
  loop.exec();
}
