/*
 * Drives the grid model over the person table and checks its current row, look-ups, bookmarks,
 * filter, deletions and field conversions. The tests write their rows through the connection of dm
 * first and call t() afterwards, because that first call builds the model and places it on the
 * first row. From then on the current row is state shared by the steps of a test, and the
 * tablerows helpers read or delete whatever row is current. A write made past the model reaches it
 * through changed() on the connection.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <memory>

#include "RawDb.h"
#include "db/DbError.h"
#include "db/TDM.h"
#include "db/TableGridModel.h"
#include "support/TableRows.h"
#include "support/TestEnvironment.h"

namespace {

const QString kId = QStringLiteral("Id");

QStringList words(const char* s) { return QString::fromLatin1(s).split(QLatin1Char(' ')); }

class TableTest : public ::testing::Test {
 protected:
  // The defaults give a row with no name and school 0, which is enough where only the order of the
  // Ids matters.
  void addPerson(const QString& id, const QString& name = QString(), int school = 0) {
    tablerows::insert(dm.connection(), QStringLiteral("person"),
                      {{kId, id}, {QStringLiteral("Imie"), name}, {QStringLiteral("SzkolaNr"), school}});
  }
  void addFive() {
    // Written out of order: the table shows them ordered by Id.
    for (const char* id : {"CC3", "AA1", "EE5", "BB2", "DD4"}) addPerson(QLatin1String(id));
  }
  // Reads the row that is current at the time of the call; on an empty table it throws DbError, as
  // the first test shows for the same helper.
  QString id() { return tablerows::currentText(t(), kId); }

  // The order of these members matters: path needs env, dm needs path, and the model made later
  // works on the connection of dm. Destruction runs the other way, so the model goes before its
  // database.
  TestEnvironment env;
  QString path = env.root() + QStringLiteral("/orbanta.sqlite");
  TDM dm{path};
  // Made when first used, as a window opened on the rows written: it starts on the first row.
  TableGridModel& t() {
    // Built once for each test, so the current row set by one call of t() is still there at the
    // next.
    if (!model_)
      model_ = std::make_unique<TableGridModel>(dm.connection(), schema::person(), false, QList<GridColumn>{});
    return *model_;
  }
  std::unique_ptr<TableGridModel> model_;
};

TEST_F(TableTest, EmptyTableHasNoCurrentRow) {
  EXPECT_EQ(t().recordCount(), 0);
  // recNo counts from 1 and gives 0 for no row, while currentRow counts from 0 and gives -1.
  EXPECT_EQ(tablerows::recNo(t()), 0);
  EXPECT_FALSE(t().locate(kId, QStringLiteral("AA1")));
  EXPECT_THROW(tablerows::currentText(t(), kId), DbError);
  EXPECT_THROW(tablerows::deleteCurrent(t()), DbError);
  EXPECT_FALSE(t().current().isValid());
  EXPECT_EQ(t().currentRow(), -1);
}

TEST_F(TableTest, StartsOnTheFirstRowAndNumbersTheRowsInIdOrder) {
  addFive();
  EXPECT_EQ(t().recordCount(), 5);
  EXPECT_EQ(id(), QStringLiteral("AA1"));
  const QStringList ids = words("AA1 BB2 CC3 DD4 EE5");
  EXPECT_EQ(tablerows::shownKeys(t()), ids);
  // From the last row back, so that no number is known from a move before.
  for (qsizetype i = ids.size() - 1; i >= 0; --i) {
    ASSERT_TRUE(t().locate(kId, ids[i]));
    // ids counts from 0 and recNo from 1: EE5 at index 4 must be row 5.
    EXPECT_EQ(tablerows::recNo(t()), i + 1) << ids[i].toStdString();
  }
}

TEST_F(TableTest, LocateIsExactAndCaseSensitive) {
  addFive();
  ASSERT_TRUE(t().locate(kId, QStringLiteral("DD4")));
  EXPECT_EQ(tablerows::recNo(t()), 4);
  EXPECT_FALSE(t().locate(kId, QStringLiteral("dd4")));
  // The beginning of a key is no match either, though DD4 is there.
  EXPECT_FALSE(t().locate(kId, QStringLiteral("DD")));
  EXPECT_EQ(id(), QStringLiteral("DD4"));  // a failed look-up does not move
}

TEST_F(TableTest, MovingReadsAndWritesNothing) {
  addFive();
  ASSERT_TRUE(t().locate(kId, QStringLiteral("AA1")));
  // Taken once the model is open and placed, so that only the moves below could change it.
  const quint64 version = dm.connection().version();
  EXPECT_EQ(tablerows::currentText(t(), kId), QStringLiteral("AA1"));
  ASSERT_TRUE(t().locate(kId, QStringLiteral("BB2")));
  // A bookmark holds the key values of its row, so one can be made by hand without having visited
  // the row.
  ASSERT_TRUE(t().gotoBookmark(TBookmark{{QStringLiteral("AA1")}}));
  EXPECT_EQ(id(), QStringLiteral("AA1"));
  EXPECT_EQ(dm.connection().version(), version);
}

TEST_F(TableTest, DeleteMakesTheNextRowCurrentOrElseThePreviousOne) {
  addFive();
  ASSERT_TRUE(t().locate(kId, QStringLiteral("BB2")));
  tablerows::deleteCurrent(t());
  EXPECT_EQ(id(), QStringLiteral("CC3"));
  // CC3 was row 3 and moves up into the place of BB2, so the number stays 2.
  EXPECT_EQ(tablerows::recNo(t()), 2);
  EXPECT_EQ(t().recordCount(), 4);
  ASSERT_TRUE(tablerows::goLast(t()));
  // EE5 is the last of the four rows left, so there is no next one and DD4, now row 3 of 3,
  // becomes current.
  tablerows::deleteCurrent(t());
  EXPECT_EQ(id(), QStringLiteral("DD4"));
  EXPECT_EQ(tablerows::recNo(t()), 3);
  while (t().recordCount() > 0) tablerows::deleteCurrent(t());
  EXPECT_EQ(tablerows::recNo(t()), 0);
}

TEST_F(TableTest, BookmarkReturnsToItsRowWhileItExists) {
  addFive();
  ASSERT_TRUE(t().locate(kId, QStringLiteral("CC3")));
  const TBookmark mark = t().current();
  ASSERT_TRUE(tablerows::goFirst(t()));
  ASSERT_TRUE(t().gotoBookmark(mark));
  EXPECT_EQ(id(), QStringLiteral("CC3"));
  EXPECT_EQ(tablerows::recNo(t()), 3);

  // The bookmark has just been followed, so the row deleted here is the marked CC3 itself.
  tablerows::deleteCurrent(t());
  ASSERT_TRUE(tablerows::goFirst(t()));
  EXPECT_FALSE(t().gotoBookmark(mark));
  // A bookmark that fails leaves the current row where it was.
  EXPECT_EQ(id(), QStringLiteral("AA1"));
  EXPECT_FALSE(t().gotoBookmark(TBookmark{}));
}

TEST_F(TableTest, BookmarkOfARowHiddenByTheFilterFails) {
  addPerson(QStringLiteral("AA1"), QStringLiteral("Anna"));
  addPerson(QStringLiteral("BB2"), QStringLiteral("Beata"));
  ASSERT_TRUE(t().locate(kId, QStringLiteral("BB2")));
  const TBookmark beata = t().current();
  // The pattern asks for names beginning with a, which hides Beata; the text takes effect together
  // with setFiltered(true).
  t().setFilterText(QStringLiteral("Imie = 'a*'"));
  t().setFiltered(true);
  EXPECT_FALSE(t().gotoBookmark(beata));
  // The row was only hidden, not deleted, so the same bookmark works again.
  t().setFiltered(false);
  EXPECT_TRUE(t().gotoBookmark(beata));
}

// Integer and float reads have separate outcomes because a value can be too large for one and
// still fit the other.
struct ReadCase {
  const char* name;
  QVariant stored;  // written straight into SzkolaNr (which keeps what it is given)
  const char* text;
  int integer;  // meaningful only when readable
  bool intThrows;
  double number;
  bool floatThrows;
};

class FieldReadTest : public TableTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(FieldReadTest, TextIntegerAndFloat) {
  const ReadCase c = GetParam();
  addPerson(QStringLiteral("AA1"));
  {
    // The raw connection writes past dm, and the block ends its life before dm writes to the same
    // row.
    RawDb raw(path);
    ASSERT_TRUE(raw.tryExec(QStringLiteral("UPDATE person SET SzkolaNr = ?"), {c.stored}));
  }
  // Changes no value, but it is a write through the connection of dm, which the raw one was not.
  dm.connection().execute(QStringLiteral("UPDATE person SET Kod = Kod WHERE Id = ?"), {QStringLiteral("AA1")});
  dm.connection().changed();  // tells the tables
  const QString f = QStringLiteral("SzkolaNr");
  EXPECT_EQ(tablerows::currentText(t(), f), QString::fromUtf8(c.text));
  if (c.intThrows)
    EXPECT_THROW(tablerows::currentInt(t(), f), DbError);
  else
    EXPECT_EQ(tablerows::currentInt(t(), f), c.integer);
  if (c.floatThrows)
    EXPECT_THROW(tablerows::currentFloat(t(), f), DbError);
  else
    EXPECT_DOUBLE_EQ(tablerows::currentFloat(t(), f), c.number);
}

// A null reads as empty text and as zero without an error, while text that is no number throws for
// both numeric reads. 5000000000 is above 2147483647, the largest 32-bit integer, so only the
// integer read throws; a double holds it exactly.
const ReadCase kReadCases[] = {
    {"Whole", 42, "42", 42, false, 42.0, false},
    {"Negative", -3, "-3", -3, false, -3.0, false},
    {"Empty", QVariant(), "", 0, false, 0.0, false},
    {"TextThatIsNoNumber", QStringLiteral("abc"), "abc", 0, true, 0.0, true},
    {"TooLargeForAnInteger", 5000000000LL, "5000000000", 0, true, 5e9, false},
};

// The case names become parts of test names, where googletest allows no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Values, FieldReadTest, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TableTest, UnknownFieldIsAnErrorAndFieldNamesIgnoreCase) {
  addPerson(QStringLiteral("AA1"), QStringLiteral("Jan"));
  EXPECT_THROW(tablerows::currentText(t(), QStringLiteral("ImieFold")), DbError);  // the hidden copy is no field
  EXPECT_THROW(tablerows::currentText(t(), QStringLiteral("Nope")), DbError);
  EXPECT_EQ(tablerows::currentText(t(), QStringLiteral("imie")), QStringLiteral("Jan"));
}

TEST_F(TableTest, ReadingAPageDoesNotMoveTheTable) {
  addFive();
  ASSERT_TRUE(t().locate(kId, QStringLiteral("EE5")));
  const QList<QVariantList> page =
      t().reader().rowsNear({}, KeysetPageReader::Direction::Forward, 1, 3, {QStringLiteral("Imie")});
  // One row is skipped and three are taken, so AA1 is passed over and EE5 not reached. Each row
  // begins with its key, though only Imie was asked for.
  EXPECT_EQ(page, (QList<QVariantList>{{QStringLiteral("BB2"), QString()},
                                       {QStringLiteral("CC3"), QString()},
                                       {QStringLiteral("DD4"), QString()}}));
  EXPECT_EQ(id(), QStringLiteral("EE5"));
  EXPECT_EQ(tablerows::recNo(t()), 5);
  // The hidden copy of a column is refused here just as it is when the current row is read.
  EXPECT_THROW(t().reader().rowsNear({}, KeysetPageReader::Direction::Forward, 0, 1, {QStringLiteral("PESELFold")}),
               DbError);
}

TEST_F(TableTest, WritesMadeThroughTheConnectionAreSeenByTheTables) {
  addFive();
  ASSERT_TRUE(t().locate(kId, QStringLiteral("CC3")));
  // Attached after the model is open and placed, so it counts only resets that come later.
  QSignalSpy changed(&t(), &QAbstractItemModel::modelReset);
  EXPECT_EQ(dm.connection().execute(QStringLiteral("DELETE FROM person WHERE Id = ?"), {QStringLiteral("CC3")}), 1);
  dm.connection().changed();
  // At least one reset is required; how many there are is left open.
  EXPECT_GE(changed.count(), 1);
  EXPECT_EQ(t().recordCount(), 4);
  EXPECT_EQ(id(), QStringLiteral("DD4"));  // the row after the deleted one
  EXPECT_THROW(dm.connection().execute(QStringLiteral("DELETE FROM nosuchtable WHERE Id = ?"), {1}), DbError);
}

}  // namespace
