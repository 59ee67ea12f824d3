#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <cmath>

#include "AppFonts.h"
#include "DataBaseFixture.h"
#include "PanelButton.h"
#include "ScreenFit.h"
#include "TFDir.h"
#include "TFReferrals.h"
#include "TFSchool.h"
#include "TFStatistics.h"

// Run on several screens and scales (tests/app/database/CMakeLists.txt):
// where a window fits the screen it keeps its fixed size; where it does not,
// every control can still be reached on the screen.
namespace {

using ScreenFit = DataBaseFixture;

QString describeScreen() {
  const QScreen* s = QGuiApplication::primaryScreen();
  return QStringLiteral("%1x%2 at %3")
      .arg(s->availableGeometry().width())
      .arg(s->availableGeometry().height())
      .arg(s->devicePixelRatio());
}

// The whole screen with the window on it, where ORBANTA_SHOT_DIR names a folder, for looking at.
void keepShot(QWidget* window) {
  const QString dir = qEnvironmentVariable("ORBANTA_SHOT_DIR");
  if (dir.isEmpty()) return;
  QScreen* screen = window->screen();
  const QString name = QStringLiteral("%1-%2x%3-%4.png")
                           .arg(window->objectName())
                           .arg(qRound(screen->geometry().width() * screen->devicePixelRatio()))
                           .arg(qRound(screen->geometry().height() * screen->devicePixelRatio()))
                           .arg(qRound(screen->devicePixelRatio() * 100));
  screen->grabWindow(0).save(dir + QLatin1Char('/') + name);
}

// Shows the window and checks that it lies in the work area and that each of
// its controls, scrolled to where that needs it, lies whole in view.
void expectEveryControlOnTheScreen(QWidget* window) {
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  keepShot(window);
  const QRect area = window->screen()->availableGeometry();
  const std::string name = window->objectName().toStdString() + " on " + describeScreen().toStdString();
  EXPECT_TRUE(area.contains(window->frameGeometry())) << name;
  auto* scroll = window->findChild<QScrollArea*>(QStringLiteral("fitScroll"));
  const auto isControl = [window](QWidget* w) {
    QWidget* parent = w->parentWidget();
    // Not the parts of a combo, a spin box or a list.
    if (qobject_cast<QComboBox*>(parent) != nullptr || qobject_cast<QAbstractSpinBox*>(parent) != nullptr ||
        qobject_cast<QAbstractScrollArea*>(parent) != nullptr ||
        qobject_cast<QAbstractScrollArea*>(parent->parentWidget()) != nullptr)
      return false;
    return w->isVisibleTo(window) &&
           (qobject_cast<QAbstractButton*>(w) != nullptr || qobject_cast<QLineEdit*>(w) != nullptr ||
            qobject_cast<QAbstractSpinBox*>(w) != nullptr || qobject_cast<QComboBox*>(w) != nullptr ||
            qobject_cast<QAbstractItemView*>(w) != nullptr || w->inherits("PanelButton"));
  };
  QList<QWidget*> controls;
  for (QWidget* w : window->findChildren<QWidget*>())
    if (isControl(w)) controls << w;
  ASSERT_GT(controls.size(), 3) << name;
  for (QWidget* c : controls) {
    if (scroll != nullptr) {
      const QRect inDesign(c->mapTo(scroll->widget(), QPoint(0, 0)), c->size());
      scroll->ensureVisible(inDesign.center().x(), inDesign.center().y(), c->width() / 2 + 1, c->height() / 2 + 1);
    }
    const QRect global(c->mapToGlobal(QPoint(0, 0)), c->size());
    const std::string what = name + ": " + c->objectName().toStdString() + " " + c->metaObject()->className();
    EXPECT_TRUE(area.intersects(global)) << what;
    const QRect seen = c->visibleRegion().boundingRect();
    if (qobject_cast<QAbstractItemView*>(c) != nullptr) {
      // A grid gives up rows and columns to the window's size: enough of it stays to use.
      EXPECT_GE(seen.width(), std::min(c->width(), 150)) << what;
      EXPECT_GE(seen.height(), std::min(c->height(), 60)) << what;
    } else {
      EXPECT_TRUE(area.contains(global)) << what;
      EXPECT_EQ(seen, c->rect()) << what;
    }
  }
}

// A window built at a fixed size keeps it where it fits, else it can be resized and maximised.
void expectFixedOrResizable(QWidget* window, QWidget* design, const QSize& designed) {
  const std::string name = window->objectName().toStdString() + " on " + describeScreen().toStdString();
  // Room for the window with a title bar and borders as Windows draws them.
  const QSize area = window->screen()->availableGeometry().size();
  if (designed.width() + 16 <= area.width() && designed.height() + 39 <= area.height()) {
    EXPECT_EQ(design->size(), designed) << name;
    EXPECT_EQ(window->size(), designed) << name;
    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << name;
    EXPECT_EQ(window->findChild<QScrollArea*>(QStringLiteral("fitScroll")), nullptr) << name;
  } else {
    EXPECT_LE(design->width(), designed.width()) << name;
    EXPECT_LT(window->minimumSize().width(), window->maximumSize().width()) << name;
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint)) << name;
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint)) << name;
  }
}

