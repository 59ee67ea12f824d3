#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <memory>

#include "Session.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"

// A temporary user with the screening systems' folders registered, an empty
// database and the program's session created; nobody logged in.
class AppFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Creates the session (after the test has laid out its folders).
  void createInstances();
  // Ends the session: the windows, then the database.
  void destroyInstances();
  // Writes a result file (any bytes) into `folder`.
  static QString putFile(const QString& folder, const QString& name, const QByteArray& bytes = "x\r\n");
  static int countTxt(const QString& folder);
  // Lets the window's event loop run until the batch import it began has
  // ended (its boxes and summary shown); at once when none runs.
  void finishBatch();

  std::unique_ptr<TestEnvironment> env;
  std::unique_ptr<ScriptedDialogs> dialogs;
  QString resultsDir;
  QString archiveDir;
  QString startDir;
  QString databaseFile;  // where createInstances() opens the database
  bool registerFolders = true;

  std::unique_ptr<Session> session;
  // The session's windows, by the names the program gives them.
  TFMain* FMain = nullptr;
  TFDir* FDir = nullptr;
  TPassForm* PassForm = nullptr;
  TFNewPassword* FNewPassword = nullptr;
  TFDataBase* FDataBase = nullptr;
  TAudimoRaport* AudimoRaport = nullptr;
  TVisimoRaport* VisimoRaport = nullptr;
  TFonimoRaport* FonimoRaport = nullptr;
};
