/*
 * Closes the main window under different folder contents and checks which questions are asked, in
 * what order, and what is left on disk. Closing starts with the exit question; a Yes leads to the
 * offer to delete archived .txt files only when the archive holds some and no result file waits.
 * Answers are queued before close(), which consumes them in order and returns whether the window
 * closed. Folder contents and registerFolders are set before start(), which creates the session.
 */
#include <QDir>
#include <QFile>

#include "AppFixture.h"
#include "PanelButton.h"
#include "TFMain.h"
#include "db/DbConnection.h"
#include "support/Platform.h"

namespace {
const QString kConfirmExit = QStringLiteral("Czy na pewno chcesz zakończyć pracę programu?");
const QString kArchiveOffer = QStringLiteral(
    "Program wykrył na dysku komputera archiwalne pliki z wynikami badań, które prawdopodobnie zostały już dodane do "
    "bazy. Czy usunąć te pliki z dysku?");
}  // namespace

class Exit : public AppFixture {
 protected:
  void SetUp() override { AppFixture::SetUp(); }
  void start() {
    createInstances();
    // Sets the login state directly, so no password window stands between a test and the exit
    // sequence.
    session->login().setLoggedIn(true);
    FMain->show();
  }
};

TEST_F(Exit, AnsweringNoKeepsTheProgramRunningAndTheButtonRaised) {
  start();
  // The look is set by hand so that the check after the refused close shows it being undone.
  FMain->ExitBtn->setPressedLook();
  dialogs->answerNext(false);
  EXPECT_FALSE(FMain->close());
  EXPECT_TRUE(FMain->isVisible());
  EXPECT_FALSE(FMain->ExitBtn->isPressedLook());
  EXPECT_EQ(dialogs->texts(), QStringList{kConfirmExit});

  dialogs->answerNext(false);
  EXPECT_FALSE(FMain->close());
  EXPECT_EQ(dialogs->texts(), (QStringList{kConfirmExit, kConfirmExit}));
}

TEST_F(Exit, FilesStillWaitingMeanNoArchiveQuestion) {
  putFile(resultsDir, QStringLiteral("waiting.txt"));
  putFile(archiveDir, QStringLiteral("old.txt"));
  start();
  // One Yes is enough: waiting.txt suppresses the archive offer even though old.txt is there to be
  // deleted.
  dialogs->answerNext(true);
  EXPECT_TRUE(FMain->close());
  EXPECT_EQ(dialogs->texts(), QStringList{kConfirmExit});
  EXPECT_EQ(countTxt(archiveDir), 1);
}

TEST_F(Exit, EmptyArchiveMeansNoArchiveQuestion) {
  start();
  dialogs->answerNext(true);
  EXPECT_TRUE(FMain->close());
  EXPECT_EQ(dialogs->texts(), QStringList{kConfirmExit});
}

TEST_F(Exit, NoFoldersRegisteredMeansNoArchiveQuestion) {
  registerFolders = false;
  // A .txt file in the current folder gives the program something to find even though neither
  // folder is registered.
  const QString here = env->makeDir(QStringLiteral("here"));
  putFile(here, QStringLiteral("x.txt"));
  QDir::setCurrent(here);
  start();
  dialogs->clear();  // the missing-folders warning of the start
  dialogs->answerNext(true);
  EXPECT_TRUE(FMain->close());
  EXPECT_EQ(dialogs->texts(), QStringList{kConfirmExit});
}

TEST_F(Exit, ArchiveFolderThatVanishedSkipsTheQuestion) {
  SKIP_ON_WINDOWS(
      "Windows lets nobody delete the program's current folder, which the folder window makes the results folder");
  putFile(archiveDir, QStringLiteral("old.txt"));
  start();
  ASSERT_TRUE(QDir(resultsDir).removeRecursively());
  dialogs->answerNext(true);
  EXPECT_TRUE(FMain->close());
  EXPECT_EQ(dialogs->texts(), QStringList{kConfirmExit});
}

TEST_F(Exit, ArchivedFilesAreOfferedAndNoKeepsThem) {
  putFile(archiveDir, QStringLiteral("old1.txt"));
  putFile(archiveDir, QStringLiteral("old2.txt"));
  start();
  // The Yes goes to the exit question and the No to the archive offer.
  dialogs->answerNext(true);
  dialogs->answerNext(false);
  EXPECT_TRUE(FMain->close());
  EXPECT_EQ(dialogs->texts(), (QStringList{kConfirmExit, kArchiveOffer}));
  // The question that deletes files keeps them on a stray Enter; the exit question ends on one.
  EXPECT_EQ(dialogs->boxes()[0].defaultAnswer, BoxAnswer::Yes);
  EXPECT_EQ(dialogs->boxes()[1].defaultAnswer, BoxAnswer::No);
  EXPECT_EQ(countTxt(archiveDir), 2);
}

TEST_F(Exit, ArchivedFilesAreOfferedAndYesCleansThemUpWithASummary) {
  putFile(archiveDir, QStringLiteral("old1.txt"));
  putFile(archiveDir, QStringLiteral("old2.txt"));
  putFile(archiveDir, QStringLiteral("keep.dat"));
  start();
  dialogs->answerNext(true);
  dialogs->answerNext(true);
  EXPECT_TRUE(FMain->close());
  // Exit question, archive offer and summary; the summary needs no queued answer. The ASSERT
  // guards the index 2 used below.
  ASSERT_EQ(dialogs->boxes().size(), 3);
  EXPECT_EQ(dialogs->boxes()[2].kind, BoxKind::Summary);
  EXPECT_EQ(dialogs->boxes()[2].caption, QStringLiteral("Informacja"));
  // keep.dat is in neither number, since only .txt files are considered.
  EXPECT_EQ(dialogs->boxes()[2].text, QStringLiteral("Usunięto z archiwum plików: 2 z 2"));
  EXPECT_EQ(countTxt(archiveDir), 0);
  EXPECT_TRUE(QFile::exists(archiveDir + QStringLiteral("/keep.dat")));
}

// The archive folder holds the database too, named as a result file: "Tak" to
// both questions deletes the results and keeps every file of the database.
TEST_F(Exit, TheCleanUpKeepsADatabaseThatLivesInTheArchiveFolder) {
  databaseFile = archiveDir + QStringLiteral("/baza.txt");
  putFile(archiveDir, QStringLiteral("old1.txt"));
  putFile(archiveDir, QStringLiteral("old2.txt"));
  start();
  ASSERT_EQ(QDir(session->db().path()).canonicalPath(), QDir(databaseFile).canonicalPath());
  dialogs->answerNext(true);
  dialogs->answerNext(true);
  EXPECT_TRUE(FMain->close());
  ASSERT_EQ(dialogs->boxes().size(), 3);
  // Three .txt files were found, old1, old2 and baza; the database is found but kept, hence 2 of
  // 3.
  EXPECT_EQ(dialogs->boxes()[2].text, QStringLiteral("Usunięto z archiwum plików: 2 z 3"));
  EXPECT_EQ(QDir(archiveDir).entryList({QStringLiteral("*.txt")}, QDir::Files),
            QStringList{QStringLiteral("baza.txt")});
  // The session outlives the closed window, so its connection can still be queried; reading person
  // shows the tables survived too.
  EXPECT_EQ(session->db().selectValue(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
  EXPECT_EQ(session->db().selectValue(QStringLiteral("SELECT COUNT(*) FROM person")).toInt(), 0);
}
