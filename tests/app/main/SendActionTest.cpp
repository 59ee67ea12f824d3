// A station working on its own file sends its results to its server from
// the main window.

#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "AppFixture.h"
#include "PanelButton.h"
#include "TFMain.h"
#include "catalogue/Catalogue.h"
#include "core/db/RawDb.h"
#include "db/DbConnection.h"
#include "db/Storing.h"
#include "results/Windows1250.h"
#include "support/TestServer.h"

namespace {

// Only the number differs between files, and that is enough to make two of them two separate
// results to send.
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
    session->login().setLoggedIn(true);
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
  RawDb locker(session->db().path());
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
    RawDb locker(session->db().path());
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

// Closing the window while it sends stops the sending after the group in
// hand, which the station records, and asks the usual question once the
// summary is shown; the next sending takes the rest, nothing twice.
TEST_F(SendAction, ClosingTheWindowMidSendingStopsItAndAsksToEnd) {
  SKIP_WITHOUT_ENGINE(server);
  env->writeProgramSettings("[Database]\nSEND_TO=" + server.alias().toUtf8() + "\n");
  constexpr int kResults = 501;  // two groups of the sending
  QStringList pesels;
  for (int i = 0; i < kResults; ++i) pesels << QStringLiteral("9%1").arg(i, 10, 10, QLatin1Char('0'));
  openWithWaiting(pesels);
  FMain->show();
  ASSERT_EQ(FMain->SendPanel->text(), QStringLiteral("Do wysłania: %1").arg(kResults));
  DbConnection{server.alias(), DbConnection::kDefaultBusyTimeoutMs};  // the server's tables, for the lock below

  // Another program holds the server's hearing table until the window has
  // been closed: the sending cannot finish its first group before.
  auto holder = std::make_unique<RawDb>(server.alias());
  holder->run(QStringLiteral("BEGIN"));
  holder->run(QStringLiteral("LOCK TABLE audimo IN ACCESS EXCLUSIVE MODE"));
  bool closed = true, boxMeanwhile = false, waitedForTheTable = false;
  QTimer::singleShot(0, FMain, [&] {
    // Closed while the first group waits for the table: that group is in hand.
    RawDb look(server.alias());
    waitedForTheTable = QTest::qWaitFor(
        [&] {
          return look.value(QStringLiteral(
                                "SELECT COUNT(*) FROM pg_locks WHERE NOT granted AND relation = 'audimo'::regclass "
                                "AND database = (SELECT oid FROM pg_database WHERE datname = current_database())"))
                     .toInt() > 0;
        },
        30000);
    closed = FMain->close();
    boxMeanwhile = !dialogs->boxes().isEmpty();
    holder.reset();
  });
  dialogs->answerNext(false);  // "end the program?" asked once the sending has stopped
  FMain->SendBtnClick();
  EXPECT_FALSE(closed);
  EXPECT_FALSE(boxMeanwhile);
  const int sent = RawDb(server.alias()).value(QStringLiteral("SELECT COUNT(*) FROM audimo")).toInt();
  ASSERT_TRUE(waitedForTheTable);
  EXPECT_EQ(sent, 500);  // the group in hand, stored whole and recorded at the station
  EXPECT_EQ(dialogs->texts(),
            (QStringList{QStringLiteral("Wysłano wyników: %1, już były na serwerze: 0, odrzucone: 0").arg(sent),
                         catalogue::message(catalogue::Message::ConfirmExit)}));
  EXPECT_TRUE(FMain->isVisible());
  EXPECT_TRUE(FMain->SendBtn->isEnabled());
  EXPECT_EQ(FMain->SendPanel->text(), QStringLiteral("Do wysłania: %1").arg(kResults - sent));

  dialogs->clear();
  FMain->SendBtnClick();
  EXPECT_EQ(
      dialogs->texts(),
      QStringList{QStringLiteral("Wysłano wyników: %1, już były na serwerze: 0, odrzucone: 0").arg(kResults - sent)});
  EXPECT_EQ(RawDb(server.alias()).value(QStringLiteral("SELECT COUNT(*) FROM audimo")).toInt(), kResults);
  EXPECT_TRUE(FMain->SendPanel->isHidden());
}

// What another program stores at the station (orbanta-cli, a second
// window) shows in the count when the window counts its files again: on
// coming back to it and with the mouse over the status bar.
TEST_F(SendAction, TheCountFollowsWhatOthersStoreAtTheStation) {
  env->writeProgramSettings("[Database]\nSEND_TO=postgresql://orbanta@127.0.0.1:1/orbanta?connect_timeout=1\n");
  openWithWaiting({QStringLiteral("90010112345")});
  FMain->show();
  QWidget elsewhere;  // where the operator works meanwhile
  elsewhere.show();
  const struct {
    const char* name;
    std::function<void()> look;
  } triggers[] = {
      {"coming back to the window",
       [&] {
         FMain->activateWindow();
         ASSERT_TRUE(QTest::qWaitFor([this] { return FMain->isActiveWindow(); }, 5000));
       }},
      {"the mouse over the status bar",
       [&] {
         QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), FMain->StatusBar->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
         QCoreApplication::sendEvent(FMain->StatusBar, &move);
       }},
  };
  int waiting = 1;
  for (const auto& t : triggers) {
    SCOPED_TRACE(t.name);
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !FMain->isActiveWindow(); }, 5000));
    {
      DbConnection other(session->db().path(), DbConnection::kDefaultBusyTimeoutMs);
      TPerson p;
      p.Imie = QStringLiteral("Ewa");
      p.Nazwisko = QStringLiteral("Żak");
      p.PESEL = QStringLiteral("9505051234%1").arg(waiting);
      ASSERT_TRUE(storeAudimo(other, p, TAudimo{}));
    }
    ++waiting;
    EXPECT_EQ(FMain->SendPanel->text(), QStringLiteral("Do wysłania: %1").arg(waiting - 1));
    t.look();
    const QString expected = QStringLiteral("Do wysłania: %1").arg(waiting);
    EXPECT_TRUE(QTest::qWaitFor([&] { return FMain->SendPanel->text() == expected; }, 5000))
        << FMain->SendPanel->text().toStdString();
  }
}

}  // namespace
