/*
 * Drives the database window's search through its edits, buttons and keys, then checks the person
 * grid, the table behind it and the three result grids. A search sets a filter on the person
 * table. The grid lists what the filter leaves, and the table's current person decides which
 * results are shown. The first group works on four known persons; the second adds 300 more, so
 * that the grid starts with only part of its rows and the full count comes later.
 */
#include <QPushButton>
#include <QTest>

#include "DataBaseFixture.h"

namespace {

using DataBaseSearch = DataBaseFixture;

// The fixture's four persons in the order the unfiltered grid lists them, so A is row 0 and D is
// row 3. After two letters each id carries the digits that the PESEL searches match.
const QString A = QStringLiteral("AA85010112345");
const QString B = QStringLiteral("BB85020254321");
const QString C = QStringLiteral("CC90030311111");
const QString D = QStringLiteral("DD91040422222");

// Texts match from the start and regardless of case, Polish letters included: "łu" and "ŁU" both
// find A and B. Filled edits must all match. The characters % and _ stand for themselves, so
// "50%_" finds D while "50_" and "%" find nobody.
TEST_F(DataBaseSearch, ListsWhatTheEditsBeginWith) {
  const struct {
    const char* pesel;
    const char* imie;
    const char* nazwisko;
    QStringList ids;
  } cases[] = {
      {"", "", "", {A, B, C, D}}, {"850", "", "", {A, B}},     {"85010112345", "", "", {A}}, {"9", "", "", {C, D}},
      {"", "łu", "", {A, B}},     {"", "ŁU", "", {A, B}},      {"", "", "śliwińsk", {A, B}}, {"", "", "ŚLIWIŃSKA", {A}},
      {"", "", "o'b", {C}},       {"", "", "50%_", {D}},       {"", "", "50_", {}},          {"", "", "%", {}},
      {"850", "łukasz", "", {B}}, {"850", "łukasz", "Ś", {B}}, {"850", "anna", "", {}},
  };
  for (const auto& c : cases) {
    search(QString::fromUtf8(c.pesel), QString::fromUtf8(c.imie), QString::fromUtf8(c.nazwisko));
    EXPECT_EQ(column(w->PersonGrid), c.ids) << c.pesel << '|' << c.imie << '|' << c.nazwisko;
    EXPECT_TRUE(persons().filtered());
  }
  // A search that finds nobody, as "50_" does, leaves an empty grid and opens no message box.
  EXPECT_TRUE(dialogs.boxes().isEmpty());
}

// Unlike Clear, a search with empty edits leaves the filter switched on; its text is empty, so it
// holds nobody back.
TEST_F(DataBaseSearch, AllEditsEmptyFiltersWithAnEmptyText) {
  search(QString(), QString(), QString());
  EXPECT_TRUE(persons().filtered());
  EXPECT_EQ(persons().filterText(), QString());
  EXPECT_EQ(column(w->PersonGrid).size(), 4);
}

// The blanks between the typed digits are dropped before the filter text is built, and the closing
// star makes it a match on the beginning.
TEST_F(DataBaseSearch, PeselDigitsAreTakenWhereverTheyStandInTheMask) {
  w->PESELEdit->setText(QStringLiteral("  8 5  0"));
  w->SearchBtnClick();
  EXPECT_EQ(persons().filterText(), QStringLiteral("PESEL = '850*'"));
  EXPECT_EQ(column(w->PersonGrid), (QStringList{A, B}));
}

TEST_F(DataBaseSearch, EnterInAnEditSearches) {
  // The apostrophe also has to survive being put into a filter whose values stand in single
  // quotes.
  type(w->NazwiskoEdit, QStringLiteral("o'"));
  QTest::keyClick(w->NazwiskoEdit, Qt::Key_Return);
  EXPECT_EQ(column(w->PersonGrid), QStringList{C});
  EXPECT_TRUE(dialogs.boxes().isEmpty());  // no other button took the key
  EXPECT_TRUE(w->isVisible());
}

TEST_F(DataBaseSearch, ClearEmptiesTheEditsAndSwitchesTheFilterOff) {
  search(QStringLiteral("850"), QStringLiteral("ł"), QStringLiteral("Ś"));
  ASSERT_EQ(column(w->PersonGrid).size(), 2);
  QTest::mouseClick(w->ClearBtn, Qt::LeftButton);
  EXPECT_EQ(w->PESELEdit->text(), QString());
  // An empty edit still displays its mask, eleven dots for eleven digits, while text() is empty.
  EXPECT_EQ(w->PESELEdit->displayText(), QString(11, QLatin1Char('.')));
  EXPECT_EQ(w->ImieEdit->text(), QString());
  EXPECT_EQ(w->NazwiskoEdit->text(), QString());
  EXPECT_FALSE(persons().filtered());
  EXPECT_EQ(persons().filterText(), QString());
  EXPECT_EQ(column(w->PersonGrid), (QStringList{A, B, C, D}));
}

TEST_F(DataBaseSearch, TheResultGridsFollowTheCurrentPerson) {
  const struct {
    int row;
    QStringList audimo, visimo, fonimo;
  } cases[] = {
      {0,
       {QStringLiteral("2005-03-01"), QStringLiteral("2005-03-02")},
       {QStringLiteral("2005-04-01")},
       {QStringLiteral("2005-05-01")}},
      {1, {QStringLiteral("2005-03-11")}, {}, {}},
      {2, {}, {QStringLiteral("2005-04-13")}, {}},
      {3, {}, {}, {}},
  };
  for (const auto& c : cases) {
    clickRow(w->PersonGrid, c.row);
    EXPECT_EQ((persons().currentRow() + 1), c.row + 1);
    EXPECT_EQ(w->PersonGrid->selectedRowNumbers(), QList<int>{c.row});
    EXPECT_EQ(column(w->AudimoGrid, 1), c.audimo) << c.row;
    EXPECT_EQ(column(w->VisimoGrid, 1), c.visimo) << c.row;
    EXPECT_EQ(column(w->FonimoGrid, 1), c.fonimo) << c.row;
  }
  // The keyboard moves the table too, and a result row clicked is the table's current row.
  clickRow(w->PersonGrid, 1);
  // Up from row 1 lands on row 0, person A, whose two hearing results the next click needs: row 1
  // there is Nr 2.
  QTest::keyClick(w->PersonGrid, Qt::Key_Up);
  EXPECT_EQ(currentId(w->PersonGrid), A);
  clickRow(w->AudimoGrid, 1);
  EXPECT_EQ(currentNr(w->AudimoGrid), 2);
  // And the grid follows the table when it moves by itself.
  ASSERT_TRUE(persons().locate(QStringLiteral("Id"), C));
  EXPECT_EQ(w->PersonGrid->currentIndex().row(), 2);
  EXPECT_EQ(column(w->VisimoGrid, 1), QStringList{QStringLiteral("2005-04-13")});
}

// The search and the current rows stay; the selections, chosen for a delete, do not.
TEST_F(DataBaseSearch, EditsCurrentRowsAndFilterAreKeptBetweenShowings) {
  search(QString(), QStringLiteral("ł"), QString());
  clickRow(w->PersonGrid, 1);
  clickRow(w->AudimoGrid, 0);
  QTest::mouseClick(w->CloseBtn, Qt::LeftButton);
  EXPECT_FALSE(w->isVisible());
  // The filter holds while the window is closed.
  EXPECT_EQ(persons().recordCount(), 2);

  w->show();
  EXPECT_EQ(w->ImieEdit->text(), QStringLiteral("ł"));
  EXPECT_TRUE(persons().filtered());
  EXPECT_EQ(column(w->PersonGrid), (QStringList{A, B}));
  EXPECT_EQ(w->PersonGrid->currentIndex().row(), 1);
  EXPECT_EQ(w->AudimoGrid->currentIndex().row(), 0);
  // Being current and being selected are separate states: row 1 is still current here although no
  // row is selected.
  EXPECT_TRUE(w->PersonGrid->selectedRowNumbers().isEmpty());
  EXPECT_TRUE(w->AudimoGrid->selectedRowNumbers().isEmpty());
  EXPECT_EQ(currentId(w->PersonGrid), B);
}

}  // namespace

