/*
 * Checks that the three result tables follow the current row of the person table. Of the three
 * persons stored, AA1 has results in audimo and visimo, BB2 has none and CC3 has some in audimo
 * and fonimo. The tests move, filter or delete on the person side and then look at the rows,
 * cursor and bookmarks of the result tables. What those show depends on the current person, so a
 * test sets that with locate first.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "BrowseFixture.h"
#include "db/DbError.h"

namespace {

const QString kId = QStringLiteral("Id");
const QString kNr = QStringLiteral("Nr");

class MasterDetail : public BrowseFixture {
 protected:
  void SetUp() override {
    for (const char* id : {"AA1", "BB2", "CC3"})
      tablerows::insert(dm.connection(), QStringLiteral("person"), {{kId, QLatin1String(id)}});
    // Stored as 2, 1, 3, so a list that comes back as 1, 2, 3 proves sorting by Nr and not the
    // order of storing.
    addResult("audimo", "AA1", 2);
    addResult("audimo", "AA1", 1);
    addResult("audimo", "AA1", 3);
    addResult("visimo", "AA1", 1);
    addResult("audimo", "CC3", 1);
    addResult("fonimo", "CC3", 1);
    addResult("fonimo", "CC3", 2);
  }

  // Numbers of the rows a table shows, in its order; the cursor visits each.
  static QList<int> numbers(TableGridModel& table) {
    // Walking the rows moves the table's own cursor and leaves it on the last one; a test that
    // needs a certain row afterwards has to locate it again.
    QList<int> out;
    for (const TBookmark& mark : tablerows::shownMarks(table)) {
      EXPECT_TRUE(table.gotoBookmark(mark));
      // Record numbers start at 1 while the list is still empty at the first row: 0 + 1 = 1.
      EXPECT_EQ(tablerows::recNo(table), out.size() + 1);
      out << tablerows::currentInt(table, kNr);
    }
    EXPECT_EQ(out.size(), table.recordCount());
    return out;
  }
};

TEST_F(MasterDetail, ResultTablesShowOnlyTheCurrentPersonsRowsInNumberOrder) {
  struct Expect {
    const char* person;
    QList<int> audimo, visimo, fonimo;
  };
  const Expect expected[] = {
      {"AA1", {1, 2, 3}, {1}, {}},
      {"BB2", {}, {}, {}},
      {"CC3", {1}, {}, {1, 2}},
  };
  for (const Expect& e : expected) {
    ASSERT_TRUE(persons().locate(kId, QLatin1String(e.person)));
    EXPECT_EQ(numbers(audimo()), e.audimo) << e.person;
    EXPECT_EQ(numbers(visimo()), e.visimo) << e.person;
    EXPECT_EQ(numbers(fonimo()), e.fonimo) << e.person;
    // An empty range has no current row, and reading a field from it would throw.
    if (audimo().recordCount() > 0) {
      EXPECT_EQ(tablerows::currentText(audimo(), kId), QLatin1String(e.person));
    }
  }
}

TEST_F(MasterDetail, MovingThePersonReturnsEachResultTableToItsFirstRow) {
  ASSERT_TRUE(persons().locate(kId, QStringLiteral("AA1")));
  ASSERT_TRUE(audimo().locate(kNr, 3));
  EXPECT_EQ(tablerows::recNo(audimo()), 3);
  // Attached after the first moves, so it counts only the resets that moving to BB2 causes.
  QSignalSpy changed(&audimo(), &QAbstractItemModel::modelReset);
  ASSERT_TRUE(persons().locate(kId, QStringLiteral("BB2")));
  EXPECT_GE(changed.count(), 1);
  EXPECT_EQ(tablerows::recNo(audimo()), 0);  // BB2 has none
  ASSERT_TRUE(persons().locate(kId, QStringLiteral("AA1")));
  EXPECT_EQ(tablerows::recNo(audimo()), 1);
  EXPECT_EQ(tablerows::currentInt(audimo(), kNr), 1);
}

TEST_F(MasterDetail, NoPersonRowMeansNoResultRows) {
  persons().setFilterText(QStringLiteral("Imie = 'nobody'"));
  persons().setFiltered(true);
  EXPECT_EQ(persons().recordCount(), 0);
  for (TableGridModel* t : {&audimo(), &visimo(), &fonimo()}) {
    EXPECT_EQ(t->recordCount(), 0);
    EXPECT_EQ(tablerows::recNo(*t), 0);
    EXPECT_FALSE(t->current().isValid());
    EXPECT_FALSE(t->locate(kNr, 1));
    // Asks the reader directly as well, so the empty range is not just a matter of the model's
    // count.
    EXPECT_TRUE(t->reader().rowsNear({}, KeysetPageReader::Direction::Forward, 0, 10, {kNr}).isEmpty());
    EXPECT_THROW(tablerows::currentText(*t, kNr), DbError);
  }
  persons().setFiltered(false);
  ASSERT_TRUE(persons().locate(kId, QStringLiteral("AA1")));
  EXPECT_EQ(audimo().recordCount(), 3);
}

TEST_F(MasterDetail, DeletingResultsStaysWithinThePersonsRange) {
  ASSERT_TRUE(persons().locate(kId, QStringLiteral("AA1")));
  ASSERT_TRUE(audimo().locate(kNr, 3));
  tablerows::deleteCurrent(audimo());
  EXPECT_EQ(tablerows::currentInt(audimo(), kNr), 2);  // the previous row: the next one belongs to CC3
  EXPECT_EQ(numbers(audimo()), (QList<int>{1, 2}));
  ASSERT_TRUE(persons().locate(kId, QStringLiteral("CC3")));
  // The row of CC3 follows those of AA1 in key order and must have survived the deletion next to
  // it.
  EXPECT_EQ(numbers(audimo()), (QList<int>{1}));
}

TEST_F(MasterDetail, ResultBookmarkSurvivesMovingThePersonAndBack) {
  ASSERT_TRUE(persons().locate(kId, QStringLiteral("AA1")));
  ASSERT_TRUE(audimo().locate(kNr, 2));
  const TBookmark mark = audimo().current();
  ASSERT_TRUE(persons().locate(kId, QStringLiteral("CC3")));
  EXPECT_FALSE(audimo().gotoBookmark(mark));  // outside the range now
  ASSERT_TRUE(persons().locate(kId, QStringLiteral("AA1")));
  // The bookmark was refused only because its row lay outside the range; once AA1 is current
  // again, the same mark works.
  ASSERT_TRUE(audimo().gotoBookmark(mark));
  EXPECT_EQ(tablerows::currentInt(audimo(), kNr), 2);
  EXPECT_EQ(tablerows::recNo(audimo()), 2);
}

TEST_F(MasterDetail, DeletingThePersonThroughTheConnectionEmptiesItsRanges) {
  ASSERT_TRUE(persons().locate(kId, QStringLiteral("CC3")));
  for (const char* table : {"audimo", "fonimo", "visimo"})
    dm.connection().execute(QStringLiteral("DELETE FROM %1 WHERE Id = ?").arg(QLatin1String(table)),
                            {QStringLiteral("CC3")});
  // The rows were deleted by plain SQL and not through the tables, so the change is announced
  // before the counts are read.
  dm.connection().changed();
  EXPECT_EQ(fonimo().recordCount(), 0);
  tablerows::deleteCurrent(persons());
  // CC3 was the last person, so the cursor falls back to the one before.
  EXPECT_EQ(tablerows::currentText(persons(), kId), QStringLiteral("BB2"));
  ASSERT_TRUE(tablerows::goFirst(persons()));
  EXPECT_EQ(audimo().recordCount(), 3);
}

}  // namespace