TEST_F(ScreenFit, DatabaseWindowKeepsItsSizeOrFitsTheScreenCentred) {
  expectFixedOrResizable(w.get(), w->Design, QSize(1020, 610));
  expectEveryControlOnTheScreen(w.get());
  const QRect area = w->screen()->availableGeometry();
  const QPoint offCentre = w->frameGeometry().center() - area.center();
  EXPECT_LE(offCentre.manhattanLength(), 2) << describeScreen().toStdString();
}

// Short of room, the grids give up rows and columns before anything scrolls.
TEST_F(ScreenFit, DatabaseWindowsGridsGiveUpRowsAndColumnsFirst) {
  const QRect area = w->screen()->availableGeometry();
  auto* scroll = w->findChild<QScrollArea*>(QStringLiteral("fitScroll"));
  if (scroll == nullptr) GTEST_SKIP() << "the window fits " << describeScreen().toStdString();
  const int rowsGiven = 610 - w->Design->height();
  EXPECT_GT(rowsGiven + 1020 - w->Design->width(), 0);
  EXPECT_EQ(262 - w->PersonGrp->height(), 198 - w->PersonGrid->height());
  EXPECT_LE(w->ClearBtn->geometry().bottom(), w->DeletePersonBtn->geometry().bottom());
  EXPECT_EQ(w->DeletePersonBtn->y(), w->PersonGrid->geometry().bottom() + 7);
  EXPECT_GE(w->AudimoGrid->height(), 78);
  EXPECT_GE(w->PersonGrid->height(), 128);
  EXPECT_EQ(w->Panel1->y() + w->Panel1->height(), w->Design->height());
  EXPECT_EQ(w->AudimoGrp->y(), w->PersonGrp->y() + w->PersonGrp->height() + 4);
  EXPECT_EQ(w->DeleteAudimoBtn->y(), w->AudimoGrid->y() + w->AudimoGrid->height() + 6);
  // The grids give up to 138 pixels down and 132 across (44 for each result
  // group, as much for the person grid as for the three); a frame takes 39
  // and 16, what still scrolls a scroll bar across the other way.
  const int extent = w->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const bool wideEnough = area.width() >= 1020 - 132 + 16;
  const bool highEnough = area.height() >= 610 - 138 + 39 + (wideEnough ? 0 : extent);
  const bool scrollsAcross = area.width() < 1020 - 132 + 16 + (highEnough ? 0 : extent);
  EXPECT_EQ(1020 - w->Design->width(), 3 * (334 - w->AudimoGrp->width()));
  EXPECT_GE(w->AudimoGrp->width(), 334 - 44);
  EXPECT_EQ(w->PersonGrp->width(), w->Design->width() - 8);
  EXPECT_EQ(w->FonimoGrp->geometry().right(), w->PersonGrp->geometry().right());
  EXPECT_EQ(w->SearchBtn->geometry().right(), w->PersonGrp->width() - 9);
  if (!scrollsAcross) {
    EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0) << describeScreen().toStdString();
  } else {
    EXPECT_EQ(1020 - w->Design->width(), 132);
  }
  if (highEnough) {
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0) << describeScreen().toStdString();
  } else {
    EXPECT_EQ(rowsGiven, 138);
  }
}

TEST_F(ScreenFit, DatabaseWindowKeepsItsLayoutInsideIt) {
  if (w->Design->size() == QSize(1020, 610)) {
    EXPECT_EQ(w->PersonGrp->geometry(), QRect(4, 2, 1012, 262));
    EXPECT_EQ(w->AudimoGrp->geometry(), QRect(4, 268, 334, 290));
    EXPECT_EQ(w->FonimoGrp->geometry(), QRect(682, 268, 334, 290));
    EXPECT_EQ(w->PersonGrid->geometry(), QRect(10, 22, 812, 198));
    EXPECT_EQ(w->AudimoGrid->geometry(), QRect(10, 100, 314, 146));
    EXPECT_EQ(w->CloseBtn->geometry(), QRect(910, 10, 100, 28));
  }
  EXPECT_EQ(w->CloseBtn->geometry().right(), w->Panel1->width() - 11);
  EXPECT_EQ(w->PersonGrp->mapTo(w->Design, QPoint(0, 0)), QPoint(4, 2));
}

