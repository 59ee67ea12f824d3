#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <vector>

#include "db/BackgroundCounter.h"
#include "db/DbConnection.h"
#include "db/SearchFilter.h"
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
    dm = std::make_unique<DbConnection>(database.alias());
    dm->begin();
    for (int i = 0; i < 300; ++i) add(QStringLiteral("N%1").arg(i, 4, 10, QLatin1Char('0')), "Nowak");
    for (int i = 0; i < 50; ++i) add(QStringLiteral("W%1").arg(i, 4, 10, QLatin1Char('0')), "Nowicki");
    dm->commit();
    // The database window counts a server's searches elsewhere.
    if (onServer())
      counter = std::make_unique<BackgroundCounter>(database.alias(), DbConnection::kDefaultBusyTimeoutMs);
  }

  // A grid model of the person table as the database window has it.
  std::unique_ptr<TableGridModel> grid(DbConnection& on) {
    auto m = std::make_unique<TableGridModel>(on, schema::person(), false, kColumns);
    m->setBackgroundCounter(counter.get());
    return m;
  }

  void add(const QString& id, const char* surname) {
    tablerows::insert(*dm, QStringLiteral("person"),
                      {{QStringLiteral("Id"), id}, {QStringLiteral("Nazwisko"), QString::fromUtf8(surname)}});
  }

  static void search(TableGridModel& m, const char* surname) {
    m.setFilterText(personSearchFilter({}, {}, QString::fromUtf8(surname)));
    m.setFiltered(true);
  }

  // Lets the count arrive; false when it does not within 10 s.
  static bool counted(TableGridModel& m) {
    return QTest::qWaitFor([&] { return !m.canFetchMore({}); }, 10000);
  }

  bool onServer() const { return GetParam() == TestEngine::PostgreSQL; }

  // The connections made to the test's server database so far (the server's
  // own tally), once every one but the test's own has ended.
  qlonglong sessionsStarted() {
    // An ended backend leaves the list only after its tally is in.
    const bool alone = QTest::qWaitFor(
        [&] {
          return dm->selectValue(QStringLiteral("SELECT count(*) FROM pg_stat_activity "
                                                "WHERE datname = current_database() AND pid <> pg_backend_pid()"))
                     .toLongLong() == 0;
        },
        10000);
    EXPECT_TRUE(alone) << "a connection to the database stays open";
    dm->selectValue(QStringLiteral("SELECT pg_stat_force_next_flush()"));  // the test's own tally too
    return dm->selectValue(QStringLiteral("SELECT sessions FROM pg_stat_database WHERE datname = current_database()"))
        .toLongLong();
  }

  TestEnvironment env;
  EngineDatabase database{GetParam(), env.root()};
  std::unique_ptr<DbConnection> dm;
  std::unique_ptr<BackgroundCounter> counter;
};

TEST_P(SearchCount, TheFirstPageComesFirstAndTheCountFollows) {
  const std::unique_ptr<TableGridModel> grid1 = grid(*dm);
  TableGridModel& m = *grid1;
  m.setPageSize(20);
  search(m, "Nowak");
  QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
  ASSERT_EQ(m.rowCount(), 20);
  const quint64 before = dm->statementsRun();
  ASSERT_TRUE(counted(m));
  EXPECT_EQ(m.rowCount(), 300);
  // The model keeps the count it was given; nothing counts again.
  EXPECT_EQ(m.recordCount(), 300);
  const quint64 windowsOwn = dm->statementsRun() - before;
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
  DbConnection opened(database.alias());  // as when the program starts: no row current yet
  const quint64 before = opened.statementsRun();
  TableGridModel m(opened, schema::person(), false, kColumns);
  ASSERT_EQ(m.rowCount(), 16);
  EXPECT_EQ(opened.statementsRun() - before, 1u);
  EXPECT_EQ(m.data(m.index(0, 0)).toString(), QStringLiteral("N0000"));
  EXPECT_EQ(m.data(m.index(15, 0)).toString(), QStringLiteral("N0015"));
  EXPECT_EQ(m.current().key, QVariantList{QStringLiteral("N0000")});
  // A later first page is the database's again, not the one read along.
  opened.execute(QStringLiteral("DELETE FROM person WHERE Id = 'N0001'"));
  opened.changed();
  TableGridModel again(opened, schema::person(), false, kColumns);
  again.setPageSize(20);
  ASSERT_EQ(again.rowCount(), 20);
  EXPECT_EQ(again.data(again.index(1, 0)).toString(), QStringLiteral("N0002"));
}

