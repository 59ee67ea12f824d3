#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include "BrowseFixture.h"
#include "db/TableGridModel.h"

namespace {

const QString kId = QStringLiteral("Id");

QString personId(int i) { return QStringLiteral("KS%1").arg(i, 11, 10, QLatin1Char('0')); }

class GridModel : public BrowseFixture {
 protected:
  void addPersons(int n) {
    dm.beginTransaction();
    for (int i = 0; i < n; ++i) {
      const QByteArray id = personId(i).toLatin1();
      const QByteArray name = QStringLiteral("Imię%1").arg(i).toUtf8();
      addPerson({id.constData(), id.constData() + 2, name.constData(), "Nowak"});
    }
    dm.commitTransaction();
  }

  QString cell(TableGridModel& m, int row, int column = 0) { return m.data(m.index(row, column)).toString(); }

  // The row count once the count has arrived (the first page is shown before it).
  static int countedRows(TableGridModel& m) {
    if (m.canFetchMore({})) m.fetchMore({});
    return m.rowCount();
  }

  QList<GridColumn> personColumns{{kId, QStringLiteral("Identyfikator")},
                                  {QStringLiteral("Imie"), QStringLiteral("Imię")}};
};

TEST_F(GridModel, ShowsTheVisibleRowsInOrderWithTitles) {
  addPersons(5);
  TableGridModel m(dm.connection(), schema::person(), false, personColumns);
  EXPECT_EQ(m.rowCount(), 5);
  EXPECT_EQ(m.columnCount(), 2);
  EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Imię"));
  for (int r = 0; r < 5; ++r) {
    EXPECT_EQ(cell(m, r, 0), personId(r));
    EXPECT_EQ(cell(m, r, 1), QStringLiteral("Imię%1").arg(r));
  }
  EXPECT_FALSE(m.data(m.index(5, 0)).isValid());
}

TEST_F(GridModel, ReadsOnlyThePagesAskedForWhereverTheyLie) {
  addPersons(2000);
  TableGridModel m(dm.connection(), schema::person(), false, personColumns);
  m.setPageSize(20);
  // The first screenful alone, then the count.
  ASSERT_EQ(m.rowCount(), 20);
  EXPECT_EQ(m.rowsRead(), 20);
  ASSERT_EQ(countedRows(m), 2000);
  EXPECT_EQ(m.rowsRead(), 20);
  // The last screenful, then scrolling back from it, then a jump into the middle.
  EXPECT_EQ(cell(m, 1999), personId(1999));
  EXPECT_EQ(m.rowsRead(), 40);
  for (int r = 1999; r >= 1940; --r) EXPECT_EQ(cell(m, r), personId(r));
  EXPECT_EQ(m.rowsRead(), 80);
  EXPECT_EQ(cell(m, 1013), personId(1013));
  EXPECT_EQ(cell(m, 1000), personId(1000));
  EXPECT_EQ(m.rowsRead(), 100);
  // Rows next to the middle page read from it, and read right.
  EXPECT_EQ(cell(m, 999), personId(999));
  EXPECT_EQ(cell(m, 1020), personId(1020));
  EXPECT_EQ(m.rowsRead(), 140);
}

TEST_F(GridModel, TheViewsCurrentRowIsTheTablesAndBack) {
  addPersons(300);
  TableGridModel m(dm.connection(), schema::person(), false, personColumns);
  m.setPageSize(16);
  ASSERT_TRUE(m.setCurrentRow(250));
  EXPECT_EQ(tablerows::currentText(m, kId), personId(250));
  EXPECT_EQ(tablerows::recNo(m), 251);
  EXPECT_EQ(m.currentRow(), 250);

  QSignalSpy moved(&m, &TableGridModel::currentRowMoved);
  ASSERT_TRUE(m.locate(kId, personId(42)));
  ASSERT_FALSE(moved.isEmpty());
  EXPECT_EQ(moved.last().at(0).toInt(), 42);
  EXPECT_FALSE(m.setCurrentRow(300));
  EXPECT_EQ(tablerows::currentText(m, kId), personId(42));
}

TEST_F(GridModel, ResultGridFollowsTheCurrentPerson) {
  addPerson({"AA1", "", "", ""});
  addPerson({"BB2", "", "", ""});
  addResult("audimo", "AA1", 1, QStringLiteral("2005-01-01"));
  addResult("audimo", "AA1", 2, QStringLiteral("2005-01-02"));
  addResult("audimo", "BB2", 4, QStringLiteral("2005-02-04"));
  TableGridModel persons(dm.connection(), schema::person(), false, personColumns);
  TableGridModel results(dm.connection(), schema::audimo(), true,
                         {{kId, QStringLiteral("Identyfikator")}, {QStringLiteral("DataBad"), {}}});
  tablerows::follow(persons, results);
  QSignalSpy reset(&results, &QAbstractItemModel::modelReset);

  ASSERT_TRUE(persons.setCurrentRow(0));
  ASSERT_EQ(results.rowCount(), 2);
  EXPECT_EQ(cell(results, 1, 1), QStringLiteral("2005-01-02"));
  ASSERT_TRUE(results.setCurrentRow(1));
  EXPECT_EQ(tablerows::currentInt(results, QStringLiteral("Nr")), 2);

  const int resetsBefore = static_cast<int>(reset.size());
  ASSERT_TRUE(persons.setCurrentRow(1));
  EXPECT_GT(reset.size(), resetsBefore);
  ASSERT_EQ(results.rowCount(), 1);
  EXPECT_EQ(cell(results, 0, 1), QStringLiteral("2005-02-04"));
  EXPECT_EQ(results.currentRow(), 0);
}

// A new filter places the person model on its first match once: the result
// grid following it is told once and reads that person's results once; a
// filter whose first match is the same person leaves the result grid alone.
TEST_F(GridModel, ANewFilterRefreshesTheResultGridOnce) {
  addPerson({"AA1", "", "Anna", ""});
  addPerson({"BB2", "", "Beata", ""});
  addPerson({"BC3", "", "Bożena", ""});
  addResult("audimo", "AA1", 1, QStringLiteral("2005-01-01"));
  addResult("audimo", "BB2", 2, QStringLiteral("2005-01-02"));
  addResult("audimo", "BB2", 3, QStringLiteral("2005-01-03"));
  TableGridModel persons(dm.connection(), schema::person(), false, personColumns);
  TableGridModel results(dm.connection(), schema::audimo(), true,
                         {{kId, QStringLiteral("Identyfikator")}, {QStringLiteral("DataBad"), {}}});
  tablerows::follow(persons, results);
  ASSERT_TRUE(persons.setCurrentRow(0));
  ASSERT_EQ(results.rowCount(), 1);
  QSignalSpy reset(&results, &QAbstractItemModel::modelReset);
  const qint64 read = results.rowsRead();

  const struct {
    const char* filter;
    int resets;  // of the result grid
    int read;    // rows it reads
  } cases[] = {{"Imie = 'b*'", 1, 2}, {"Imie = 'be*'", 0, 0}};
  for (const auto& c : cases) {
    const qsizetype resetsBefore = reset.size();
    const qint64 readBefore = results.rowsRead();
    persons.setFilterText(QString::fromUtf8(c.filter));
    persons.setFiltered(true);
    EXPECT_EQ(reset.size(), resetsBefore + c.resets) << c.filter;
    ASSERT_EQ(results.rowCount(), 2) << c.filter;
    EXPECT_EQ(cell(results, 1, 1), QStringLiteral("2005-01-03")) << c.filter;
    EXPECT_EQ(results.rowsRead(), readBefore + c.read) << c.filter;
  }
  EXPECT_EQ(results.rowsRead(), read + 2);
}

TEST_F(GridModel, AFilterOrADeleteRefreshesAndMovesTheCurrentRow) {
  addPersons(50);
  TableGridModel m(dm.connection(), schema::person(), false, personColumns);
  ASSERT_TRUE(m.setCurrentRow(10));
  QSignalSpy moved(&m, &TableGridModel::currentRowMoved);
  tablerows::deleteCurrent(m);
  EXPECT_EQ(countedRows(m), 49);
  EXPECT_EQ(cell(m, 10), personId(11));
  ASSERT_FALSE(moved.isEmpty());
  EXPECT_EQ(moved.last().at(0).toInt(), 10);

  m.setFilterText(QStringLiteral("Imie = 'imię4*'"));
  m.setFiltered(true);
  EXPECT_EQ(countedRows(m), 11);  // 4 and 40 to 49
  EXPECT_EQ(cell(m, 1), personId(40));
  EXPECT_EQ(moved.last().at(0).toInt(), 0);
}

TEST_F(GridModel, HeldModelRefreshesOnceWhenReleased) {
  addPersons(20);
  TableGridModel m(dm.connection(), schema::person(), false, personColumns);
  QSignalSpy reset(&m, &QAbstractItemModel::modelReset);
  m.hold();
  m.hold();
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(tablerows::goFirst(m));
    tablerows::deleteCurrent(m);
  }
  m.release();
  EXPECT_EQ(reset.size(), 0);
  m.release();
  EXPECT_EQ(reset.size(), 1);
  EXPECT_EQ(m.rowCount(), 15);
  EXPECT_EQ(cell(m, 0), personId(5));
}