TEST_F(ScreenFit, FolderWindowKeepsItsSizeOrFitsTheScreen) {
  w->hide();
  TFDir dir;
  expectFixedOrResizable(&dir, dir.Design, QSize(680, 352));
  expectEveryControlOnTheScreen(&dir);
}

TEST_F(ScreenFit, SchoolStatisticsAndReferralsWindowsFitTheScreen) {
  w->hide();
  TFSchool school(dm->connection());
  expectEveryControlOnTheScreen(&school);
  school.hide();
  TFStatistics stats(dm->databasePath(), school.choice());
  expectEveryControlOnTheScreen(&stats);
  stats.hide();
  TFReferrals referrals(dm->databasePath());
  referrals.setObjectName(QStringLiteral("TFReferrals"));
  expectEveryControlOnTheScreen(&referrals);
}

// The one-pixel black border of the system buttons stays on each side at every scale.
TEST_F(ScreenFit, ButtonBordersStayAtEveryScale) {
  for (PanelButton* b : {w->AudimoShowBtn, w->DeleteVisimoBtn, w->FonimoShowBtn}) {
    const QImage image = b->grab().toImage();
    const std::string what = b->objectName().toStdString() + " on " + describeScreen().toStdString();
    // The last device pixels wholly the button's; scaled by 125 % the next one is only partly its own.
    const qreal ratio = b->devicePixelRatioF();
    const int right = static_cast<int>(std::floor(b->width() * ratio)) - 1;
    const int bottom = static_cast<int>(std::floor(b->height() * ratio)) - 1;
    const auto black = [&image](int x, int y) { return image.pixelColor(x, y) == QColor(Qt::black); };
    int left = 0, top = 0, rightSide = 0, foot = 0;
    for (int y = 0; y <= bottom; ++y) {
      left += black(0, y);
      rightSide += black(right, y);
    }
    for (int x = 0; x <= right; ++x) {
      top += black(x, 0);
      foot += black(x, bottom);
    }
    EXPECT_EQ(left, bottom + 1) << what;
    EXPECT_EQ(rightSide, bottom + 1) << what;
    EXPECT_EQ(top, right + 1) << what;
    EXPECT_EQ(foot, right + 1) << what;
  }
}

// A larger desktop font (here Windows' text size at 125 %) grows the
// windows' fonts and their fixed places by as much; a smaller one or the
// default leaves them.
TEST_F(ScreenFit, ALargerDesktopFontGrowsTheWindowsWithIt) {
  struct Restore {
    ~Restore() { appfonts::followDesktop(0); }
  } restore;
  for (const qreal smaller : {0.0, 6.0}) {
    appfonts::followDesktop(smaller);
    EXPECT_EQ(appfonts::windowDefault().pointSizeF(), 8.0);
    EXPECT_EQ(appfonts::panelCaption().pixelSize(), 13);
  }
  appfonts::followDesktop(0, 1.25);
  EXPECT_EQ(appfonts::windowDefault().pointSizeF(), 10.0);
  EXPECT_EQ(appfonts::panelCaption().pixelSize(), 16);
  w.reset();
  TFDataBase grown(dm->connection());
  EXPECT_EQ(grown.CloseBtn->font().pointSizeF(), 10.0);
  if (grown.Design->size() == QSize(1275, 763)) {
    EXPECT_EQ(grown.CloseBtn->geometry(), QRect(QPoint(1138, 13), QPoint(1262, 47)));
  } else {
    EXPECT_FALSE(screenfit::fits(&grown, {1275, 763}));
  }
  EXPECT_EQ(grown.AudimoGrp->geometry().left(), grown.PersonGrp->geometry().left());
  EXPECT_EQ(grown.AudimoGrid->columnWidth(0), 144);
  for (QPushButton* b : grown.findChildren<QPushButton*>())
    EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()), b->width() - 8) << b->objectName().toStdString();
  expectEveryControlOnTheScreen(&grown);
  expectFixedOrResizable(&grown, grown.Design, QSize(1275, 763));
}

}  // namespace
