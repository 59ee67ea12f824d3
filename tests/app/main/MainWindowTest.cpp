/*
 * Checks the main window through its widgets: size, captions and hints, the three status bar
 * panels, and the buttons that open other windows. A test that needs certain folders or files from
 * the start sets them up before createInstances(), after which FMain and FDir can be used.
 * Handlers such as DirOptionBtnClick() return only when the modal window they open has closed.
 * Tests of those buttons therefore queue a zero timer first, and its lambda runs inside that
 * window's event loop, notes what it sees and closes the window.
 */
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolTip>

#include "AppFixture.h"
#include "PanelButton.h"
#include "TFDir.h"
#include "TFMain.h"
#include "db/DbConnection.h"
#include "support/Platform.h"

namespace {

// One expected button: its object name in Latin-1, its rectangle in the parent's coordinates, and
// its caption and hint in UTF-8.
struct ControlCase {
  const char* name;
  QRect geometry;
  const char* caption;
  const char* hint;
};

// Captions and hints are compared exactly, so the trailing spaces count. Rectangles are x, y,
// width, height: ExitBtn ends at 696 + 105 = 801, inside the window's 813.
const ControlCase kPanelButtons[] = {
    {"DatabaseBtn",
     {15, 24, 300, 41},
     "Przeglądanie bazy danych... ",
     "Przeglądanie wyników przeprowadzonych badań słuchu, wzroku i mowy"},
    {"InsertDataBtn",
     {15, 120, 300, 41},
     "Wprowadzanie nowych wyników badań",
     "Automatyczne wprowadzanie wyników badań do bazy danych z wewnętrznych plików przesiewowych systemów do "
     "badania słuchu, wzroku i mowy"},
    {"LoadBtn",
     {16, 24, 230, 41},
     "Odczyt danych z pliku ... ",
     "Odczyt i wprowadzenie wyników badań z pliku systemów przesiewowego badania słuchu, wzroku i mowy"},
    {"DirOptionBtn", {16, 72, 230, 41}, "Opcje folderów ", "Wskazanie katalogu z plikami zawierającymi wyniki badań"},
    {"DeleteBtn", {16, 120, 230, 41}, "Usuwanie plików z archiwum", "Usuwanie archiwalnych plików z wynikami badań "},
    {"ExitBtn", {696, 8, 105, 41}, "Wyjście", "Zakończenie pracy programu"},
};

}  // namespace

using MainWindow = AppFixture;

TEST_F(MainWindow, ControlsHaveTheirPlacesCaptionsAndHints) {
  createInstances();
  EXPECT_EQ(FMain->windowTitle(),
            QStringLiteral("Baza Wyników Systemów Badań Przesiewiowych Słuchu, Wzroku i Mowy 2005"));
  EXPECT_EQ(FMain->size(), QSize(813, 221));
  // Equal minimum and maximum sizes keep the user from resizing the window, so the fixed
  // rectangles below stay valid.
  EXPECT_EQ(FMain->minimumSize(), FMain->maximumSize());
  EXPECT_FALSE(FMain->windowFlags() & Qt::WindowMaximizeButtonHint);

  for (const ControlCase& c : kPanelButtons) {
    // findChild() matches the object name at any depth, so a renamed widget fails here before it
    // is dereferenced.
    auto* b = FMain->findChild<PanelButton*>(QString::fromLatin1(c.name));
    ASSERT_NE(b, nullptr) << c.name;
    EXPECT_EQ(b->geometry(), c.geometry) << c.name;
    EXPECT_EQ(b->caption(), QString::fromUtf8(c.caption)) << c.name;
    EXPECT_EQ(b->toolTip(), QString::fromUtf8(c.hint)) << c.name;
    EXPECT_FALSE(b->isPressedLook()) << c.name;
  }
  EXPECT_EQ(FMain->ExitBtn->face(), QColor(157, 0, 0));
  // isHidden() is asked because the window itself is not shown yet: isVisible() would be false for
  // every control.
  EXPECT_TRUE(FMain->DeleteBtn->isHidden());

  EXPECT_EQ(FMain->DataGrp->geometry(), QRect(0, 0, 425, 193));
  EXPECT_EQ(FMain->DataGrp->title(), QStringLiteral("Zarządzanie danymi "));
  // Both group boxes end at the same height, 0 + 193 and -1 + 194. With the status bar's 28 below,
  // that makes the window's 221.
  EXPECT_EQ(FMain->FileGrp->geometry(), QRect(430, -1, 259, 194));
  EXPECT_EQ(FMain->FileGrp->title(), QStringLiteral("Zarządzanie plikami "));
  EXPECT_TRUE(FMain->DataGrp->font().bold());
  EXPECT_EQ(FMain->DataGrp->font().pixelSize(), 13);

  EXPECT_EQ(FMain->InsertProgress->geometry(), QRect(16, 168, 297, 16));
  EXPECT_EQ(FMain->DeleteProgress->geometry(), QRect(18, 165, 226, 16));
  EXPECT_TRUE(FMain->InsertProgress->isHidden());
  EXPECT_TRUE(FMain->DeleteProgress->isHidden());
  EXPECT_EQ(FMain->InsertProgress->maximum(), 100);

  EXPECT_EQ(FMain->StatusBar->height(), 28);
  EXPECT_EQ(FMain->statusText(1), QStringLiteral("Liczba plików do wprowadzenia:"));
  EXPECT_TRUE(FMain->CakeFile.isEmpty());
  EXPECT_EQ(TFMain::openDialogFilter(), QStringLiteral("pliki z wynikami (ciastka) TXT (*.txt)"));
}

