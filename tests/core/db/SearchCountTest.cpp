#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <vector>

#include "db/SearchFilter.h"
#include "db/TDM.h"
#include "db/TableGridModel.h"
#include "support/TableRows.h"
#include "support/TestEnvironment.h"
#include "support/TestServer.h"

// A search's first page comes before its count, on the station's file and on
// the server; on the server the rows are counted on a connection of the
// counter's own, so the window's connection runs nothing meanwhile.
namespace {

const QList<GridColumn> kColumns{{QStringLiteral("Id"), QStringLiteral("Id")},
                                 {QStringLiteral("Nazwisko"), QStringLiteral("Nazwisko")}};

class SearchCount : public ::testing::TestWithParam<TestEngine> {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_ENGINE(database);
    dm = std::make_unique<TDM>(database.alias());
    dm->beginTransaction();
    for (int i = 0; i < 300; ++i) add(QStringLiteral("N%1").arg(i, 4, 10, QLatin1Char('0')), "Nowak");
    for (int i = 0; i < 50; ++i) add(QStringLiteral("W%1").arg(i, 4, 10, QLatin1Char('0')), "Nowicki");
    dm->commitTransaction();
  }

  void add(const QString& id, const char* surname) {
    tablerows::insert(dm->connection(), QStringLiteral("person"),
                      {{QStringLiteral("Id"), id}, {QStringLiteral("Nazwisko"), QString::fromUtf8(surname)}});
  }

  void search(const char* surname) {
    dm->PersonTable.setFilterText(personSearchFilter({}, {}, QString::fromUtf8(surname)));
    dm->PersonTable.setFiltered(true);
  }

  // Lets the count arrive; false when it does not within 10 s.
  static bool counted(TableGridModel& m) {
    return QTest::qWaitFor([&] { return !m.canFetchMore({}); }, 10000);
  }

  bool onServer() const { return GetParam() == TestEngine::PostgreSQL; }

  TestEnvironment env;
  EngineDatabase database{GetParam(), env.root()};
  std::unique_ptr<TDM> dm;
};

TEST_P(SearchCount, TheFirstPageComesFirstAndTheCountFollows) {
  search("Nowak");
  TableGridModel m(dm->PersonTable, kColumns);
  m.setPageSize(20);
  QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
  ASSERT_EQ(m.rowCount(), 20);
  const quint64 before = dm->connection().statementsRun();
  ASSERT_TRUE(counted(m));
  EXPECT_EQ(m.rowCount(), 300);
  // The table keeps the count it was given; nothing counts again.
  EXPECT_EQ(dm->PersonTable.recordCount(), 300);
  const quint64 windowsOwn = dm->connection().statementsRun() - before;
  if (onServer()) {
    EXPECT_EQ(windowsOwn, 0u) << "the window's connection counted the rows itself";
  } else {
    EXPECT_GT(windowsOwn, 0u);
  }
  ASSERT_EQ(inserted.size(), 1);
  EXPECT_EQ(inserted.first().at(1).toInt(), 20);
  EXPECT_EQ(inserted.first().at(2).toInt(), 299);
  EXPECT_EQ(m.data(m.index(299, 0)).toString(), QStringLiteral("N0299"));
}

TEST_P(SearchCount, ATablesFirstRowAndItsGridsFirstPageAreOneStatement) {
  TDM opened(database.alias());  // as when the program starts: no row current yet
  TableGridModel m(opened.PersonTable, kColumns);
  m.setPageSize(20);
  const quint64 before = opened.connection().statementsRun();
  ASSERT_EQ(m.rowCount(), 20);
  EXPECT_EQ(opened.connection().statementsRun() - before, 1u);
  EXPECT_EQ(m.data(m.index(0, 0)).toString(), QStringLiteral("N0000"));
  EXPECT_EQ(m.data(m.index(19, 0)).toString(), QStringLiteral("N0019"));
  EXPECT_EQ(opened.PersonTable.fieldValue(QStringLiteral("Id")).toString(), QStringLiteral("N0000"));
  // A later first page is the database's again, not the one read along.
  opened.connection().execute(QStringLiteral("DELETE FROM person WHERE Id = 'N0001'"));
  opened.connection().changed();
  TableGridModel again(opened.PersonTable, kColumns);
  again.setPageSize(20);
  ASSERT_EQ(again.rowCount(), 20);
  EXPECT_EQ(again.data(again.index(1, 0)).toString(), QStringLiteral("N0002"));
}

TEST_P(SearchCount, ACountOfAnEarlierSearchIsNeverShownForALaterOne) {
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    search("Nowak");
    TableGridModel m(dm->PersonTable, kColumns);
    m.setPageSize(20);
    ASSERT_EQ(m.rowCount(), 20);  // its count is under way
    search("Nowi");
    ASSERT_EQ(m.rowCount(), 20);
    ASSERT_TRUE(counted(m));
    EXPECT_EQ(m.rowCount(), 50);
    EXPECT_EQ(dm->PersonTable.recordCount(), 50);
    // Whatever of the first count arrives late changes nothing.
    QTest::qWait(20);
    EXPECT_EQ(m.rowCount(), 50);
  }
}

TEST_P(SearchCount, EveryGridOfOneSearchIsCounted) {
  // While the first grid's count runs, the third one's takes the place of
  // the second one's, which then counts for itself.
  search("Nowak");
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    dm->connection().changed();  // every grid reads afresh
    std::vector<std::unique_ptr<TableGridModel>> grids;
    for (int i = 0; i < 3; ++i) {
      grids.push_back(std::make_unique<TableGridModel>(dm->PersonTable, kColumns));
      grids.back()->setPageSize(20);
      ASSERT_EQ(grids.back()->rowCount(), 20);
    }
    for (auto& grid : grids) {
      ASSERT_TRUE(counted(*grid));
      EXPECT_EQ(grid->rowCount(), 300);
    }
  }
}

TEST_P(SearchCount, AWriteWhileCountingIsCountedAgain) {
  search("Nowak");
  TableGridModel m(dm->PersonTable, kColumns);
  m.setPageSize(20);
  ASSERT_EQ(m.rowCount(), 20);
  add(QStringLiteral("N9999"), "Nowak");
  dm->connection().changed();
  m.rowCount();  // the model reads afresh and counts again
  ASSERT_TRUE(counted(m));
  EXPECT_EQ(m.rowCount(), 301);
}

TEST_P(SearchCount, ThePlaceOfARowInTheWholeTableComesFromTheKeptCount) {
  // Unfiltered, the rows are the count the triggers keep, and the place of a
  // row near the end is that count less the few rows after it.
  TTable& t = dm->PersonTable;
  t.setFiltered(false);
  EXPECT_EQ(t.recordCount(), 350);
  ASSERT_TRUE(t.locate(QStringLiteral("Id"), QStringLiteral("W0049")));
  EXPECT_EQ(t.recNo(), 350);
  ASSERT_TRUE(t.locate(QStringLiteral("Id"), QStringLiteral("W0000")));
  EXPECT_EQ(t.recNo(), 301);
  ASSERT_TRUE(t.locate(QStringLiteral("Id"), QStringLiteral("N0000")));
  EXPECT_EQ(t.recNo(), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, SearchCount, ::testing::Values(TestEngine::SQLite, TestEngine::PostgreSQL),
                         [](const auto& info) { return engineName(info.param); });

}  // namespace
