#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QSignalSpy>

#include "BrowseFixture.h"
#include "db/TableGridModel.h"

// The grid models under Qt's model tester in its fatal mode: any signal or
// answer that breaks the rules views rely on ends the run. Pages are small,
// so the rows come by fetchMore and the count arrives after the first page.
namespace {

QString personId(int i) { return QStringLiteral("KS%1").arg(i, 11, 10, QLatin1Char('0')); }

class GridModelTester : public BrowseFixture {
 protected:
  void SetUp() override {
    personModel.setPageSize(10);
    resultModel.setPageSize(2);
    dm.beginTransaction();
    for (int i = 0; i < 120; ++i) {
      const QByteArray id = personId(i).toLatin1();
      const QByteArray name = QStringLiteral("Imię%1").arg(i).toUtf8();
      addPerson({id.constData(), id.constData() + 2, name.constData(), "Nowak"});
      for (int nr = 1; nr <= i % 4; ++nr) addResult("audimo", id.constData(), nr);
    }
    dm.commitTransaction();
  }

  static QString cell(const TableGridModel& m, int row) { return m.data(m.index(row, 0)).toString(); }

  // Every row the model holds, read as a view scrolling down would.
  static QStringList scrolled(TableGridModel& m) {
    QStringList out;
    while (m.canFetchMore({})) m.fetchMore({});
    for (int r = 0; r < m.rowCount(); ++r) out << cell(m, r);
    return out;
  }

  static QStringList persons(const QList<int>& numbers) {
    QStringList out;
    for (const int i : numbers) out << personId(i);
    return out;
  }

  static QList<int> range(int from, int to, const QList<int>& without = {}) {
    QList<int> out;
    for (int i = from; i < to; ++i)
      if (!without.contains(i)) out << i;
    return out;
  }

  TableGridModel personModel{
      dm.connection(),
      schema::person(),
      false,
      {{QStringLiteral("Id"), QStringLiteral("Identyfikator")}, {QStringLiteral("Imie"), QStringLiteral("Imię")}}};
  TableGridModel resultModel{
      dm.connection(),
      schema::audimo(),
      true,
      {{QStringLiteral("Nr"), QStringLiteral("Nr")}, {QStringLiteral("DataBad"), QStringLiteral("Data badania")}}};
  const bool linked_ = (tablerows::follow(personModel, resultModel), true);
};

TEST_F(GridModelTester, FilteredScrolledResetAndDeleted) {
  QAbstractItemModelTester personTester(&personModel, QAbstractItemModelTester::FailureReportingMode::Fatal);
  QAbstractItemModelTester resultTester(&resultModel, QAbstractItemModelTester::FailureReportingMode::Fatal);

  // Scrolled: the first page, then the count by fetchMore, then every page.
  EXPECT_EQ(scrolled(personModel), persons(range(0, 120)));
  QCoreApplication::processEvents();
  EXPECT_EQ(personModel.rowCount(), 120);

  // The current person's results follow it: three, none, one.
  const struct {
    int row;
    QStringList numbers;
  } moves[] = {
      {3, {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}}, {4, {}}, {117, {QStringLiteral("1")}}};
  for (const auto& move : moves) {
    ASSERT_TRUE(personModel.setCurrentRow(move.row));
    EXPECT_EQ(scrolled(resultModel), move.numbers) << move.row;
  }

  // Filtered: a reset, the first page, the rest by fetchMore.
  personModel.setFilterText(QStringLiteral("Imie = 'imię1*'"));
  personModel.setFiltered(true);
  const QList<int> ones = QList<int>{1} + range(10, 20) + range(100, 120);
  EXPECT_EQ(scrolled(personModel), persons(ones));

  // Rows deleted through the table: the model resets and the row after takes the place.
  ASSERT_TRUE(personModel.setCurrentRow(3));
  tablerows::deleteCurrent(personModel);
  EXPECT_EQ(personModel.currentRow(), 3);
  EXPECT_EQ(scrolled(personModel), persons(QList<int>{1} + range(10, 20, {12}) + range(100, 120)));
  // Several deleted while held: one reset when released.
  QSignalSpy resets(&personModel, &QAbstractItemModel::modelReset);
  personModel.hold();
  for (const int row : {personModel.rowCount() - 1, 0}) {
    ASSERT_TRUE(personModel.setCurrentRow(row));
    tablerows::deleteCurrent(personModel);
  }
  personModel.release();
  EXPECT_EQ(resets.size(), 1);
  EXPECT_EQ(scrolled(personModel), persons(range(10, 20, {12}) + range(100, 119)));

  // Unfiltered again, scrolled from the far end back.
  personModel.setFiltered(false);
  QCoreApplication::processEvents();
  const QList<int> left = range(0, 120, {1, 12, 119});
  ASSERT_EQ(personModel.rowCount(), static_cast<int>(left.size()));
  for (int r = personModel.rowCount() - 1; r >= 0; --r) EXPECT_EQ(cell(personModel, r), personId(left[r])) << r;
}

// Another station writes between the first page and the count: the count
// takes away the rows that are gone, or adds those that came, after the page.
// The tester, watching from before the count, asks for it at once.
TEST_F(GridModelTester, TheCountRemovesOrAddsRowsAfterTheFirstPage) {
  QSignalSpy removed(&personModel, &QAbstractItemModel::rowsRemoved);
  QSignalSpy inserted(&personModel, &QAbstractItemModel::rowsInserted);

  ASSERT_EQ(personModel.rowCount(), 10);
  elsewhere(QStringLiteral("DELETE FROM person WHERE Id >= 'KS00000000006'"));
  {
    QAbstractItemModelTester tester(&personModel, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(scrolled(personModel), persons(range(0, 6)));
  }
  ASSERT_EQ(removed.size(), 1);
  EXPECT_EQ(removed.first().at(1).toInt(), 6);
  EXPECT_EQ(removed.first().at(2).toInt(), 9);

  elsewhere(
      QStringLiteral("INSERT INTO person (Id) VALUES ('KS00000000500'), ('KS00000000501'), "
                     "('KS00000000502'), ('KS00000000503')"));
  dm.connection().changed();  // noticed: a fresh first page, now full, and no count yet
  ASSERT_EQ(personModel.rowCount(), 10);
  elsewhere(QStringLiteral("INSERT INTO person (Id) VALUES ('KS00000000600'), ('KS00000000601')"));
  {
    QAbstractItemModelTester tester(&personModel, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(scrolled(personModel), persons(range(0, 6) + range(500, 504) + range(600, 602)));
  }
  ASSERT_EQ(inserted.size(), 1);
  EXPECT_EQ(inserted.first().at(1).toInt(), 10);
  EXPECT_EQ(inserted.first().at(2).toInt(), 11);
}

}  // namespace
