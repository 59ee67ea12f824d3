/*
 * Pins down how the database window looks and reacts: captions, colours, column widths, the
 * current row marks, the search edits and the place on the screen. Fixed properties are read from
 * the widgets and models and compared with tables of expected values. Where a property does not
 * show what is drawn, as with the pink titles, the test grabs the widget and looks at pixels. Some
 * tests change the fixture's window or replace it, which is fine because each test gets a new one.
 */
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>

#include "DataBaseFixture.h"
#include "GridHeader.h"
#include "PanelButton.h"
#include "Session.h"
#include "TFMain.h"

namespace {

using DataBaseLayout = DataBaseFixture;

TEST_F(DataBaseLayout, CaptionsAreTheWindowsOwn) {
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Zarządzanie wynikami badań"));
  // The space at the end belongs to the expected text, here and in the caption of the delete
  // button below; trimming it would fail the test.
  EXPECT_EQ(w->PersonGrp->title(), QStringLiteral("Lista badanych osób "));
  EXPECT_EQ(w->DeletePersonBtn->text(), QStringLiteral("Usuń wskazane osoby z bazy danych "));
  EXPECT_EQ(w->Label1->text(), QStringLiteral("PESEL"));
  EXPECT_EQ(w->ImieLabel->text(), QStringLiteral("Imię"));
  EXPECT_EQ(w->NazwiskoLabel->text(), QStringLiteral("Nazwisko"));
  EXPECT_EQ(w->SearchBtn->text(), QStringLiteral("Szukaj"));
  EXPECT_EQ(w->ClearBtn->text(), QStringLiteral("Wyczyść pola wyszukiwania"));
  EXPECT_EQ(w->CloseBtn->text(), QStringLiteral("Zamknij"));
  EXPECT_TRUE(w->CloseBtn->font().bold());
  // One colour per system is expected in three places: the group's background and the faces of its
  // two buttons.
  const struct {
    QGroupBox* group;
    PanelButton* show;
    PanelButton* del;
    QLabel* image;
    const char* title;
    QColor colour;
  } systems[] = {
      {w->AudimoGrp, w->AudimoShowBtn, w->DeleteAudimoBtn, w->Image1, "Audimo 2005", QColor(0, 0, 160)},
      {w->VisimoGrp, w->VisimoShowBtn, w->DeleteVisimoBtn, w->Image2, "Visimo 2005", QColor(0, 128, 0)},
      {w->FonimoGrp, w->FonimoShowBtn, w->DeleteFonimoBtn, w->Image3, "Fonimo 2005", QColor(217, 0, 0)},
  };
  for (const auto& s : systems) {
    EXPECT_EQ(s.group->title(), QLatin1String(s.title));
    EXPECT_EQ(s.group->palette().color(QPalette::Window), s.colour) << s.title;
    EXPECT_EQ(s.group->palette().color(QPalette::WindowText), QColor(Qt::white)) << s.title;
    EXPECT_TRUE(s.group->font().bold());
    EXPECT_EQ(s.show->caption(), QStringLiteral("Prezentacja wyników..."));
    EXPECT_EQ(s.show->face(), s.colour);
    EXPECT_EQ(s.del->caption(), QStringLiteral("Usuń..."));
    EXPECT_EQ(s.del->face(), s.colour);
    EXPECT_EQ(s.image->size(), QSize(70, 70));
  }
}

TEST_F(DataBaseLayout, GridsShowTheirColumnsColoursAndRowsWhole) {
  // Widths may list fewer columns than titles do. For the three result grids only the first
  // column's width is checked, while the person grid has all four of its widths checked.
  const struct {
    DataGrid* grid;
    QStringList titles;
    QList<int> widths;
    QColor background;
  } grids[] = {
      {w->PersonGrid,
       {QStringLiteral("Identyfikator"), QStringLiteral("PESEL"), QStringLiteral("Imię"), QStringLiteral("Nazwisko")},
       {119, 120, 168, 370},
       QColor(255, 255, 202)},
      {w->AudimoGrid, {QStringLiteral("Identyfikator"), QStringLiteral("Data badania")}, {115}, QColor(128, 128, 255)},
      {w->VisimoGrid, {QStringLiteral("Identyfikator"), QStringLiteral("Data badania")}, {114}, QColor(128, 255, 128)},
      {w->FonimoGrid, {QStringLiteral("Identyfikator"), QStringLiteral("Data badania")}, {114}, QColor(255, 185, 185)},
  };
  for (const auto& g : grids) {
    QAbstractItemModel* m = g.grid->model();
    // Fatal, so that the loop over the titles does not ask for columns the model lacks.
    ASSERT_EQ(m->columnCount(), g.titles.size()) << g.grid->objectName().toStdString();
    for (int c = 0; c < g.titles.size(); ++c) EXPECT_EQ(m->headerData(c, Qt::Horizontal).toString(), g.titles[c]);
    for (int c = 0; c < g.widths.size(); ++c) EXPECT_EQ(g.grid->columnWidth(c), g.widths[c]);
    EXPECT_EQ(m->headerData(0, Qt::Horizontal, Qt::BackgroundRole).value<QBrush>().color(), QColor(255, 128, 128));
    // The model gives no background for the second title, which shows that the pink is not applied
    // to the whole title row.
    EXPECT_FALSE(m->headerData(1, Qt::Horizontal, Qt::BackgroundRole).isValid());
    EXPECT_EQ(g.grid->palette().color(QPalette::Base), g.background);
    EXPECT_TRUE(g.grid->font().bold());
    EXPECT_TRUE(g.grid->horizontalHeader()->font().bold());
    EXPECT_EQ(g.grid->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(g.grid->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(g.grid->editTriggers(), QAbstractItemView::NoEditTriggers);
  }
}

// Built on a fresh connection, as when the program starts, the window marks
// the current row of every grid that has rows once it is shown.
TEST_F(DataBaseLayout, EveryGridMarksItsCurrentRowWhenFirstShown) {
  // The window has to go before dm is replaced, as it works on the old connection. The new TDM
  // opens the same file, so the rows written by SetUp are still there.
  w.reset();
  dm = std::make_unique<TDM>(env.root() + QStringLiteral("/orbanta.sqlite"));
  w = std::make_unique<TFDataBase>(dm->connection());
  w->show();
  // Lets work that showing the window has queued run before the marks are read.
  QCoreApplication::processEvents();
  for (DataGrid* grid : {w->PersonGrid, w->AudimoGrid, w->VisimoGrid, w->FonimoGrid}) {
    QAbstractItemModel* m = grid->model();
    // Each grid is expected to have rows because the first person, AA85010112345, has results of
    // all three systems. An empty grid would have no row 0 to mark.
    ASSERT_GT(m->rowCount(), 0) << grid->objectName().toStdString();
    EXPECT_EQ(m->headerData(0, Qt::Vertical, GridHeader::MarkRole).toString(), QStringLiteral("\u25B6"))
        << grid->objectName().toStdString();
    EXPECT_EQ(grid->currentIndex().row(), 0) << grid->objectName().toStdString();
  }
}

// The title row measures its texts once, and again when its font changes.
TEST_F(DataBaseLayout, TitleRowFitsItsFontAfterAChange) {
  for (DataGrid* grid : {w->PersonGrid, w->AudimoGrid}) {
    QHeaderView* titles = grid->horizontalHeader();
    const int before = titles->sizeHint().height();
    EXPECT_GE(before, QFontMetrics(titles->font()).height());
    w->SearchBtnClick();  // a new filter leaves the measure as it was
    EXPECT_EQ(titles->sizeHint().height(), before);
    QFont big = titles->font();
    // Three times the size, so that the old height cannot happen to fit the new font as well.
    big.setPointSizeF(big.pointSizeF() * 3);
    titles->setFont(big);
    EXPECT_GE(titles->sizeHint().height(), QFontMetrics(big).height());
    EXPECT_GT(titles->sizeHint().height(), before);
  }
}

TEST_F(DataBaseLayout, PeselEditTakesElevenDigitsShowingBlanksAsDots) {
  // The empty edit shows one dot for each of the eleven positions of the mask.
  EXPECT_EQ(w->PESELEdit->displayText(), QString(11, QLatin1Char('.')));
  w->PESELEdit->setFocus();
  // The letters a and x and the dash are refused, leaving the digits 85010112345999. The first
  // eleven fill the mask and the last three 9s find no room.
  type(w->PESELEdit, QStringLiteral("85a0-1x0112345999"));
  EXPECT_EQ(w->PESELEdit->text(), QStringLiteral("85010112345"));
}

TEST_F(DataBaseLayout, AClickInAnEditSelectsItsWholeText) {
  for (ClickableLineEdit* edit : {w->ImieEdit, w->NazwiskoEdit}) {
    type(edit, QStringLiteral("Grzegorz"));
    // Removes any selection beforehand, so that the one found after the click was made by the
    // click.
    edit->deselect();
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(edit->selectedText(), QStringLiteral("Grzegorz"));
  }
  type(w->PESELEdit, QStringLiteral("850"));
  QTest::mouseClick(w->PESELEdit, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_TRUE(w->PESELEdit->hasSelectedText());
  // Only the beginning is compared, because in a masked edit the selection may also take in the
  // blank positions after the three digits.
  EXPECT_TRUE(w->PESELEdit->selectedText().startsWith(QStringLiteral("850")));
}

TEST_F(DataBaseLayout, WindowsStandInTheMiddleOfTheScreen) {
  const QPoint middle = QGuiApplication::primaryScreen()->availableGeometry().center();
  // Checks each direction separately, so a window too wide for the screen is still checked for its
  // height, and the other way round.
  auto expectCentred = [&](QWidget* window) {
    const QPoint centre = window->frameGeometry().center();
    // The window may be larger than the test screen: then it stands at its top left.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    if (window->frameGeometry().width() <= area.width()) {
      // One pixel is allowed for integer rounding. On an area 800 wide the centre is 399, and a
      // window 301 wide has its centre at 399 or 400, depending on whether it starts at 249 or
      // 250.
      EXPECT_LE(std::abs(centre.x() - middle.x()), 1);
    }
    if (window->frameGeometry().height() <= area.height()) {
      EXPECT_LE(std::abs(centre.y() - middle.y()), 1);
    }
    // Holds for windows of any size: one that does not fit must still begin within the area, so
    // its title bar stays in reach.
    EXPECT_GE(window->frameGeometry().left(), area.left());
    EXPECT_GE(window->frameGeometry().top(), area.top());
  };
  expectCentred(w.get());
  Login login;
  TFMain main(dm->connection(), login);
  main.show();
  expectCentred(&main);
}

// The pink of the "Identyfikator" titles is drawn by every style, not only
// by those that paint a title with the brush the model gives.
TEST_F(DataBaseLayout, IdTitlesArePinkUnderEachStyle) {
  // Windows' native style, where the build has it, draws titles its own way.
  QStringList styles{QStringLiteral("Windows"), QStringLiteral("Fusion")};
  // Asked for only where it exists: for an unknown name create returns null, and the ASSERT in the
  // loop would fail.
  if (QStyleFactory::keys().contains(QStringLiteral("windowsvista"))) styles << QStringLiteral("windowsvista");
  for (const QString& styleName : styles) {
    const std::string name = styleName.toStdString();
    // Owned here, because setStyle does not take ownership of the style. One instance serves both
    // grids and is deleted at the end of this pass.
    std::unique_ptr<QStyle> style(QStyleFactory::create(styleName));
    ASSERT_NE(style, nullptr) << name;
    for (DataGrid* g : {w->PersonGrid, w->AudimoGrid}) {
      QHeaderView* header = g->horizontalHeader();
      header->setStyle(style.get());
      const QImage image = header->grab().toImage();
      const int x0 = header->sectionViewportPosition(0), x1 = header->sectionViewportPosition(1);
      // Inside the first title, clear of its borders and of its text; the second is not pink.
      const QPoint inFirst(x0 + 2, header->height() - 4), inSecond(x1 + 2, header->height() - 4);
      const qreal ratio = image.devicePixelRatio();
      // The grabbed image is in device pixels while the points are in logical ones, so they are
      // scaled first: at a ratio of 2 the point (2, 16) becomes (4, 32).
      EXPECT_EQ(image.pixelColor(inFirst * ratio), QColor(255, 128, 128))
          << name << " " << g->objectName().toStdString();
      EXPECT_NE(image.pixelColor(inSecond * ratio), QColor(255, 128, 128)) << name;
      // Puts the header back on its default style before the local style is destroyed, so the
      // header is not left pointing at a deleted object.
      header->setStyle(nullptr);
    }
  }
}

}  // namespace
