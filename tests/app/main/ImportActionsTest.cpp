/*
 * Drives the main window's import and clean-up actions against real files and a real database. A
 * batch started by InsertDataBtnClick() or startup::run() can go on after the call returns;
 * finishBatch() turns the event loop until it ends, and only then are totals, files and stored
 * persons compared. What holds only during a batch, such as progress and disabled buttons, is
 * captured in dialogs->onBox, which runs as a box is raised. LoadBtnClick() and DeleteBtnClick()
 * finish within the call. Valid result files are encoded as Windows-1250.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QScopeGuard>
#include <QTimer>

#include "AppFixture.h"
#include "DataGrid.h"
#include "PanelButton.h"
#include "StartUp.h"
#include "TFDataBase.h"
#include "TFDir.h"
#include "TFMain.h"
#include "catalogue/Catalogue.h"
#include "db/DbConnection.h"
#include "db/Storing.h"
#include "results/Windows1250.h"
#include "support/FillingDisk.h"
#include "support/Platform.h"
#include "support/RawNames.h"
#include "support/Undeletable.h"

namespace {

// A vision result of a child with Polish letters in her name.
const QString kVisionLine =
    QStringLiteral("KW_105_3_12345678901_W_Łucja_Żak_2_;_KID_P_4_N_A_B_C_A_B_A_12_00-950_;_Dalton_090_;_Anaglif_7_;_");

}  // namespace

// Starts logged in but with the main window unshown, so its children report isVisible() as false
// unless startup::run() shows the window.
class ImportActions : public AppFixture {
 protected:
  void start() {
    createInstances();
    session->login().setLoggedIn(true);
  }
  int persons() { return FDataBase->PersonGrid->gridModel()->recordCount(); }
  // A field of the stored person `id`.
  QVariant personField(const char* field, const QString& id) {
    // A column name cannot be a bound parameter, so it goes into the SQL text and must be a
    // literal from the test; the id is bound.
    return session->db().selectValue(QStringLiteral("SELECT %1 FROM person WHERE Id = ?").arg(QLatin1String(field)),
                                     {id});
  }
  // Keys can have several parts: part 0 of a person row is the person's id, part 1 of a VisimoGrid
  // row the number of the result.
  static QString currentKey(DataGrid* grid, int part = 0) {
    return grid->gridModel()->current().key.value(part).toString();
  }
};

TEST_F(ImportActions, StartUpYesImportsEveryWaitingFileWithProgressAndSummary) {
  putFile(resultsDir, QStringLiteral("1.txt"), windows1250::encode(kVisionLine + QStringLiteral("\r\n")));
  // No valid result line, so this file takes the error path after 1.txt has been stored.
  putFile(resultsDir, QStringLiteral("2.txt"), "XX_not a result\r\n");
  start();

  struct Seen {
    QString text;
    bool progressShown;
    bool loadEnabled;
    bool insertPressed;
  };
  QList<Seen> seen;
  dialogs->onBox = [&](const ScriptedDialogs::Box& box) {
    seen.append({box.text, FMain->InsertProgress->isVisible(), FMain->LoadBtn->isEnabled(),
                 FMain->InsertDataBtn->isPressedLook()});
  };
  dialogs->answerNext(true);
  ASSERT_TRUE(startup::run(*session));
  finishBatch();

  ASSERT_EQ(seen.size(), 3);
  EXPECT_EQ(seen[1].text, QStringLiteral(" Niewłaściwy format pliku. "));
  EXPECT_EQ(seen[2].text,
            QStringLiteral("Liczba poprawnie wprowadzonych danych: 1,  liczba nieprawidłowych plików: 1"));
  EXPECT_EQ(dialogs->boxes()[2].kind, BoxKind::Summary);
  // Box 0 is the start-up question, asked before the batch has set the progress bar and buttons,
  // so the loop begins at 1.
  for (int i = 1; i < 3; ++i) {
    EXPECT_TRUE(seen[i].progressShown) << i;
    EXPECT_FALSE(seen[i].loadEnabled) << i;
    EXPECT_TRUE(seen[i].insertPressed) << i;
  }
  // The bar counts from 0, so two files give a maximum of 1 and the last file ends on 1.
  EXPECT_EQ(FMain->InsertProgress->maximum(), 1);
  EXPECT_EQ(FMain->InsertProgress->value(), 1);
  EXPECT_FALSE(FMain->InsertProgress->isVisible());
  EXPECT_TRUE(FMain->LoadBtn->isEnabled());
  EXPECT_FALSE(FMain->InsertDataBtn->isPressedLook());
  EXPECT_EQ(countTxt(resultsDir), 0);
  EXPECT_EQ(FMain->statusText(2), QStringLiteral("0"));

  ASSERT_EQ(persons(), 1);
  // The id is made of the initials and the PESEL: Łucja Żak with 12345678901 becomes
  // ŁŻ12345678901.
  EXPECT_EQ(personField("Imie", QStringLiteral("ŁŻ12345678901")).toString(), QStringLiteral("Łucja"));
  EXPECT_EQ(personField("W", QStringLiteral("ŁŻ12345678901")).toInt(), 1);
}

// The store moves no table: the window places its grids on what it stored,
// past the rows they stood on (another person first, an earlier result).
TEST_F(ImportActions, LoadButtonLeavesTheStoredPersonAndResultCurrentInTheDatabaseWindow) {
  start();
  TPerson first;
  first.Imie = QStringLiteral("Anna");
  first.Nazwisko = QStringLiteral("Bąk");
  first.PESEL = QStringLiteral("1");
  // Anna is stored first and Łucja gets one earlier result, so the import must move the person
  // grid off row 0 and add a second result.
  ASSERT_TRUE(storeVisimo(session->db(), first, TVisimo{}));
  TPerson child;
  child.Imie = QStringLiteral("Łucja");
  child.Nazwisko = QStringLiteral("Żak");
  child.PESEL = QStringLiteral("12345678901");
  ASSERT_TRUE(storeVisimo(session->db(), child, TVisimo{}));
  FDataBase->show();
  QApplication::processEvents();
  ASSERT_EQ(currentKey(FDataBase->PersonGrid), QStringLiteral("AB1"));

  const QString file = putFile(env->makeDir(QStringLiteral("pendrive")), QStringLiteral("dziecko.txt"),
                               windows1250::encode(kVisionLine));
  dialogs->chooseNext(file);
  FMain->LoadBtnClick();
  QApplication::processEvents();

  EXPECT_TRUE(dialogs->boxes().isEmpty());
  EXPECT_EQ(currentKey(FDataBase->PersonGrid), QStringLiteral("ŁŻ12345678901"));
  // The earlier result has number 1, so the imported one is number 2 and sits on row 1, counted
  // from 0.
  EXPECT_EQ(currentKey(FDataBase->VisimoGrid, 1).toInt(), 2);
  EXPECT_EQ(FDataBase->PersonGrid->currentIndex().row(), 1);
  EXPECT_EQ(FDataBase->VisimoGrid->currentIndex().row(), 1);
  FDataBase->hide();
}

TEST_F(ImportActions, LoadButtonImportsTheChosenFileFromAnyFolderAndDeletesIt) {
  const QString elsewhere = env->makeDir(QStringLiteral("pendrive"));
  const QString file = putFile(elsewhere, QStringLiteral("dziecko.txt"), windows1250::encode(kVisionLine));
  start();
  FMain->showFolderAndCount();
  dialogs->chooseNext(file);
  FMain->LoadBtnClick();

  EXPECT_EQ(dialogs->lastDialogTitle, QStringLiteral("Otwieranie pliku z wynikami badania"));
  EXPECT_EQ(dialogs->lastDialogFolder, resultsDir);
  EXPECT_EQ(dialogs->lastDialogFilter, TFMain::openDialogFilter());
  EXPECT_TRUE(dialogs->boxes().isEmpty());
  EXPECT_FALSE(QFile::exists(file));
  EXPECT_EQ(persons(), 1);
  EXPECT_FALSE(FMain->LoadBtn->isPressedLook());
}

TEST_F(ImportActions, LoadButtonCancelledReadsNothingAndRefreshesTheCount) {
  start();
  FMain->showFolderAndCount();
  // The file arrives after the count was shown, so the 1 in the status bar can only come from the
  // refresh done by the cancelled click.
  putFile(resultsDir, QStringLiteral("arrived.txt"), windows1250::encode(kVisionLine));
  FMain->LoadBtnClick();  // no file chosen: the dialog is cancelled
  EXPECT_TRUE(dialogs->boxes().isEmpty());
  EXPECT_EQ(persons(), 0);
  EXPECT_EQ(countTxt(resultsDir), 1);
  EXPECT_EQ(FMain->statusText(2), QStringLiteral("1"));
}

TEST_F(ImportActions, ActionsWaitForTheLoginAndStopWhenItIsCancelled) {
  putFile(resultsDir, QStringLiteral("1.txt"), windows1250::encode(kVisionLine));
  createInstances();
  for (int round = 0; round < 2; ++round) {
    // The click opens a modal password window and does not return until it closes. The timer is
    // therefore set first and fires inside that window's own event loop, where it presses Cancel.
    // An ASSERT in the lambda leaves only the lambda.
    QTimer::singleShot(0, [] {
      QWidget* modal = QApplication::activeModalWidget();
      ASSERT_NE(modal, nullptr);
      EXPECT_EQ(modal->objectName(), QStringLiteral("PassForm"));
      modal->findChild<QAbstractButton*>(QStringLiteral("CancelBtn"))->click();
    });
    if (round == 0) {
      FMain->InsertDataBtnClick();
    } else {
      FMain->LoadBtnClick();
    }
  }
  EXPECT_TRUE(dialogs->boxes().isEmpty());
  EXPECT_TRUE(dialogs->lastDialogTitle.isEmpty());
  EXPECT_EQ(countTxt(resultsDir), 1);
  EXPECT_EQ(persons(), 0);
  EXPECT_FALSE(FMain->InsertDataBtn->isPressedLook());
  EXPECT_FALSE(FMain->LoadBtn->isPressedLook());
}

TEST_F(ImportActions, ArchiveCleanUpCountsWhatItDeletedAndReturnsToTheShownFolder) {
  putFile(archiveDir, QStringLiteral("a.txt"));
  putFile(archiveDir, QStringLiteral("b.txt"));
  putFile(archiveDir, QStringLiteral("c.txt"));
  start();
  bool progressShown = false;
  // isHidden() tells whether the bar itself was hidden; isVisible() would be false anyway while
  // the main window is unshown.
  dialogs->onBox = [&](const ScriptedDialogs::Box&) { progressShown = !FMain->DeleteProgress->isHidden(); };
  FMain->DeleteBtnClick();

  ASSERT_EQ(dialogs->texts(), QStringList{QStringLiteral("Usunięto z archiwum plików: 3 z 3")});
  EXPECT_EQ(dialogs->boxes()[0].kind, BoxKind::Summary);
  EXPECT_TRUE(progressShown);
  EXPECT_TRUE(FMain->DeleteProgress->isHidden());
  EXPECT_EQ(countTxt(archiveDir), 0);
  EXPECT_EQ(FDir->currentDirectory(), QDir(resultsDir).absolutePath());
}

TEST_F(ImportActions, EmptyArchiveShowsNothing) {
  start();
  FMain->DeleteBtnClick();
  EXPECT_TRUE(dialogs->boxes().isEmpty());
  EXPECT_FALSE(FMain->DeleteBtn->isPressedLook());
}

TEST_F(ImportActions, StoredFilesThatCannotBeDeletedAreNamedOnceAfterTheSummary) {
  const QString stuck =
      putFile(resultsDir, QStringLiteral("1.txt"), windows1250::encode(kVisionLine + QStringLiteral("\r\n")));
  Undeletable lock(stuck);
  if (!lock.works()) GTEST_SKIP() << "no way to keep a file from being deleted here";
  start();
  FMain->InsertDataBtnClick();
  finishBatch();
  ASSERT_EQ(dialogs->boxes().size(), 2);
  EXPECT_EQ(dialogs->boxes()[0].kind, BoxKind::Summary);
  EXPECT_EQ(dialogs->boxes()[1].kind, BoxKind::Warning);
  EXPECT_TRUE(dialogs->boxes()[1].text.contains(QDir::toNativeSeparators(stuck))) << dialogs->texts()[1].toStdString();
  EXPECT_EQ(persons(), 1);

  // Imported again, it is not stored twice, nor counted imported twice.
  dialogs->clear();
  FMain->InsertDataBtnClick();
  finishBatch();
  // The file is valid but its result is already in the database, so it raises neither count and
  // gets a line of its own.
  EXPECT_EQ(dialogs->texts().first(),
            QStringLiteral("Liczba poprawnie wprowadzonych danych: 0,  liczba nieprawidłowych plików: 0\n"
                           "Liczba plików, których wyniki były już zapisane w bazie danych: 1"));
  EXPECT_EQ(personField("W", QStringLiteral("ŁŻ12345678901")).toInt(), 1);
}

// The disk fills while the batch stores: one error box says so, the summary
// counts no file bad, and every file waits where it was.
TEST_F(ImportActions, AFullDiskStopsTheBatchWithOneBoxAndNoBadFile) {
  FillingDisk disk;
  for (const char* name : {"1.txt", "2.txt", "3.txt"})
    putFile(resultsDir, QLatin1String(name), windows1250::encode(kVisionLine + QStringLiteral("\r\n")));
  start();
  // The limit is set only after start(), so the session and its database are created normally and
  // the batch's own writes are what fails.
  disk.setBytesLeft(0);
  FMain->InsertDataBtnClick();
  finishBatch();
  ASSERT_EQ(dialogs->boxes().size(), 2) << dialogs->texts().join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(dialogs->boxes()[0].kind, BoxKind::Error);
  EXPECT_TRUE(dialogs->texts()[0].startsWith(QStringLiteral("Brak miejsca na dysku")))
      << dialogs->texts()[0].toStdString();
  EXPECT_TRUE(dialogs->texts()[0].endsWith(QStringLiteral("pliki pozostawione na miejscu do następnego importu: 3.")))
      << dialogs->texts()[0].toStdString();
  EXPECT_EQ(dialogs->texts()[1],
            QStringLiteral("Liczba poprawnie wprowadzonych danych: 0,  liczba nieprawidłowych plików: 0"));
  EXPECT_EQ(countTxt(resultsDir), 3);
  EXPECT_EQ(persons(), 0);
}

// The database is deleted while the batch waits for the operator to close a
// box: the batch stops with one error box and deletes no file, its results
// not being in the database under the program's name.
TEST_F(ImportActions, ADatabaseDeletedWhileTheBatchRunsStopsItKeepingEveryFile) {
  SKIP_ON_WINDOWS("an open database cannot be deleted there");
  putFile(resultsDir, QStringLiteral("0.txt"), "XX_not a result\r\n");
  for (const char* name : {"1.txt", "2.txt"})
    putFile(resultsDir, QLatin1String(name), windows1250::encode(kVisionLine + QStringLiteral("\r\n")));
  start();
  dialogs->onBox = [&](const ScriptedDialogs::Box& box) {
    // The hook also runs for the later error and summary boxes, so it acts only on the format box.
    // That box belongs to 0.txt, the first file by name, so the database disappears before a valid
    // file has been stored.
    if (box.text != QStringLiteral(" Niewłaściwy format pliku. ")) return;
    // SQLite keeps recent writes in the -wal file and its index in -shm, so they go together with
    // the database. Outside Windows an open file can be removed and its handle keeps working, so
    // writes alone would not reveal the loss.
    for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(databaseFile + QLatin1String(suffix));
  };
  FMain->InsertDataBtnClick();
  finishBatch();
  ASSERT_EQ(dialogs->boxes().size(), 3) << dialogs->texts().join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(dialogs->boxes()[1].kind, BoxKind::Error);
  EXPECT_TRUE(dialogs->texts()[1].startsWith(QStringLiteral("Plik bazy danych"))) << dialogs->texts()[1].toStdString();
  EXPECT_EQ(dialogs->texts()[2],
            QStringLiteral("Liczba poprawnie wprowadzonych danych: 0,  liczba nieprawidłowych plików: 1"));
  EXPECT_EQ(countTxt(resultsDir), 2);
}

// An operator away from the batch's error box stops no other station: what
// the batch stored before the box is committed and its file gone, and
// another program (waiting at most a second) stores meanwhile.
TEST_F(ImportActions, ABoxOfTheBatchLeftOpenLetsOtherProgramsWrite) {
  const QString stored =
      putFile(resultsDir, QStringLiteral("1.txt"), windows1250::encode(kVisionLine + QStringLiteral("\r\n")));
  putFile(resultsDir, QStringLiteral("2.txt"), "XX_not a result\r\n");
  start();
  // A second connection to the same file plays the other station. If the batch held its write lock
  // while a box is open, the store below would run out of its 1000 ms.
  DbConnection other(session->db().path(), 1000);
  bool wrote = false;
  bool fileGone = false;
  dialogs->onBox = [&](const ScriptedDialogs::Box& box) {
    if (box.kind != BoxKind::Error) return;
    TPerson p;
    p.Imie = QStringLiteral("Inna");
    p.Nazwisko = QStringLiteral("Stacja");
    p.PESEL = QStringLiteral("90010112345");
    wrote = storeFonimo(other, p, TFonimo{}).stored;
    fileGone = !QFile::exists(stored);
  };
  FMain->InsertDataBtnClick();
  EXPECT_TRUE(FMain->batchRunning());  // the click answers while the batch runs
  finishBatch();
  EXPECT_EQ(
      dialogs->texts(),
      (QStringList{QStringLiteral(" Niewłaściwy format pliku. "),
                   QStringLiteral("Liczba poprawnie wprowadzonych danych: 1,  liczba nieprawidłowych plików: 1")}));
  EXPECT_TRUE(wrote);
  EXPECT_TRUE(fileGone);
  EXPECT_EQ(persons(), 2);
}

// The batch runs beside the window's event loop: a timer set before it
// fires before the first file's box, and the bar has moved for every file
// before the box of the next one.
TEST_F(ImportActions, TheWindowsEventLoopRunsWhileTheBatchWorks) {
  for (int i = 0; i < 5; ++i) {
    // Odd files are bad and even ones good: 1 and 3 raise a box, 0, 2 and 4 are stored. The
    // replaced PESEL ends in i, as in 12345678902 for file 2, so the three count as different
    // persons. replace() changes its string, hence the copy of kVisionLine.
    const QString line =
        i % 2 == 1 ? QStringLiteral("XX_not a result")
                   : QString(kVisionLine).replace(QStringLiteral("12345678901"), QStringLiteral("1234567890%1").arg(i));
    putFile(resultsDir, QStringLiteral("%1.txt").arg(i), windows1250::encode(line + QStringLiteral("\r\n")));
  }
  start();
  int ticks = 0;
  QTimer timer;
  // An interval of 0 fires whenever the event loop is free, so ticks counts turns of the loop.
  timer.setInterval(0);
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start();
  QList<int> ticksAtBox, barAtBox;
  dialogs->onBox = [&](const ScriptedDialogs::Box& box) {
    if (box.kind != BoxKind::Error) return;
    ticksAtBox << ticks;
    barAtBox << FMain->InsertProgress->value();
    EXPECT_FALSE(FMain->InsertDataBtn->isEnabled());
    EXPECT_FALSE(FMain->DatabaseBtn->isEnabled());
  };
  FMain->InsertDataBtnClick();
  EXPECT_EQ(ticks, 0);
  finishBatch();
  ASSERT_EQ(ticksAtBox.size(), 2);
  EXPECT_GT(ticksAtBox[0], 0);
  // The bar holds the index of the last finished file: 0 when file 1 raises its box, 2 when file 3
  // does.
  EXPECT_EQ(barAtBox, (QList<int>{0, 2}));
  EXPECT_EQ(dialogs->texts().last(),
            QStringLiteral("Liczba poprawnie wprowadzonych danych: 3,  liczba nieprawidłowych plików: 2"));
  EXPECT_EQ(persons(), 3);
  EXPECT_TRUE(FMain->InsertDataBtn->isEnabled());
}

// Closing the window while a batch runs stops it after the file in hand:
// what it stored is committed and its files gone, every later file waits
// for the next import, and the exit sequence follows the summary.
TEST_F(ImportActions, ClosingTheWindowMidBatchStopsItLosingNothing) {
  for (int i = 0; i < 5; ++i) {
    // Only file 1 is bad. Its box is the point where the window is closed, so file 0 is already
    // stored and files 2, 3 and 4 are still to come.
    const QString line =
        i == 1 ? QStringLiteral("XX_not a result")
               : QString(kVisionLine).replace(QStringLiteral("12345678901"), QStringLiteral("1234567890%1").arg(i));
    putFile(resultsDir, QStringLiteral("%1.txt").arg(i), windows1250::encode(line + QStringLiteral("\r\n")));
  }
  start();
  dialogs->onBox = [&](const ScriptedDialogs::Box& box) {
    // The window stays until the batch has stopped.
    if (box.kind == BoxKind::Error) {
      // close() is refused while the batch runs but is remembered, as the exit question after the
      // summary shows.
      EXPECT_FALSE(FMain->close());
    }
  };
  dialogs->answerNext(false);  // "end the program?" asked once the batch has stopped
  FMain->InsertDataBtnClick();
  finishBatch();
  EXPECT_EQ(dialogs->texts(),
            (QStringList{QStringLiteral(" Niewłaściwy format pliku. "),
                         QStringLiteral("Liczba poprawnie wprowadzonych danych: 1,  liczba nieprawidłowych plików: 1"),
                         catalogue::message(catalogue::Message::ConfirmExit)}));
  EXPECT_EQ(persons(), 1);
  EXPECT_FALSE(QFile::exists(resultsDir + QStringLiteral("/0.txt")));
  EXPECT_EQ(countTxt(resultsDir), 3);
  EXPECT_TRUE(FMain->InsertDataBtn->isEnabled());

  // The next batch takes the rest.
  dialogs->onBox = nullptr;
  dialogs->clear();
  FMain->InsertDataBtnClick();
  finishBatch();
  EXPECT_EQ(dialogs->texts(),
            QStringList{QStringLiteral("Liczba poprawnie wprowadzonych danych: 3,  liczba nieprawidłowych plików: 0")});
  EXPECT_EQ(persons(), 4);
  EXPECT_EQ(countTxt(resultsDir), 0);
}

// The session ending while a batch runs (the desktop's logout ends the
// event loop) stops the batch after the file in hand, answers none of its
// boxes and waits for it: each file is stored and gone, or still waiting.
TEST_F(ImportActions, TheSessionEndingMidBatchStopsItAndLosesNothing) {
  constexpr int kRounds = 12, kFiles = 6;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    QStringList ids;
    for (int i = 0; i < kFiles; ++i) {
      // Two digits of the round and nine of the file make an 11-digit number: round 3, file 5
      // gives 03000000005. The database lives on from round to round, so a repeated number would
      // count as already stored.
      const QString id = QStringLiteral("%1%2").arg(round, 2, 10, QLatin1Char('0')).arg(i, 9, 10, QLatin1Char('0'));
      // Every third file is no result: its box waits for an answer.
      const QString line = i % 3 == 1 ? QStringLiteral("XX_not a result")
                                      : QString(kVisionLine).replace(QStringLiteral("12345678901"), id);
      // Holds the good files only: i = 0, 2, 3 and 5 fill ids[0] to ids[3]. The check below walks
      // it with its own index, good, which skips the bad files likewise.
      if (i % 3 != 1) ids << id;
      putFile(resultsDir, QStringLiteral("r%1.txt").arg(i), windows1250::encode(line + QStringLiteral("\r\n")));
    }
    start();
    int boxesAfterTheEnd = 0;
    bool ended = false;
    dialogs->onBox = [&](const ScriptedDialogs::Box&) { boxesAfterTheEnd += ended ? 1 : 0; };
    FMain->InsertDataBtnClick();
    ASSERT_TRUE(FMain->batchRunning());
    // Some rounds let the batch show a box or two first.
    for (int turn = 0; turn < round % 4; ++turn) QCoreApplication::processEvents();
    // Ends the session with the batch possibly still running; it must return with the batch
    // stopped, since the files and the database are inspected right after.
    destroyInstances();
    ended = true;
    QCoreApplication::processEvents();
    EXPECT_EQ(boxesAfterTheEnd, 0);

    DbConnection db(databaseFile, DbConnection::kDefaultBusyTimeoutMs);
    for (int i = 0, good = 0; i < kFiles; ++i) {
      if (i % 3 == 1) continue;
      const bool stored =
          db.selectValue(QStringLiteral("SELECT COUNT(*) FROM person WHERE PESEL = ?"), {ids[good++]}).toInt() == 1;
      const bool waiting = QFile::exists(resultsDir + QStringLiteral("/r%1.txt").arg(i));
      // Exactly one may hold: both would mean a second import of the same file, neither a lost
      // result.
      EXPECT_NE(stored, waiting) << "file " << i
                                 << (stored ? " stored and still waiting" : " neither stored nor waiting");
    }
    // The hook refers to variables of this round, so it is removed before they go out of scope.
    dialogs->onBox = nullptr;
    dialogs->clear();
    for (const QString& name : QDir(resultsDir).entryList({QStringLiteral("*.txt")}, QDir::Files))
      QFile::remove(resultsDir + QLatin1Char('/') + name);
  }
}

TEST_F(ImportActions, ABatchOfOneFileShowsAFullBarNotABusyOne) {
  putFile(resultsDir, QStringLiteral("1.txt"), windows1250::encode(kVisionLine + QStringLiteral("\r\n")));
  start();
  int minimum = -1, maximum = -1, value = -1;
  dialogs->onBox = [&](const ScriptedDialogs::Box&) {
    minimum = FMain->InsertProgress->minimum();
    maximum = FMain->InsertProgress->maximum();
    value = FMain->InsertProgress->value();
  };
  FMain->InsertDataBtnClick();
  finishBatch();
  EXPECT_EQ(minimum, 0);
  // A QProgressBar whose range is 0 to 0 shows a busy indicator. With one file the last index is
  // 0, so the maximum is held at 1 and the value goes to 1.
  EXPECT_EQ(maximum, 1);
  EXPECT_EQ(value, 1);
}

TEST_F(ImportActions, AnErrorDuringTheArchiveCleanUpGivesTheButtonsBack) {
  putFile(archiveDir, QStringLiteral("a.txt"), "old\r\n");
  start();
  // The summary comes after the files are deleted; the exception must stop inside
  // DeleteBtnClick(), which still has to enable the buttons again.
  dialogs->onBox = [](const ScriptedDialogs::Box& box) {
    if (box.kind == BoxKind::Summary) throw std::runtime_error("the window system failed");
  };
  FMain->DeleteBtnClick();
  EXPECT_TRUE(FMain->LoadBtn->isEnabled());
  EXPECT_TRUE(FMain->InsertDataBtn->isEnabled());
  EXPECT_FALSE(FMain->DeleteProgress->isVisible());
}

TEST_F(ImportActions, ResultFilesWhoseNamesAreNotUtf8AreCountedInTheSummaryAndNamed) {
  SKIP_ON_WINDOWS("Windows names are UTF-16");
  // The bytes FF and FE never occur in UTF-8, so the name cannot be decoded. The z after them is
  // no hexadecimal digit and so ends the escape.
  const QByteArray name("z\xFF\xFEzly.txt");
  ASSERT_TRUE(writeRawName(resultsDir, name, windows1250::encode(kVisionLine + QStringLiteral("\r\n"))));
  const auto removeRaw = qScopeGuard([&] { removeRawName(resultsDir, name); });
  start();
  // Alone in the folder: no batch, but a word of it.
  FMain->InsertDataBtnClick();
  finishBatch();
  // No file is importable, so no batch starts and no summary is shown; the warning stands alone.
  ASSERT_EQ(dialogs->boxes().size(), 1);
  EXPECT_EQ(dialogs->boxes()[0].kind, BoxKind::Warning);
  // The program shows undecodable bytes as the text \xFF, so the doubled backslashes here are
  // characters of the expected name.
  const QString named = QDir::toNativeSeparators(resultsDir + QStringLiteral("/z\\xFF\\xFEzly.txt"));
  EXPECT_TRUE(dialogs->texts()[0].contains(named)) << dialogs->texts()[0].toStdString();

  dialogs->clear();
  putFile(resultsDir, QStringLiteral("1.txt"), windows1250::encode(kVisionLine + QStringLiteral("\r\n")));
  FMain->InsertDataBtnClick();
  finishBatch();
  ASSERT_EQ(dialogs->boxes().size(), 2);
  EXPECT_EQ(dialogs->texts()[0],
            QStringLiteral("Liczba poprawnie wprowadzonych danych: 1,  liczba nieprawidłowych plików: 0\n"
                           "Liczba plików pominiętych, bo ich nazw nie da się odczytać: 1"));
  EXPECT_EQ(dialogs->boxes()[1].kind, BoxKind::Warning);
  EXPECT_TRUE(dialogs->texts()[1].contains(named)) << dialogs->texts()[1].toStdString();
  EXPECT_TRUE(rawNameExists(resultsDir, name));
  EXPECT_EQ(persons(), 1);
}
