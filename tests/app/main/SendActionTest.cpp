// A station working on its own file sends its results to its server from
// the main window.

#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include "AppFixture.h"
#include "Globals.h"
#include "PanelButton.h"
#include "TFMain.h"
#include "core/db/RawDb.h"
#include "db/TDM.h"
#include "results/Windows1250.h"
#include "support/TestServer.h"

namespace {

QByteArray hearingFile(const QString& pesel) {
  return windows1250::encode(QStringLiteral("KS_104_3_W_Łucja_Żak_11_22_33_K_%1_P_2_4_N_A_B_C_A_B_A_;_TestTonalny_L_1_"
                                            "R_2_;_Test1word_100_;_BID_013_;_Kalib_1_;_NrSzkoly_12_Kod_00-950_\r\n")
                                 .arg(pesel));
}

class SendAction : public AppFixture {
 protected:
  // Opens the window on result files of the children `pesels` and imports
  // them: their results wait to be sent.
  void openWithWaiting(const QStringList& pesels) {
    for (qsizetype i = 0; i < pesels.size(); ++i)
      putFile(resultsDir, QStringLiteral("%1.txt").arg(i + 1), hearingFile(pesels[i]));
    createInstances();
    DM->loginFlag = true;
    FMain->InsertDataBtnClick();
    finishBatch();
    dialogs->clear();
  }
  EngineDatabase server{TestEngine::PostgreSQL, QDir::tempPath()};
};

TEST_F(SendAction, WithoutAServerTheWindowHasNoSendButtonNorCount) {
  openWithWaiting({QStringLiteral("90010112345")});
  EXPECT_TRUE(FMain->SendBtn->isHidden());
  EXPECT_TRUE(FMain->SendPanel->isHidden());
}

TEST_F(SendAction, TheSendButtonSendsTheWaitingResultsAndTheCountGoes) {
  SKIP_WITHOUT_ENGINE(server);
  env->writeProgramSettings("[Database]\nSEND_TO=" + server.alias().toUtf8() + "\n");
  openWithWaiting({QStringLiteral("90010112345"), QStringLiteral("90010112346")});
  EXPECT_FALSE(FMain->SendBtn->isHidden());
  EXPECT_FALSE(FMain->SendPanel->isHidden());
  EXPECT_EQ(FMain->SendPanel->text(), QStringLiteral("Do wysłania: 2"));

  bool progressShown = false, buttonsDisabled = false, countGoneBehindTheSummary = false;
  dialogs->onBox = [&](const ScriptedDialogs::Box&) {
    progressShown = !FMain->SendProgress->isHidden();
    buttonsDisabled = !FMain->InsertDataBtn->isEnabled();
    countGoneBehindTheSummary = FMain->SendPanel->isHidden();
  };
  FMain->SendBtnClick();
  EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("Wysłano wyników: 2, już były na serwerze: 0, odrzucone: 0")});
  EXPECT_TRUE(progressShown);
  EXPECT_TRUE(buttonsDisabled);
  EXPECT_TRUE(countGoneBehindTheSummary);
  EXPECT_TRUE(FMain->SendProgress->isHidden());
  EXPECT_TRUE(FMain->InsertDataBtn->isEnabled());
  EXPECT_TRUE(FMain->SendPanel->isHidden());
  EXPECT_EQ(RawDb(server.alias()).value(QStringLiteral("SELECT COUNT(*) FROM audimo")).toInt(), 2);
}

// Another program writes to the station's file for three seconds: the
// sending waits for it, as an import does, and records what it sent.
TEST_F(SendAction, AStationLockedForAMomentIsWaitedFor) {
  SKIP_WITHOUT_ENGINE(server);
  env->writeProgramSettings("[Database]\nSEND_TO=" + server.alias().toUtf8() + "\n");
  openWithWaiting({QStringLiteral("90010112345"), QStringLiteral("90010112346")});
  RawDb locker(DM->databasePath());
  locker.run(QStringLiteral("BEGIN EXCLUSIVE"));
  QTimer::singleShot(3000, [&] { locker.run(QStringLiteral("COMMIT")); });
  FMain->SendBtnClick();
  EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("Wysłano wyników: 2, już były na serwerze: 0, odrzucone: 0")});
  EXPECT_TRUE(FMain->SendPanel->isHidden());
  EXPECT_EQ(RawDb(server.alias()).value(QStringLiteral("SELECT COUNT(*) FROM audimo")).toInt(), 2);
}

// Held past the wait: the summary says what was sent, a box that those
// results are on the server, and the next sending records them only.
TEST_F(SendAction, AStationLockedPastTheWaitIsToldAndTheNextSendingRecords) {
  SKIP_WITHOUT_ENGINE(server);
  env->writeProgramSettings("[Database]\nSEND_TO=" + server.alias().toUtf8() + "\n");
  openWithWaiting({QStringLiteral("90010112345"), QStringLiteral("90010112346")});
  {
    RawDb locker(DM->databasePath());
    locker.run(QStringLiteral("BEGIN EXCLUSIVE"));
    FMain->SendBtnClick();
    locker.run(QStringLiteral("ROLLBACK"));
  }
  ASSERT_EQ(dialogs->boxes().size(), 2);
  EXPECT_EQ(dialogs->texts().first(), QStringLiteral("Wysłano wyników: 2, już były na serwerze: 0, odrzucone: 0"));
  EXPECT_EQ(dialogs->boxes()[1].kind, BoxKind::Error);
  EXPECT_TRUE(dialogs->texts()[1].contains(QStringLiteral("Te wyniki są już na serwerze")))
      << dialogs->texts()[1].toStdString();
  EXPECT_EQ(FMain->SendPanel->text(), QStringLiteral("Do wysłania: 2"));

  dialogs->clear();
  FMain->SendBtnClick();
  EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("Wysłano wyników: 0, już były na serwerze: 2, odrzucone: 0")});
  EXPECT_TRUE(FMain->SendPanel->isHidden());
  EXPECT_EQ(RawDb(server.alias()).value(QStringLiteral("SELECT COUNT(*) FROM audimo")).toInt(), 2);
}

TEST_F(SendAction, AServerThatCannotBeReachedIsSaidAndNothingIsMarkedSent) {
  env->writeProgramSettings("[Database]\nSEND_TO=postgresql://orbanta@127.0.0.1:1/orbanta?connect_timeout=1\n");
  openWithWaiting({QStringLiteral("90010112345")});
  FMain->SendBtnClick();
  ASSERT_EQ(dialogs->boxes().size(), 1);
  EXPECT_EQ(dialogs->boxes()[0].kind, BoxKind::Error);
  EXPECT_EQ(FMain->SendPanel->text(), QStringLiteral("Do wysłania: 1"));
  EXPECT_TRUE(FMain->InsertDataBtn->isEnabled());
}

}  // namespace