TEST_F(GridModel, BookmarksOfRowsFarApartAreTheirs) {
  addPersons(500);
  TableGridModel m(dm.connection(), schema::person(), false, personColumns);
  m.setPageSize(10);
  const QList<TBookmark> marks = m.bookmarksAt({3, 499, 250, 600, -1});
  ASSERT_EQ(marks.size(), 3);
  const int expected[] = {3, 499, 250};
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(m.gotoBookmark(marks[i]));
    EXPECT_EQ(tablerows::currentText(m, kId), personId(expected[i]));
  }
}

}  // namespace

namespace {

// Filters with common and with rare conditions (driving the statements
// through different indexes) show the same rows in the same order.
TEST_F(GridModel, CommonAndRareMatchesShowTheSameRows) {
  addPersons(1500);  // every surname "Nowak"
  TableGridModel m(dm.connection(), schema::person(), false, personColumns);
  m.setPageSize(25);
  const struct {
    const char* filter;
    QList<int> persons;  // expected, in order
  } cases[] = {
      {"Nazwisko = 'nOWAK*'", {}},
      {"Nazwisko = 'nowak*' AND Imie = 'imię14*'", {14}},
      {"Imie = 'IMIĘ149*' AND Nazwisko = 'no*'", {149}},
  };
  for (const auto& c : cases) {
    m.setFilterText(QString::fromUtf8(c.filter));
    m.setFiltered(true);
    QList<int> expected = c.persons;
    if (expected.isEmpty()) {
      for (int i = 0; i < 1500; ++i) expected << i;
    } else {
      const int stem = expected.first();
      expected.clear();
      for (int i = 0; i < 1500; ++i)
        if (QString::number(i).startsWith(QString::number(stem))) expected << i;
      std::sort(expected.begin(), expected.end(), [](int a, int b) { return personId(a) < personId(b); });
    }
    ASSERT_EQ(countedRows(m), expected.size()) << c.filter;
    for (int r : {0, 1, static_cast<int>(expected.size()) / 2, static_cast<int>(expected.size()) - 1})
      EXPECT_EQ(cell(m, r), personId(expected[r])) << c.filter << " row " << r;
    ASSERT_TRUE(m.setCurrentRow(static_cast<int>(expected.size()) - 1));
    // The table's cursor counts the same rows before the second one.
    const std::optional<QVariantList> second = m.reader().keyNear(std::nullopt, false, 1);
    ASSERT_EQ(second.has_value(), expected.size() > 1) << c.filter;
    if (second) {
      ASSERT_TRUE(m.gotoBookmark(TBookmark{*second}));
      EXPECT_EQ(tablerows::currentText(m, kId), personId(expected[1])) << c.filter;
      EXPECT_EQ(tablerows::recNo(m), 2) << c.filter;
    }
  }
}

}  // namespace