TEST_P(SearchCount, ACountOfAnEarlierSearchIsNeverShownForALaterOne) {
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    const std::unique_ptr<TableGridModel> grid1 = grid(*dm);
    TableGridModel& m = *grid1;
    m.setPageSize(20);
    search(m, "Nowak");
    ASSERT_EQ(m.rowCount(), 20);  // its count is under way
    search(m, "Nowi");
    ASSERT_EQ(m.rowCount(), 20);
    ASSERT_TRUE(counted(m));
    EXPECT_EQ(m.rowCount(), 50);
    EXPECT_EQ(m.recordCount(), 50);
    // Whatever of the first count arrives late changes nothing.
    QTest::qWait(20);
    EXPECT_EQ(m.rowCount(), 50);
  }
}

TEST_P(SearchCount, EveryGridOfOneSearchIsCounted) {
  // While the first grid's count runs, the third one's takes the place of
  // the second one's, which then counts for itself.
  std::vector<std::unique_ptr<TableGridModel>> grids;
  for (int i = 0; i < 3; ++i) {
    grids.push_back(grid(*dm));
    grids.back()->setPageSize(20);
    search(*grids.back(), "Nowak");
  }
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    dm->changed();  // every grid reads afresh
    for (auto& g : grids) ASSERT_EQ(g->rowCount(), 20);
    for (auto& grid : grids) {
      ASSERT_TRUE(counted(*grid));
      EXPECT_EQ(grid->rowCount(), 300);
    }
  }
}

TEST_P(SearchCount, AWriteWhileCountingIsCountedAgain) {
  const std::unique_ptr<TableGridModel> grid1 = grid(*dm);
  TableGridModel& m = *grid1;
  m.setPageSize(20);
  search(m, "Nowak");
  ASSERT_EQ(m.rowCount(), 20);
  add(QStringLiteral("N9999"), "Nowak");
  dm->changed();
  m.rowCount();  // the model reads afresh and counts again
  ASSERT_TRUE(counted(m));
  EXPECT_EQ(m.rowCount(), 301);
}

TEST_P(SearchCount, ThePlaceOfARowInTheWholeTableComesFromTheKeptCount) {
  // Unfiltered, the rows are the count the triggers keep, and the place of a
  // row near the end is that count less the few rows after it.
  const std::unique_ptr<TableGridModel> grid1 = grid(*dm);
  TableGridModel& t = *grid1;
  EXPECT_EQ(t.recordCount(), 350);
  ASSERT_TRUE(t.locate(QStringLiteral("Id"), QStringLiteral("W0049")));
  EXPECT_EQ(tablerows::recNo(t), 350);
  ASSERT_TRUE(t.locate(QStringLiteral("Id"), QStringLiteral("W0000")));
  EXPECT_EQ(tablerows::recNo(t), 301);
  ASSERT_TRUE(t.locate(QStringLiteral("Id"), QStringLiteral("N0000")));
  EXPECT_EQ(tablerows::recNo(t), 1);
}

// Pages a view scrolls to come from a connection of their own: the window's
// runs nothing for them, the rows show when they arrive, and a page read
// before a write is never shown after it.
TEST_P(SearchCount, PagesReadElsewhereArriveLaterAndNoneReadBeforeAWriteIsShown) {
  const std::unique_ptr<TableGridModel> grid1 = grid(*dm);
  TableGridModel& m = *grid1;
  m.setPageSize(20);
  m.readPagesElsewhere(database.alias());
  ASSERT_EQ(m.rowCount(), 20);
  EXPECT_EQ(m.data(m.index(0, 0)).toString(), QStringLiteral("N0000"));  // the first page at once
  ASSERT_TRUE(counted(m));
  ASSERT_EQ(m.rowCount(), 350);
  QSignalSpy arrived(&m, &QAbstractItemModel::dataChanged);
  const quint64 before = dm->statementsRun();
  EXPECT_FALSE(m.data(m.index(200, 0)).isValid());  // asked for, not there yet
  ASSERT_TRUE(QTest::qWaitFor([&] { return m.data(m.index(200, 0)).isValid(); }, 10000));
  EXPECT_EQ(m.data(m.index(219, 0)).toString(), QStringLiteral("N0219"));
  EXPECT_EQ(dm->statementsRun(), before);
  EXPECT_FALSE(arrived.isEmpty());

  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    dm->changed();  // the model reads afresh
    ASSERT_TRUE(counted(m));
    // The first person of the W rows sits at row 300; it goes while its page is read.
    EXPECT_FALSE(m.data(m.index(300, 0)).isValid());
    const QString gone = QStringLiteral("W%1").arg(round, 4, 10, QLatin1Char('0'));
    ASSERT_EQ(dm->execute(QStringLiteral("DELETE FROM person WHERE Id = ?"), {gone}), 1);
    dm->changed();
    ASSERT_TRUE(counted(m));
    ASSERT_EQ(m.rowCount(), 349 - round);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m.data(m.index(300, 0)).isValid(); }, 10000));
    EXPECT_EQ(m.data(m.index(300, 0)).toString(), QStringLiteral("W%1").arg(round + 1, 4, 10, QLatin1Char('0')));
    QTest::qWait(10);  // whatever of the read before the write arrives late changes nothing
    EXPECT_EQ(m.data(m.index(300, 0)).toString(), QStringLiteral("W%1").arg(round + 1, 4, 10, QLatin1Char('0')));
  }
}