namespace {

// More persons than the grid shows at once: the first screenful comes
// before the count, and the keyboard still reaches the real last row.
class DataBaseLongSearch : public DataBaseFixture {
 protected:
  // Padding to eleven digits keeps text order equal to number order, so row i holds manyId(i);
  // manyId(7) is MN00000000007.
  static QString manyId(int i) { return QStringLiteral("MN%1").arg(i, 11, 10, QLatin1Char('0')); }
  void SetUp() override {
    DataBaseFixture::SetUp();
    dm->beginTransaction();
    for (int i = 0; i < kMany; ++i) {
      // The array needs a name because the pointers passed below point into it; skipping two
      // characters leaves the eleven digits as the PESEL.
      const QByteArray id = manyId(i).toLatin1();
      addPerson(id.constData(), id.constData() + 2, "Marek", "Nowak", 0, 0, 0);
    }
    dm->commitTransaction();
  }
  static constexpr int kMany = 300;
};

TEST_F(DataBaseLongSearch, CtrlEndReachesTheLastRowBeforeTheCountArrives) {
  // The first pass ends with all 300 rows loaded, so the search at the top of the second has to
  // bring back a partly filled grid.
  for (const Qt::Key key : {Qt::Key_End, Qt::Key_PageDown}) {
    search(QString(), QStringLiteral("mar"), QString());
    DataGrid* grid = w->PersonGrid;
    ASSERT_TRUE(grid->gridModel()->canFetchMore({}));
    const int shown = grid->model()->rowCount();
    ASSERT_LT(shown, kMany);
    EXPECT_EQ(column(grid).mid(0, 2), (QStringList{manyId(0), manyId(1)}));
    grid->setFocus();
    if (key == Qt::Key_End) {
      QTest::keyClick(grid, key, Qt::ControlModifier);
      EXPECT_EQ(grid->currentIndex().row(), kMany - 1);
      EXPECT_EQ(currentId(w->PersonGrid), manyId(kMany - 1));
      EXPECT_EQ((persons().currentRow() + 1), kMany);
    } else {
      QTest::keyClick(grid, key);
      EXPECT_GT(grid->currentIndex().row(), 0);
      // How far Page Down goes depends on the grid's height, so the id is checked against
      // whichever row was reached.
      EXPECT_EQ(currentId(w->PersonGrid), manyId(grid->currentIndex().row()));
    }
    EXPECT_EQ(grid->model()->rowCount(), kMany);
  }
}

TEST_F(DataBaseLongSearch, TheCountArrivesAndSelectionsStay) {
  search(QString(), QStringLiteral("mar"), QString());
  DataGrid* grid = w->PersonGrid;
  clickRow(grid, 1);
  clickRow(grid, 3, Qt::ControlModifier);
  // The clicks come before the events are processed, so the count arrives with rows 1 and 3
  // already selected and must not reset them.
  QCoreApplication::processEvents();
  EXPECT_EQ(grid->model()->rowCount(), kMany);
  EXPECT_EQ(grid->selectedRowNumbers(), (QList<int>{1, 3}));
  EXPECT_EQ(grid->currentIndex().row(), 3);
  EXPECT_EQ(currentId(w->PersonGrid), manyId(3));
  EXPECT_EQ(column(grid).last(), manyId(kMany - 1));
}

}  // namespace