namespace {

// Persons in two blocks of the key order: "A" Ids (Anna Kowalska...) first,
// then "Z" Ids (Zofia Nowak...). Most filters below let through more rows
// than a rare filter does: the table reads a condition with few values one
// value at a time, or walks the key order; the matches of "Nowak" lie beyond
// that walk from the start, those of "Anna" and "Kowalska" beyond it from the
// end, and the index must answer.
class BroadFilter : public GridModel {
 protected:
  static QString blockId(char block, int i) {
    return QStringLiteral("%1%2").arg(QLatin1Char(block)).arg(i, 11, 10, QLatin1Char('0'));
  }
  void addBlocks(int each) {
    dm.beginTransaction();
    for (int i = 0; i < each; ++i) {
      const QByteArray a = blockId('A', i).toLatin1();
      const QByteArray z = blockId('Z', i).toLatin1();
      // Fifty surnames beginning alike, and one.
      const QByteArray kowalska = QStringLiteral("Kowalska%1").arg(i % 100).toUtf8();
      const QByteArray nowak = QStringLiteral("Nowak%1").arg(i % 100).toUtf8();
      addPerson({a.constData(), a.constData() + 1, "Anna", i % 2 == 0 ? kowalska.constData() : "Łącka"});
      addPerson({z.constData(), z.constData() + 1, "Zofia", i % 2 == 0 ? nowak.constData() : "Łącka"});
    }
    dm.commitTransaction();
  }
};

TEST_F(BroadFilter, ShowsTheFirstAndLastRowsInKeyOrderWhereverTheMatchesLie) {
  constexpr int kEach = 12000;
  addBlocks(kEach);
  const struct {
    const char* filter;
    QStringList first;  // the first three rows expected
    QStringList last;   // the last two rows expected
    int count;
  } cases[] = {
      {"Nazwisko = 'NOWAK*'",
       {blockId('Z', 0), blockId('Z', 2), blockId('Z', 4)},
       {blockId('Z', kEach - 4), blockId('Z', kEach - 2)},
       kEach / 2},
      {"Nazwisko = 'kowalska*'",
       {blockId('A', 0), blockId('A', 2), blockId('A', 4)},
       {blockId('A', kEach - 4), blockId('A', kEach - 2)},
       kEach / 2},
      {"Nazwisko = 'kowalska4'",
       {blockId('A', 4), blockId('A', 104), blockId('A', 204)},
       {blockId('A', kEach - 196), blockId('A', kEach - 96)},
       kEach / 100},
      {"Nazwisko = 'nowak*' AND Imie = 'zo*'",
       {blockId('Z', 0), blockId('Z', 2), blockId('Z', 4)},
       {blockId('Z', kEach - 4), blockId('Z', kEach - 2)},
       kEach / 2},
      {"Imie = 'anna*'",
       {blockId('A', 0), blockId('A', 1), blockId('A', 2)},
       {blockId('A', kEach - 2), blockId('A', kEach - 1)},
       kEach},
      {"Nazwisko = 'łą*'",
       {blockId('A', 1), blockId('A', 3), blockId('A', 5)},
       {blockId('Z', kEach - 3), blockId('Z', kEach - 1)},
       kEach},
      {"Nazwisko = 'ŁĄCKA' AND Imie = 'zo*'",
       {blockId('Z', 1), blockId('Z', 3), blockId('Z', 5)},
       {blockId('Z', kEach - 3), blockId('Z', kEach - 1)},
       kEach / 2},
  };
  TableGridModel m(dm.connection(), schema::person(), false, personColumns);
  m.setPageSize(15);
  for (const auto& c : cases) {
    m.setFilterText(QString::fromUtf8(c.filter));
    m.setFiltered(true);
    ASSERT_EQ(m.rowCount(), 15) << c.filter;
    for (int r = 0; r < 3; ++r) EXPECT_EQ(cell(m, r), c.first[r]) << c.filter << " row " << r;
    ASSERT_EQ(countedRows(m), c.count) << c.filter;
    EXPECT_EQ(cell(m, c.count - 2), c.last[0]) << c.filter;
    EXPECT_EQ(cell(m, c.count - 1), c.last[1]) << c.filter;
    // Stepping key by key from either end finds the same rows, and the
    // table's cursor counts them the same.
    TableGridModel& t = m;
    KeysetPageReader& pages = t.reader();
    std::optional<QVariantList> key;
    for (int r = 0; r < 3; ++r) {
      key = pages.keyNear(key, false);
      ASSERT_TRUE(key) << c.filter;
      EXPECT_EQ(key->value(0).toString(), c.first[r]) << c.filter;
    }
    key = pages.keyNear(std::nullopt, true);
    ASSERT_TRUE(key) << c.filter;
    EXPECT_EQ(key->value(0).toString(), c.last[1]) << c.filter;
    key = pages.keyNear(key, true);
    ASSERT_TRUE(key) << c.filter;
    EXPECT_EQ(key->value(0).toString(), c.last[0]) << c.filter;
    ASSERT_TRUE(t.gotoBookmark(TBookmark{*key}));
    EXPECT_EQ(tablerows::recNo(t), c.count - 1) << c.filter;
    EXPECT_EQ(t.recordCount(), c.count) << c.filter;
  }
}

TEST_F(GridModel, TheCountArrivesOnTheNextTurnOfTheEventLoop) {
  addPersons(100);
  TableGridModel m(dm.connection(), schema::person(), false, personColumns);
  m.setPageSize(20);
  QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
  ASSERT_EQ(m.rowCount(), 20);
  EXPECT_TRUE(m.canFetchMore({}));
  EXPECT_EQ(cell(m, 19), personId(19));
  QCoreApplication::processEvents();
  EXPECT_FALSE(m.canFetchMore({}));
  ASSERT_EQ(inserted.size(), 1);
  EXPECT_EQ(inserted.first().at(1).toInt(), 20);
  EXPECT_EQ(inserted.first().at(2).toInt(), 99);
  EXPECT_EQ(m.rowCount(), 100);
  EXPECT_EQ(cell(m, 99), personId(99));

  // A page that is not full holds every row: nothing is left to count.
  m.setFilterText(QStringLiteral("Imie = 'imię9*'"));
  m.setFiltered(true);
  EXPECT_EQ(m.rowCount(), 11);
  EXPECT_FALSE(m.canFetchMore({}));
}

TEST_F(GridModel, AGridThatLearnsItsHeightLaterKeepsItsFirstRows) {
  addPersons(100);
  TableGridModel m(dm.connection(), schema::person(), false, personColumns);
  ASSERT_EQ(m.rowCount(), m.pageSize());
  const int first = m.pageSize();
  const qint64 read = m.rowsRead();
  // Smaller pages, then one as large as the first again: nothing is read twice.
  for (const int size : {3, first / 2, first}) {
    m.setPageSize(size);
    for (int r = 0; r < size; ++r) EXPECT_EQ(cell(m, r), personId(r)) << size;
    EXPECT_EQ(m.rowsRead(), read) << size;
  }
  m.setPageSize(10);
  EXPECT_EQ(cell(m, 10), personId(10));
  EXPECT_EQ(countedRows(m), 100);
  EXPECT_EQ(cell(m, 99), personId(99));
}

TEST_F(GridModel, ARowMadeCurrentBeyondTheFirstPageBringsTheCount) {
  addPersons(100);
  TableGridModel m(dm.connection(), schema::person(), false, personColumns);
  m.setPageSize(20);
  ASSERT_EQ(m.rowCount(), 20);
  QSignalSpy moved(&m, &TableGridModel::currentRowMoved);
  ASSERT_TRUE(tablerows::goLast(m));
  ASSERT_FALSE(moved.isEmpty());
  EXPECT_EQ(moved.last().at(0).toInt(), 99);
  EXPECT_EQ(m.rowCount(), 100);
  EXPECT_EQ(m.bookmarkAt(99).key.value(0).toString(), personId(99));
}

// Another station writes between the first screenful and the count: the
// count and the rows read afterwards are those of the database then.
TEST_F(GridModel, AChangeByAnotherConnectionBeforeTheCountArrives) {
  addPersons(100);
  TableGridModel m(dm.connection(), schema::person(), false, personColumns);
  m.setPageSize(20);
  ASSERT_EQ(m.rowCount(), 20);
  {
    TDM other(path);
    other.connection().execute(QStringLiteral("DELETE FROM person WHERE Id >= ?"), {personId(60)});
  }
  ASSERT_EQ(countedRows(m), 60);
  EXPECT_EQ(cell(m, 59), personId(59));
  EXPECT_FALSE(m.data(m.index(60, 0)).isValid());

  dm.connection().changed();
  ASSERT_EQ(m.rowCount(), 20);
  {
    TDM other(path);
    other.connection().execute(QStringLiteral("DELETE FROM person WHERE Id >= ?"), {personId(10)});
  }
  // Fewer rows than the first page held: the rows beyond the count go.
  QSignalSpy removed(&m, &QAbstractItemModel::rowsRemoved);
  ASSERT_EQ(countedRows(m), 10);
  ASSERT_EQ(removed.size(), 1);
  EXPECT_EQ(cell(m, 9), personId(9));
}

// The table goes away under the grid (another program renames it) before its
// first page or before its count: the rows read so far stay, the model says
// the read failed and why, and a retry once the table is back reads it all.
TEST_F(GridModel, AFailedReadIsNoAnswerThatTheTableIsEmpty) {
  const struct {
    const char* name;
    int persons;
    bool firstPageRead;  // the table goes after the first page, before the count
    int rowsLeft;
    const char* table;  // what goes: the person rows, or the counts kept of them (which the count reads)
  } cases[] = {
      {"first page", 5, false, 0, "person"},
      {"count", 100, true, 20, "group_counts"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    elsewhere(QStringLiteral("DELETE FROM person"));
    dm.connection().changed();
    addPersons(c.persons);
    TableGridModel m(dm.connection(), schema::person(), false, personColumns);
    m.setPageSize(20);
    QSignalSpy told(&m, &TableGridModel::readFailureChanged);
    if (c.firstPageRead) {
      ASSERT_EQ(m.rowCount(), 20);
    }
    const QString table = QString::fromLatin1(c.table);
    elsewhere(QStringLiteral("ALTER TABLE %1 RENAME TO %1_gone").arg(table));
    if (c.firstPageRead)
      m.fetchMore({});  // the count
    else
      dm.connection().changed();  // nothing the table remembers answers for it
    EXPECT_EQ(m.rowCount(), c.rowsLeft);
    EXPECT_TRUE(m.readFailed());
    EXPECT_TRUE(m.lastError().contains(table)) << m.lastError().toStdString();
    ASSERT_EQ(told.size(), 1);
    // Asking again neither reads again nor tells again.
    EXPECT_EQ(m.rowCount(), c.rowsLeft);
    EXPECT_EQ(told.size(), 1);

    elsewhere(QStringLiteral("ALTER TABLE %1_gone RENAME TO %1").arg(table));
    m.retry();
    EXPECT_EQ(countedRows(m), c.persons);
    EXPECT_FALSE(m.readFailed());
    EXPECT_TRUE(m.lastError().isEmpty());
    EXPECT_EQ(told.size(), 2);
    EXPECT_EQ(cell(m, c.persons - 1), personId(c.persons - 1));
  }
}

}  // namespace