// The pages scrolled to share one connection of the grid's own: on a server
// each connection costs its round trips (TCP, authentication, a backend
// started), which one per page would pay again and again.
TEST_P(SearchCount, PagesScrolledToAreReadOnOneConnection) {
  if (!onServer()) GTEST_SKIP() << "a file's connections cost no round trips";
  std::unique_ptr<TableGridModel> grid1 = grid(*dm);
  grid1->setPageSize(20);
  grid1->readPagesElsewhere(database.alias());
  ASSERT_TRUE(counted(*grid1));
  const qlonglong before = sessionsStarted();
  for (int page = 1; page <= 10; ++page) {
    SCOPED_TRACE(page);
    const int row = page * 20;
    grid1->data(grid1->index(row, 0));  // scrolled to: asked for
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid1->data(grid1->index(row, 0)).isValid(); }, 10000));
    EXPECT_EQ(grid1->data(grid1->index(row, 0)).toString(), QStringLiteral("N%1").arg(row, 4, 10, QLatin1Char('0')));
  }
  grid1.reset();  // its connection closes with it
  EXPECT_LE(sessionsStarted() - before, 1);
}

// The grid's kept connection may end while the grid is idle (the server
// restarted, an idle session ended): the next page is read on a new one, not
// shown as a failure. A page the database refuses is still noted as one.
TEST_P(SearchCount, APageReadAfterTheKeptConnectionEndedComesOnANewOne) {
  if (!onServer()) GTEST_SKIP() << "a file's connection does not end by itself";
  const std::unique_ptr<TableGridModel> grid1 = grid(*dm);
  TableGridModel& m = *grid1;
  m.setPageSize(20);
  m.readPagesElsewhere(database.alias());
  ASSERT_TRUE(counted(m));
  for (int round = 1; round <= 5; ++round) {
    SCOPED_TRACE(round);
    const int row = round * 40;
    ASSERT_TRUE(QTest::qWaitFor([&] { return m.data(m.index(row, 0)).isValid(); }, 10000));
    ASSERT_EQ(dm->selectValue(QStringLiteral("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity "
                                             "WHERE datname = current_database() AND pid <> pg_backend_pid()"))
                  .toLongLong(),
              1);
    sessionsStarted();  // until it has gone
    ASSERT_TRUE(QTest::qWaitFor([&] { return m.data(m.index(row + 20, 0)).isValid(); }, 10000));
    EXPECT_EQ(m.data(m.index(row + 20, 0)).toString(), QStringLiteral("N%1").arg(row + 20, 4, 10, QLatin1Char('0')));
    ASSERT_FALSE(m.readFailed()) << m.lastError().toStdString();
  }
  dm->execute(QStringLiteral("ALTER TABLE person RENAME TO person_gone"));
  m.data(m.index(300, 0));
  EXPECT_TRUE(QTest::qWaitFor([&] { return m.readFailed(); }, 10000));
  EXPECT_FALSE(m.lastError().isEmpty());
  EXPECT_FALSE(m.data(m.index(300, 0)).isValid());
  dm->execute(QStringLiteral("ALTER TABLE person_gone RENAME TO person"));
  m.retry();
  ASSERT_TRUE(counted(m));
  EXPECT_FALSE(m.readFailed());
  ASSERT_TRUE(QTest::qWaitFor([&] { return m.data(m.index(300, 0)).isValid(); }, 10000));
  EXPECT_EQ(m.data(m.index(300, 0)).toString(), QStringLiteral("W0000"));
}

// Grids closed while their page is read wait for it and leave no connection
// behind, round after round.
TEST_P(SearchCount, AGridClosedWhileItsPageIsReadLeavesNoConnection) {
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    auto m = grid(*dm);
    m->setPageSize(20);
    m->readPagesElsewhere(database.alias());
    ASSERT_TRUE(counted(*m));
    for (int page = 1; page <= round % 4 + 1; ++page) m->data(m->index(page * 60, 0));  // under way and wanted
    if (round % 3 == 0) QTest::qWait(1);                                                // some arrive, some not
    m.reset();
    QTest::qWait(1);  // whatever was under way must not reach the grid gone
  }
  if (onServer()) sessionsStarted();  // fails when a connection stays open
}

INSTANTIATE_TEST_SUITE_P(Engines, SearchCount, ::testing::Values(TestEngine::SQLite, TestEngine::PostgreSQL),
                         [](const auto& info) { return engineName(info.param); });

}  // namespace
