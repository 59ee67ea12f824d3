#include <gtest/gtest.h>

#include <QSignalSpy>

#include "db/DbError.h"
#include "db/TDM.h"
#include "support/TableRows.h"
#include "support/TestEnvironment.h"

namespace {

const QString kId = QStringLiteral("Id");
const QString kNr = QStringLiteral("Nr");

class MasterDetail : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* id : {"AA1", "BB2", "CC3"})
      tablerows::insert(dm.connection(), QStringLiteral("person"), {{kId, QLatin1String(id)}});
    addResult(dm.AudimoTable, "AA1", 2);
    addResult(dm.AudimoTable, "AA1", 1);
    addResult(dm.AudimoTable, "AA1", 3);
    addResult(dm.VisimoTable, "AA1", 1);
    addResult(dm.AudimoTable, "CC3", 1);
    addResult(dm.FonimoTable, "CC3", 1);
    addResult(dm.FonimoTable, "CC3", 2);
  }

  void addResult(TTable& table, const char* person, int nr) {
    tablerows::insert(
        dm.connection(), table.tableName(),
        {{kId, QLatin1String(person)}, {kNr, nr}, {QStringLiteral("DataBad"), QStringLiteral("2005-03-07")}});
  }

  // Numbers of the rows a table shows, in its order; the cursor visits each.
  static QList<int> numbers(TTable& table) {
    QList<int> out;
    for (const TBookmark& mark : tablerows::shownMarks(table)) {
      EXPECT_TRUE(table.gotoBookmark(mark));
      EXPECT_EQ(table.recNo(), out.size() + 1);
      out << table.fieldInt(kNr);
    }
    EXPECT_EQ(out.size(), table.recordCount());
    return out;
  }

  TestEnvironment env;
  TDM dm{env.root() + QStringLiteral("/orbanta.sqlite")};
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
    ASSERT_TRUE(dm.PersonTable.locate(kId, QLatin1String(e.person)));
    EXPECT_EQ(numbers(dm.AudimoTable), e.audimo) << e.person;
    EXPECT_EQ(numbers(dm.VisimoTable), e.visimo) << e.person;
    EXPECT_EQ(numbers(dm.FonimoTable), e.fonimo) << e.person;
    if (dm.AudimoTable.recordCount() > 0) {
      EXPECT_EQ(dm.AudimoTable.fieldText(kId), QLatin1String(e.person));
    }
  }
}

TEST_F(MasterDetail, MovingThePersonReturnsEachResultTableToItsFirstRow) {
  ASSERT_TRUE(dm.PersonTable.locate(kId, QStringLiteral("AA1")));
  ASSERT_TRUE(dm.AudimoTable.locate(kNr, 3));
  EXPECT_EQ(dm.AudimoTable.recNo(), 3);
  QSignalSpy changed(&dm.AudimoTable, &TTable::changed);
  ASSERT_TRUE(dm.PersonTable.locate(kId, QStringLiteral("BB2")));
  EXPECT_GE(changed.count(), 1);
  EXPECT_EQ(dm.AudimoTable.recNo(), 0);  // BB2 has none
  ASSERT_TRUE(dm.PersonTable.locate(kId, QStringLiteral("AA1")));
  EXPECT_EQ(dm.AudimoTable.recNo(), 1);
  EXPECT_EQ(dm.AudimoTable.fieldInt(kNr), 1);
}

TEST_F(MasterDetail, NoPersonRowMeansNoResultRows) {
  dm.PersonTable.setFilterText(QStringLiteral("Imie = 'nobody'"));
  dm.PersonTable.setFiltered(true);
  EXPECT_EQ(dm.PersonTable.recordCount(), 0);
  for (TTable* t : {&dm.AudimoTable, &dm.VisimoTable, &dm.FonimoTable}) {
    EXPECT_EQ(t->recordCount(), 0);
    EXPECT_EQ(t->recNo(), 0);
    EXPECT_FALSE(t->bookmark().isValid());
    EXPECT_FALSE(t->locate(kNr, 1));
    EXPECT_TRUE(t->pages().rowsNear({}, KeysetPageReader::Direction::Forward, 0, 10, {kNr}).isEmpty());
    EXPECT_THROW(t->fieldText(kNr), DbError);
  }
  dm.PersonTable.setFiltered(false);
  ASSERT_TRUE(dm.PersonTable.locate(kId, QStringLiteral("AA1")));
  EXPECT_EQ(dm.AudimoTable.recordCount(), 3);
}

TEST_F(MasterDetail, DeletingResultsStaysWithinThePersonsRange) {
  ASSERT_TRUE(dm.PersonTable.locate(kId, QStringLiteral("AA1")));
  ASSERT_TRUE(dm.AudimoTable.locate(kNr, 3));
  dm.AudimoTable.deleteRecord();
  EXPECT_EQ(dm.AudimoTable.fieldInt(kNr), 2);  // the previous row: the next one belongs to CC3
  EXPECT_EQ(numbers(dm.AudimoTable), (QList<int>{1, 2}));
  ASSERT_TRUE(dm.PersonTable.locate(kId, QStringLiteral("CC3")));
  EXPECT_EQ(numbers(dm.AudimoTable), (QList<int>{1}));
}

TEST_F(MasterDetail, ResultBookmarkSurvivesMovingThePersonAndBack) {
  ASSERT_TRUE(dm.PersonTable.locate(kId, QStringLiteral("AA1")));
  ASSERT_TRUE(dm.AudimoTable.locate(kNr, 2));
  const TBookmark mark = dm.AudimoTable.bookmark();
  ASSERT_TRUE(dm.PersonTable.locate(kId, QStringLiteral("CC3")));
  EXPECT_FALSE(dm.AudimoTable.gotoBookmark(mark));  // outside the range now
  ASSERT_TRUE(dm.PersonTable.locate(kId, QStringLiteral("AA1")));
  ASSERT_TRUE(dm.AudimoTable.gotoBookmark(mark));
  EXPECT_EQ(dm.AudimoTable.fieldInt(kNr), 2);
  EXPECT_EQ(dm.AudimoTable.recNo(), 2);
}

TEST_F(MasterDetail, DeletingThePersonThroughTheConnectionEmptiesItsRanges) {
  ASSERT_TRUE(dm.PersonTable.locate(kId, QStringLiteral("CC3")));
  for (const char* table : {"audimo", "fonimo", "visimo"})
    dm.connection().execute(QStringLiteral("DELETE FROM %1 WHERE Id = ?").arg(QLatin1String(table)),
                            {QStringLiteral("CC3")});
  dm.connection().changed();
  EXPECT_EQ(dm.FonimoTable.recordCount(), 0);
  dm.PersonTable.deleteRecord();
  EXPECT_EQ(dm.PersonTable.fieldText(kId), QStringLiteral("BB2"));
  ASSERT_TRUE(tablerows::goFirst(dm.PersonTable));
  EXPECT_EQ(dm.AudimoTable.recordCount(), 3);
}

}  // namespace