// The three panels lie side by side inside the status bar at the window's
// fixed size, however long the folder, and each shows its whole text.
TEST_F(MainWindow, EveryStatusPanelFitsTheWindow) {
  putFile(resultsDir, QStringLiteral("1.txt"));
  createInstances();
  FMain->showFolderAndCount();
  FMain->show();
  QCoreApplication::processEvents();
  ASSERT_EQ(FMain->size(), QSize(813, 221));
  // What the window shows of the status bar.
  const QRect bar = FMain->StatusBar->geometry().intersected(FMain->rect());
  // Starts at -1 so that the first panel may begin at x 0.
  int right = -1;
  for (int i = 0; i < 3; ++i) {
    const auto* panel = FMain->StatusBar->findChild<QLabel*>(QStringLiteral("StatusPanel%1").arg(i));
    ASSERT_NE(panel, nullptr) << i;
    EXPECT_TRUE(panel->isVisible()) << i;
    const QRect place(panel->mapTo(FMain, QPoint(0, 0)), panel->size());
    EXPECT_TRUE(bar.contains(place)) << i << ": " << place.left() << " to " << place.right() << " in " << bar.left()
                                     << " to " << bar.right();
    // QRect::right() is left + width - 1, so a panel 100 wide at 0 ends at 99 and its neighbour
    // may start at 100.
    EXPECT_GT(place.left(), right) << i;
    right = place.right();
    // Panel 0 is left out because it cuts a long folder to fit; the other two must have room for
    // their text with indent and frame on both sides.
    if (i > 0) {
      EXPECT_LE(panel->fontMetrics().horizontalAdvance(panel->text()) + 2 * (panel->indent() + panel->frameWidth()),
                panel->width())
          << i;
    }
  }
  EXPECT_EQ(FMain->statusText(2), QStringLiteral("1"));
}

// A folder too long for its panel loses its middle: the folder's own name
// stays in sight, and the whole path is the panel's tool tip and name.
TEST_F(MainWindow, LongFolderKeepsItsOwnNameInTheStatusBar) {
  const QString own = QStringLiteral("wyniki_badań_końcowe");
  resultsDir = env->makeDir(QStringLiteral("bardzo_długa_nazwa_szkoły") +
                            QStringLiteral("/podfolder_z_wynikami_klasy").repeated(4) + QLatin1Char('/') + own);
  createInstances();
  FMain->showFolderAndCount();
  FMain->show();
  QCoreApplication::processEvents();
  auto* panel = FMain->StatusBar->findChild<QLabel*>(QStringLiteral("StatusPanel0"));
  ASSERT_NE(panel, nullptr);
  const QString full = QDir::toNativeSeparators(resultsDir);
  const int room = panel->contentsRect().width() - panel->indent();
  // Guards the test's premise: a path that fits would never be shortened, and the checks below
  // would prove nothing.
  ASSERT_GT(panel->fontMetrics().horizontalAdvance(full), room) << "the folder fits: no test";

  // Reads the panel's width anew on each call, so the same checks hold before and after the
  // resize; `room` keeps the first width only.
  const auto expectEnds = [&] {
    EXPECT_TRUE(panel->text().endsWith(own)) << panel->text().toStdString();
    EXPECT_TRUE(panel->text().startsWith(full.left(3))) << panel->text().toStdString();
    EXPECT_TRUE(panel->text().contains(QChar(0x2026))) << panel->text().toStdString();
    EXPECT_LE(panel->fontMetrics().horizontalAdvance(panel->text()), panel->contentsRect().width() - panel->indent());
  };
  expectEnds();
  EXPECT_EQ(panel->toolTip(), full);
  EXPECT_EQ(panel->accessibleName(), full);
  // statusText(0) gives the whole path even while the label shows the cut one.
  EXPECT_EQ(FMain->statusText(0), full);
  // The panel lets the mouse through to the bar; the tip is asked of the bar.
  const QPoint over = panel->geometry().center();
  QHelpEvent ask(QEvent::ToolTip, over, FMain->StatusBar->mapToGlobal(over));
  QCoreApplication::sendEvent(FMain->StatusBar, &ask);
  EXPECT_EQ(QToolTip::text(), full);
  // The tool tip is shared by the whole application, so it is taken down before going on.
  QToolTip::hideText();

  // Narrower, as a larger font or a smaller screen leaves it: cut anew.
  const QString wide = panel->text();
  // The panel is visible, so resize() delivers its resize event at once and the new text can be
  // checked without running the event loop.
  panel->resize(panel->width() / 2, panel->height());
  expectEnds();
  EXPECT_LT(panel->text().size(), wide.size());
}

