/*
 * Tests deleting persons and single results from the database window, by button and by
 * Ctrl+Delete. The usual path is to select rows with clicks, queue the answer to the coming
 * question, trigger the delete, and then compare the recorded dialogs, the grids and the table
 * counts. The answer has to be queued before the action, because the question is asked while the
 * action runs. Expected counts come from the fixture's rows: 4 persons, 3 audimo, 2 visimo and 1
 * fonimo. Failures are provoked by database triggers that refuse chosen rows.
 */
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <utility>

#include "DataBaseFixture.h"
#include "PanelButton.h"

namespace {

using DataBaseDelete = DataBaseFixture;

// The persons button and the result deletes ask this same question, so the texts alone do not show
// which of them asked.
const QString kQuestion = QStringLiteral("Czy na pewno chcesz usunąć zaznaczone rekordy z bazy danych?");

TEST_F(DataBaseDelete, SelectedPersonsGoWithAllTheirResults) {
  clickRow(w->PersonGrid, 0);
  // Ctrl adds row 2 to the selection and leaves row 1 out, which shows that a gap between selected
  // rows is respected.
  clickRow(w->PersonGrid, 2, Qt::ControlModifier);
  ASSERT_EQ(w->PersonGrid->selectedRowNumbers(), (QList<int>{0, 2}));
  dialogs.answerNext(true);
  QTest::mouseClick(w->DeletePersonBtn, Qt::LeftButton);

  ASSERT_EQ(dialogs.boxes().size(), 1);
  EXPECT_EQ(dialogs.boxes()[0].kind, BoxKind::Question);
  EXPECT_EQ(dialogs.boxes()[0].caption, QStringLiteral("Pytanie"));
  EXPECT_EQ(dialogs.boxes()[0].text, kQuestion);
  for (const char* id : {"AA85010112345", "CC90030311111"}) {
    EXPECT_EQ(countRows("person", id), 0);
    for (const char* t : {"audimo", "visimo", "fonimo"}) EXPECT_EQ(countRows(t, id), 0) << id << ' ' << t;
  }
  EXPECT_EQ(column(w->PersonGrid), (QStringList{QStringLiteral("BB85020254321"), QStringLiteral("DD91040422222")}));
  // The person between the two deleted ones keeps the one audimo result.
  EXPECT_EQ(countRows("audimo", "BB85020254321"), 1);
  // The grids show what is left: the current person's results.
  EXPECT_EQ(column(w->AudimoGrid, 0).size(), model(w->AudimoGrid).recordCount());
}

TEST_F(DataBaseDelete, NoDeletesNothingAndNoSelectionDeletesNothing) {
  clickRow(w->PersonGrid, 1);
  dialogs.answerNext(false);
  w->DeletePersonBtnClick();
  EXPECT_EQ(countRows("person"), 4);
  EXPECT_EQ(countRows("audimo"), 3);

  // With nothing selected the button still asks, but even a Yes deletes nothing: it does not fall
  // back to the current row, unlike Ctrl+Delete on a result grid.
  w->PersonGrid->clearSelection();
  dialogs.answerNext(true);
  w->DeletePersonBtnClick();
  EXPECT_EQ(dialogs.texts(), (QStringList{kQuestion, kQuestion}));
  EXPECT_EQ(countRows("person"), 4);
  EXPECT_EQ(countRows("audimo"), 3);
}

TEST_F(DataBaseDelete, AnEmptyListOrNoResultsAskNothing) {
  // Zofia has no results of any system; an unscripted question would fail the test.
  clickRow(w->PersonGrid, 3);
  w->DeleteAudimoBtnClick();
  w->DeleteVisimoBtnClick();
  w->DeleteFonimoBtnClick();
  pressCtrlDelete(w->AudimoGrid);
  // A name nobody has empties the person list, so the two calls after the check meet a grid
  // without rows.
  w->NazwiskoEdit->setText(QStringLiteral("nikt taki"));
  w->SearchBtnClick();
  ASSERT_EQ(persons().recordCount(), 0);
  w->DeletePersonBtnClick();
  w->DeleteAudimoBtnClick();
  EXPECT_TRUE(dialogs.boxes().isEmpty());
  EXPECT_EQ(countRows("person"), 4);
}

// A person is deleted whole or not at all: a result left without its person
// would hide from every grid.
TEST_F(DataBaseDelete, AFailingDeleteKeepsThatPersonWholeAndTheNextPersonGoes) {
  // Refuses only the audimo rows of AA85010112345, so deleting this person fails part way while
  // BB85020254321, next in the selection, can be deleted.
  refuseDeletes("audimo", "old.Id = 'AA85010112345'");
  // Taken before the delete, to show that the other two tables end up as they were, whether or not
  // their rows had already been removed when the refusal came.
  const int visimo = countRows("visimo", "AA85010112345");
  const int fonimo = countRows("fonimo", "AA85010112345");
  clickRow(w->PersonGrid, 0);
  // Shift extends the selection from row 0 to row 1, so both persons are in the same delete.
  clickRow(w->PersonGrid, 1, Qt::ShiftModifier);
  dialogs.answerNext(true);
  w->DeletePersonBtnClick();
  // One question covers both persons, and the single error belongs to the one that failed; success
  // is not reported.
  EXPECT_EQ(dialogs.texts(), (QStringList{kQuestion, QStringLiteral("Błąd usuwania wyników Audimo!")}));
  EXPECT_EQ(dialogs.boxes().last().kind, BoxKind::Error);
  EXPECT_EQ(dialogs.boxes().last().caption, QStringLiteral("Błąd"));
  // Łucja stays with every result; Łukasz is gone with his.
  EXPECT_EQ(countRows("person", "AA85010112345"), 1);
  // Both results are still there, although the trigger turns down the delete at one of them.
  EXPECT_EQ(countRows("audimo", "AA85010112345"), 2);
  EXPECT_EQ(countRows("visimo", "AA85010112345"), visimo);
  EXPECT_EQ(countRows("fonimo", "AA85010112345"), fonimo);
  EXPECT_EQ(countRows("person", "BB85020254321"), 0);
  EXPECT_EQ(countRows("audimo", "BB85020254321"), 0);
}

TEST_F(DataBaseDelete, SelectedResultsGoAndTheCountersStay) {
  // Ties each system to the person column that counts it, with the value SetUp gave AA85010112345:
  // S=2, W=1, M=1.
  const struct {
    PanelButton* button;
    DataGrid* grid;
    const char* table;
    const char* counter;
    int counterValue;
  } systems[] = {
      {w->DeleteAudimoBtn, w->AudimoGrid, "audimo", "S", 2},
      {w->DeleteVisimoBtn, w->VisimoGrid, "visimo", "W", 1},
      {w->DeleteFonimoBtn, w->FonimoGrid, "fonimo", "M", 1},
  };
  clickRow(w->PersonGrid, 0);
  for (const auto& s : systems) {
    // The results of other persons, which must survive: 3 - 2 = 1 for audimo, 2 - 1 = 1 for visimo
    // and 1 - 1 = 0 for fonimo.
    const int othersBefore = countRows(s.table) - countRows(s.table, "AA85010112345");
    s.grid->selectAll();
    dialogs.answerNext(true);
    QTest::mouseClick(s.button, Qt::LeftButton);
    EXPECT_EQ(countRows(s.table, "AA85010112345"), 0) << s.table;
    EXPECT_EQ(countRows(s.table), othersBefore) << s.table;
    EXPECT_TRUE(column(s.grid).isEmpty());
    // The counter is read from the person row itself: it keeps its value even though no result of
    // that system is left.
    EXPECT_EQ(dm->connection()
                  .selectValue(QStringLiteral("SELECT %1 FROM person WHERE Id = ?").arg(QLatin1String(s.counter)),
                               {QStringLiteral("AA85010112345")})
                  .toInt(),
              s.counterValue)
        << s.counter;
  }
  EXPECT_EQ(dialogs.texts(), (QStringList{kQuestion, kQuestion, kQuestion}));
  EXPECT_EQ(countRows("person"), 4);
}

TEST_F(DataBaseDelete, OnlyTheSelectedResultGoesAndNoKeepsIt) {
  clickRow(w->PersonGrid, 0);
  // Row 1 is the result with Nr 2, dated 2005-03-02. The row is not clicked again after the No, so
  // the second attempt also shows that a refusal keeps the selection.
  clickRow(w->AudimoGrid, 1);
  dialogs.answerNext(false);
  w->DeleteAudimoBtnClick();
  EXPECT_EQ(countRows("audimo", "AA85010112345"), 2);
  dialogs.answerNext(true);
  w->DeleteAudimoBtnClick();
  EXPECT_EQ(column(w->AudimoGrid, 1), QStringList{QStringLiteral("2005-03-01")});
}

TEST_F(DataBaseDelete, AFailingResultIsReportedAndTheNextOneTried) {
  // Result 1 cannot be deleted and result 2 can, so the date left at the end is that of result 1,
  // 2005-03-01.
  refuseDeletes("audimo", "old.Nr = 1");
  clickRow(w->PersonGrid, 0);
  w->AudimoGrid->selectAll();
  dialogs.answerNext(true);
  w->DeleteAudimoBtnClick();
  EXPECT_EQ(dialogs.texts(), (QStringList{kQuestion, QStringLiteral("Błąd usuwania wyników Audimo!")}));
  EXPECT_EQ(dialogs.boxes().last().kind, BoxKind::Error);
  EXPECT_EQ(column(w->AudimoGrid, 1), QStringList{QStringLiteral("2005-03-01")});
}

TEST_F(DataBaseDelete, CtrlDeleteIsRefusedOnThePersonGrid) {
  clickRow(w->PersonGrid, 0);
  // No answer is queued, because no question may come up here, although a person is selected.
  pressCtrlDelete(w->PersonGrid);
  EXPECT_TRUE(dialogs.boxes().isEmpty());
  EXPECT_EQ(countRows("person"), 4);
  EXPECT_EQ(countRows("audimo"), 3);
}

TEST_F(DataBaseDelete, CtrlDeleteOnAResultGridAsksAndDeletesTheSelectedResults) {
  clickRow(w->PersonGrid, 0);
  // Selects the result with Nr 1, so after the Yes only the one dated 2005-03-02 remains.
  clickRow(w->AudimoGrid, 0);
  dialogs.answerNext(false);
  pressCtrlDelete(w->AudimoGrid);
  EXPECT_EQ(countRows("audimo", "AA85010112345"), 2);
  dialogs.answerNext(true);
  pressCtrlDelete(w->AudimoGrid);
  EXPECT_EQ(dialogs.texts(), (QStringList{kQuestion, kQuestion}));
  EXPECT_EQ(column(w->AudimoGrid, 1), QStringList{QStringLiteral("2005-03-02")});
  // With nothing selected the grid's own delete takes the current row.
  clickRow(w->PersonGrid, 2);
  w->VisimoGrid->setFocus();
  ASSERT_EQ(w->VisimoGrid->currentIndex().row(), 0);
  // Clearing the selection leaves the current index alone, so row 0 is still current and is the
  // row that gets deleted.
  w->VisimoGrid->clearSelection();
  dialogs.answerNext(true);
  pressCtrlDelete(w->VisimoGrid);
  EXPECT_EQ(countRows("visimo", "CC90030311111"), 0);
  // The counter stays at 3 on this path as well.
  EXPECT_EQ(dm->connection().selectValue(QStringLiteral("SELECT W FROM person WHERE Id = 'CC90030311111'")).toInt(), 3);
}

// A stray Enter never deletes: every question that deletes has "Nie" as its default.
TEST_F(DataBaseDelete, EveryDeleteQuestionDefaultsToNo) {
  const std::pair<const char*, std::function<void()>> actions[] = {
      {"persons", [this] { w->DeletePersonBtnClick(); }},          {"hearing", [this] { w->DeleteAudimoBtnClick(); }},
      {"vision", [this] { w->DeleteVisimoBtnClick(); }},           {"speech", [this] { w->DeleteFonimoBtnClick(); }},
      {"Ctrl+Delete", [this] { pressCtrlDelete(w->AudimoGrid); }},
  };
  // This person has results of all three systems, so each action below has something to ask about.
  // Each is answered No, so the rows last for the whole loop.
  clickRow(w->PersonGrid, 0);
  for (const auto& [name, action] : actions) {
    SCOPED_TRACE(name);
    // Drops the boxes of the previous action, so that the count of 1 below is for this action
    // alone.
    dialogs.clear();
    dialogs.answerNext(false);
    action();
    ASSERT_EQ(dialogs.boxes().size(), 1);
    EXPECT_EQ(dialogs.boxes()[0].kind, BoxKind::Question);
    EXPECT_EQ(dialogs.boxes()[0].defaultAnswer, BoxAnswer::No);
  }
  EXPECT_EQ(countRows("person"), 4);
  EXPECT_EQ(countRows("audimo"), 3);
}

// What was selected for a delete is forgotten when the window closes: the
// next showing deletes nothing the operator has not chosen in it.
TEST_F(DataBaseDelete, ASelectionDoesNotOutliveClosingTheWindow) {
  clickRow(w->PersonGrid, 0);
  clickRow(w->AudimoGrid, 1);
  // Both selections must exist before the window closes, or finding them empty later would prove
  // nothing.
  ASSERT_FALSE(w->PersonGrid->selectedBookmarks().isEmpty());
  ASSERT_FALSE(w->AudimoGrid->selectedBookmarks().isEmpty());
  QTest::mouseClick(w->CloseBtn, Qt::LeftButton);
  ASSERT_FALSE(w->isVisible());
  w->show();
  EXPECT_TRUE(w->PersonGrid->selectedBookmarks().isEmpty());
  EXPECT_TRUE(w->AudimoGrid->selectedBookmarks().isEmpty());
  // Yes is queued for both deletes, so the rows can survive only because nothing is selected.
  dialogs.answerNext(true);
  dialogs.answerNext(true);
  w->DeletePersonBtnClick();
  w->DeleteAudimoBtnClick();
  EXPECT_EQ(countRows("person"), 4);
  EXPECT_EQ(countRows("audimo"), 3);
  // The search and the current person stay as they were.
  EXPECT_EQ(w->PersonGrid->currentIndex().row(), 0);
}

// The second press of a double click whose first press opened the window
// (the main window's button lies under this one) presses no button here.
TEST_F(DataBaseDelete, TheSecondPressOfADoubleClickPressesNoDeleteButton) {
  const std::pair<const char*, QWidget*> buttons[] = {
      {"persons", w->DeletePersonBtn},
      {"hearing", w->DeleteAudimoBtn},
      {"vision", w->DeleteVisimoBtn},
  };
  // With a person and results selected, a button that took the press would have something to
  // delete and would ask, which the check for boxes would catch.
  clickRow(w->PersonGrid, 0);
  w->AudimoGrid->selectAll();
  w->VisimoGrid->selectAll();
  for (const auto& [name, button] : buttons) {
    SCOPED_TRACE(name);
    const QPointF centre = QRectF(button->rect()).center();
    // Qt delivers the second press of a double click as MouseButtonDblClick in place of a normal
    // press. It is built by hand so that the button gets it without a first press of its own, as
    // it would when that press went to another window.
    QMouseEvent second(QEvent::MouseButtonDblClick, centre, button->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                       Qt::NoModifier);
    // The released button is no longer among the buttons held, hence NoButton. A button acts on
    // release, so the pair is needed to show that nothing fires.
    QMouseEvent release(QEvent::MouseButtonRelease, centre, button->mapToGlobal(centre), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(button, &second);
    QCoreApplication::sendEvent(button, &release);
  }
  EXPECT_TRUE(dialogs.boxes().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(countRows("person"), 4);
  EXPECT_EQ(countRows("audimo"), 3);
  EXPECT_EQ(countRows("visimo"), 2);
  // A click of its own still asks.
  dialogs.answerNext(false);
  // Guards against passing merely because the button ignores the mouse altogether.
  QTest::mouseClick(w->DeletePersonBtn, Qt::LeftButton);
  EXPECT_EQ(dialogs.texts(), QStringList{kQuestion});
}

}  // namespace
