/*
 * Runs the program's start in its steps: preparing the database and session, creating the windows,
 * then login and the question about waiting result files. Tests call createInstances first and
 * then startup::run on the session, while the database failure tests call startup::createSession
 * directly with a path of their own. Scripted dialogs stand in for message boxes, so an answer has
 * to be queued before the call that asks. The windows are reached through global pointers such as
 * FMain, which the tests read after creation.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QTimer>

#include "AppFixture.h"
#include "PanelButton.h"
#include "StartUp.h"
#include "TFDir.h"
#include "TFMain.h"
#include "db/DbConnection.h"
#include "db/Schema.h"

using StartUp = AppFixture;

TEST_F(StartUp, CreatesTheNineInstancesInOrderWithTheirNames) {
  createInstances();
  // The casts serve only the comparison with null below; nothing is called through these pointers.
  const QObject* instances[] = {FMain,
                                FDir,
                                reinterpret_cast<QObject*>(PassForm),
                                reinterpret_cast<QObject*>(FNewPassword),
                                reinterpret_cast<QObject*>(FDataBase),
                                reinterpret_cast<QObject*>(AudimoRaport),
                                reinterpret_cast<QObject*>(VisimoRaport),
                                reinterpret_cast<QObject*>(FonimoRaport)};
  for (const QObject* o : instances) EXPECT_NE(o, nullptr);
  // Creating the windows must not log anybody in; that is left to startup::run.
  EXPECT_FALSE(session->login().loggedIn());
  // Children of the main window in the order they were created.
  QStringList order;
  // QObject keeps its children in the order they were added, so this list shows the order of
  // creation. The filter drops unnamed children, names with a small first letter and the status
  // bar, which leaves the forms. FMain is the parent and so is not in the list itself.
  for (const QObject* child : FMain->children()) {
    const QString name = child->objectName();
    if (!name.isEmpty() && name.at(0).isUpper() && name != QStringLiteral("StatusBar")) order << name;
  }
  EXPECT_EQ(order, (QStringList{QStringLiteral("FDir"), QStringLiteral("PassForm"), QStringLiteral("FNewPassword"),
                                QStringLiteral("FDataBase"), QStringLiteral("AudimoRaport"),
                                QStringLiteral("VisimoRaport"), QStringLiteral("FonimoRaport")}));
}

// The icon comes from the program itself, not from an installed file beside it.
TEST_F(StartUp, EveryWindowHasTheProgramsIcon) {
  createInstances();
  const QIcon icon = QApplication::windowIcon();
  ASSERT_FALSE(icon.isNull());
  // Both ends of the size range are asked for: the smallest for title bars and lists, the largest
  // for big desktop icons. The 32 by 32 pixmap below shows that a picture can really be drawn from
  // it.
  EXPECT_TRUE(icon.availableSizes().contains(QSize(16, 16)));
  EXPECT_TRUE(icon.availableSizes().contains(QSize(256, 256)));
  EXPECT_FALSE(icon.pixmap(32, 32).isNull());
  QStringList windows;
  // Top-level widgets include hidden ones, so windows created but not yet shown are checked as
  // well. Their names are gathered to prove below that the expected windows were among them, as
  // the loop alone would pass on an empty list.
  for (const QWidget* w : QApplication::topLevelWidgets()) {
    windows << w->objectName();
    EXPECT_FALSE(w->windowIcon().isNull()) << w->objectName().toStdString();
  }
  for (const char* name : {"FMain", "FDir", "PassForm", "FNewPassword", "FDataBase"})
    EXPECT_TRUE(windows.contains(QLatin1String(name))) << name;
}

TEST_F(StartUp, NoWaitingFilesNoQuestion) {
  createInstances();
  // Being logged in beforehand lets run go on without the modal login window, which would
  // otherwise wait for an answer.
  session->login().setLoggedIn(true);
  EXPECT_TRUE(startup::run(*session));
  EXPECT_TRUE(dialogs->boxes().isEmpty());
  EXPECT_FALSE(FMain->isVisible());  // shown when the message loop starts
  // Field 0 of the status bar holds the results folder in the platform's own separators, and field
  // 2 the number of waiting files.
  EXPECT_EQ(FMain->statusText(0), QDir::toNativeSeparators(resultsDir));
  EXPECT_EQ(FMain->statusText(2), QStringLiteral("0"));
}

TEST_F(StartUp, WaitingFilesAnsweredNoImportNothing) {
  // The files are put in place before the start, so that run finds two of them when it looks.
  putFile(resultsDir, QStringLiteral("1.txt"));
  putFile(resultsDir, QStringLiteral("2.txt"));
  createInstances();
  session->login().setLoggedIn(true);
  bool shownDuringQuestion = false;
  // The callback runs while the question is open, the only moment at which the main window's
  // visibility behind it can be seen. Reading it after run would not tell when the window
  // appeared.
  dialogs->onBox = [&](const ScriptedDialogs::Box&) { shownDuringQuestion = FMain->isVisible(); };
  dialogs->answerNext(false);
  EXPECT_TRUE(startup::run(*session));

  ASSERT_EQ(dialogs->boxes().size(), 1);
  EXPECT_EQ(dialogs->boxes()[0].kind, BoxKind::Question);
  EXPECT_EQ(dialogs->boxes()[0].caption, QStringLiteral("Pytanie"));
  EXPECT_EQ(dialogs->boxes()[0].text,
            QStringLiteral(
                "Program wykrył na dysku pliki z wynikami badań. Czy dodać te wyniki do bazy danych w tej chwili?"));
  // With files waiting the main window is already up when the question comes, unlike the start
  // without files, where it is still hidden after run.
  EXPECT_TRUE(shownDuringQuestion);
  // A "no" leaves both files in the folder, and the status bar goes on counting them.
  EXPECT_EQ(countTxt(resultsDir), 2);
  EXPECT_EQ(FMain->statusText(2), QStringLiteral("2"));
}

TEST_F(StartUp, CancelledLoginEndsBeforeTheMainWindowShows) {
  createInstances();
  // The click has to be scheduled before run, because run does not come back while the modal login
  // is open. The timer fires inside that window's own event loop. An ASSERT in the lambda leaves
  // only the lambda, not the test.
  QTimer::singleShot(0, [] {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr);
    auto* cancel = modal->findChild<QAbstractButton*>(QStringLiteral("CancelBtn"));
    ASSERT_NE(cancel, nullptr);
    cancel->click();
  });
  // False tells the caller to end the program instead of entering the message loop.
  EXPECT_FALSE(startup::run(*session));
  EXPECT_FALSE(session->login().loggedIn());
  EXPECT_FALSE(FMain->isVisible());
}

// The database is created (or upgraded) on a thread of its own while the
// event loop runs, so a progress window could paint: a timer set before
// fires meanwhile.
TEST_F(StartUp, TheDatabaseIsPreparedWhileTheEventLoopRuns) {
  int ticks = 0;
  QTimer timer;
  // A zero interval fires on each pass of the event loop, so a single pass during createInstances
  // is enough for a tick. Work that blocked this thread throughout would leave the count at 0.
  timer.setInterval(0);
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start();
  createInstances();
  EXPECT_GT(ticks, 0);
  EXPECT_EQ(session->db().schemaVersion(), schema::kVersion);
  EXPECT_TRUE(dialogs->boxes().isEmpty());
}

TEST_F(StartUp, DatabaseThatCannotBeOpenedIsShownOnceAndNothingIsCreated) {
  // A folder where the database file should be: cannot be opened, even by root.
  const QString dbPath = env->makeDir(QStringLiteral("not-a-database.sqlite"));
  // The folders are written down beforehand, so the database path is the one thing wrong in this
  // start.
  env->writeSystemFolders(archiveDir, resultsDir);
  EXPECT_EQ(startup::createSession(dbPath), nullptr);
  ASSERT_EQ(dialogs->boxes().size(), 1);
  EXPECT_EQ(dialogs->boxes()[0].kind, BoxKind::Error);
  EXPECT_FALSE(dialogs->boxes()[0].text.isEmpty());
  // The program's windows have names that begin with F, such as FMain and FDir; finding none among
  // all widgets, hidden ones included, shows that the start stopped before creating them.
  for (const QWidget* w : QApplication::allWidgets())
    EXPECT_FALSE(w->objectName().startsWith(QLatin1Char('F'))) << w->objectName().toStdString();
  EXPECT_TRUE(QFileInfo(dbPath).isDir());
}

TEST_F(StartUp, CorruptDatabaseFileIsLeftAsItWas) {
  const QString dbPath = env->dataDir() + QStringLiteral("/broken.sqlite");
  // 4096 bytes of the letter J carry no SQLite header, so the file exists and can be read but is
  // no database.
  const QByteArray junk(4096, 'J');
  TestEnvironment::writeFile(dbPath, junk);
  env->writeSystemFolders(archiveDir, resultsDir);
  EXPECT_EQ(startup::createSession(dbPath), nullptr);
  EXPECT_EQ(dialogs->boxes().size(), 1);
  QFile f(dbPath);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Comparing all bytes shows that the failed start neither repaired, emptied nor replaced the
  // file.
  EXPECT_EQ(f.readAll(), junk);
}