TEST_F(MainWindow, MouseOverTheStatusBarShowsFilesAddedMeanwhile) {
  createInstances();
  FMain->showFolderAndCount();
  EXPECT_EQ(FMain->statusText(2), QStringLiteral("0"));
  putFile(resultsDir, QStringLiteral("new1.txt"));
  putFile(resultsDir, QStringLiteral("new2.txt"));
  // Still 0: new files alone do not change the count, so the 2 below comes from the mouse move.
  EXPECT_EQ(FMain->statusText(2), QStringLiteral("0"));

  QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(FMain->StatusBar, &move);
  EXPECT_EQ(FMain->statusText(2), QStringLiteral("2"));
}

TEST_F(MainWindow, FolderOptionsAppliedShowTheNewFolderEverywhere) {
  // Two files in the archive and none in the results folder: a count of 2 can only come from the
  // switch to the archive.
  putFile(archiveDir, QStringLiteral("a1.txt"));
  putFile(archiveDir, QStringLiteral("a2.txt"));
  createInstances();
  FMain->showFolderAndCount();
  EXPECT_EQ(FMain->statusText(0), QDir::toNativeSeparators(resultsDir));

  bool pressedMeanwhile = false;
  QTimer::singleShot(0, [&] {
    // Noted while the folder window is open, since the button must look released again once the
    // handler returns.
    pressedMeanwhile = FMain->DirOptionBtn->isPressedLook();
    FDir->AppDirBtnClick();
    FDir->ApplyBtnClick();
  });
  FMain->DirOptionBtnClick();

  EXPECT_TRUE(pressedMeanwhile);
  EXPECT_FALSE(FMain->DirOptionBtn->isPressedLook());
  EXPECT_EQ(FMain->statusText(0), QDir::toNativeSeparators(QDir(archiveDir).absolutePath()));
  EXPECT_EQ(FMain->statusText(2), QStringLiteral("2"));
  // The dialog folder keeps Qt's forward slashes, while the status bar shows native separators.
  EXPECT_EQ(FMain->openDialogFolder(), QDir(archiveDir).absolutePath());
}

TEST_F(MainWindow, FolderOptionsAreNotShownWhenTheResultsFolderVanished) {
  SKIP_ON_WINDOWS(
      "Windows lets nobody delete the program's current folder, which the folder window makes the results folder");
  createInstances();
  ASSERT_TRUE(QDir(resultsDir).removeRecursively());
  bool shown = false;
  // Would run inside the folder window's loop if that opened, and cancel it so that the test
  // cannot hang. Otherwise it stays queued.
  QTimer::singleShot(0, [&] {
    shown = FDir->isVisible();
    FDir->CancelBtnClick();
  });
  FMain->DirOptionBtnClick();
  EXPECT_FALSE(shown);
  ASSERT_EQ(dialogs->boxes().size(), 1);
  EXPECT_EQ(dialogs->boxes()[0].kind, BoxKind::Error);
  // The queued lambda refers to `shown`, so it has to run before this test's locals are gone.
  QCoreApplication::processEvents();  // let the pending timer run while nothing is shown
}

TEST_F(MainWindow, DatabaseButtonAsksForThePasswordOnlyWhileNobodyIsLoggedIn) {
  createInstances();
  session->login().setLoggedIn(true);
  bool databaseShown = false;
  QTimer::singleShot(0, [&] {
    // The object name tells the database window from a password form, which would leave the flag
    // false.
    databaseShown = QApplication::activeModalWidget() != nullptr &&
                    QApplication::activeModalWidget()->objectName() == QStringLiteral("FDataBase");
    // Closing the modal window ends its loop and lets DatabaseBtnClick() return.
    QApplication::activeModalWidget()->close();
  });
  FMain->DatabaseBtnClick();
  EXPECT_TRUE(databaseShown);
  EXPECT_FALSE(FMain->DatabaseBtn->isPressedLook());
}
