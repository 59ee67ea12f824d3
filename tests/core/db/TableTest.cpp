#include <gtest/gtest.h>

#include <QSignalSpy>

#include "RawDb.h"
#include "db/DbError.h"
#include "db/TDM.h"
#include "support/TableRows.h"
#include "support/TestEnvironment.h"

namespace {

const QString kId = QStringLiteral("Id");

QStringList words(const char* s) { return QString::fromLatin1(s).split(QLatin1Char(' ')); }

class TableTest : public ::testing::Test {
 protected:
  void addPerson(const QString& id, const QString& name = QString(), int school = 0) {
    tablerows::insert(dm.connection(), QStringLiteral("person"),
                      {{kId, id}, {QStringLiteral("Imie"), name}, {QStringLiteral("SzkolaNr"), school}});
  }
  void addFive() {
    // Written out of order: the table shows them ordered by Id.
    for (const char* id : {"CC3", "AA1", "EE5", "BB2", "DD4"}) addPerson(QLatin1String(id));
  }
  QString id() { return t.fieldText(kId); }

  TestEnvironment env;
  QString path = env.root() + QStringLiteral("/orbanta.sqlite");
  TDM dm{path};
  TTable& t = dm.PersonTable;
};

TEST_F(TableTest, EmptyTableHasNoCurrentRow) {
  EXPECT_EQ(t.recordCount(), 0);
  EXPECT_EQ(t.recNo(), 0);
  EXPECT_FALSE(t.locate(kId, QStringLiteral("AA1")));
  EXPECT_THROW(t.fieldText(kId), DbError);
  EXPECT_THROW(t.edit(), DbError);
  EXPECT_THROW(t.deleteRecord(), DbError);
  EXPECT_FALSE(t.bookmark().isValid());
}

TEST_F(TableTest, StartsOnTheFirstRowAndNumbersTheRowsInIdOrder) {
  addFive();
  EXPECT_EQ(t.recordCount(), 5);
  EXPECT_EQ(id(), QStringLiteral("AA1"));
  const QStringList ids = words("AA1 BB2 CC3 DD4 EE5");
  EXPECT_EQ(tablerows::shownKeys(t), ids);
  // From the last row back, so that no number is known from a move before.
  for (qsizetype i = ids.size() - 1; i >= 0; --i) {
    ASSERT_TRUE(t.locate(kId, ids[i]));
    EXPECT_EQ(t.recNo(), i + 1) << ids[i].toStdString();
  }
}

TEST_F(TableTest, LocateIsExactAndCaseSensitive) {
  addFive();
  ASSERT_TRUE(t.locate(kId, QStringLiteral("DD4")));
  EXPECT_EQ(t.recNo(), 4);
  EXPECT_FALSE(t.locate(kId, QStringLiteral("dd4")));
  EXPECT_FALSE(t.locate(kId, QStringLiteral("DD")));
  EXPECT_EQ(id(), QStringLiteral("DD4"));  // a failed look-up does not move
}

TEST_F(TableTest, EditingEndsWhenMoving) {
  addFive();
  ASSERT_TRUE(t.locate(kId, QStringLiteral("AA1")));
  t.edit();  // put into editing, read, leave: nothing changes
  EXPECT_EQ(t.state(), TTable::State::Edit);
  EXPECT_EQ(t.fieldText(kId), QStringLiteral("AA1"));
  ASSERT_TRUE(t.locate(kId, QStringLiteral("BB2")));
  EXPECT_EQ(t.state(), TTable::State::Browse);
  t.edit();
  ASSERT_TRUE(t.gotoBookmark(TBookmark{{QStringLiteral("AA1")}}));
  EXPECT_EQ(t.state(), TTable::State::Browse);
}

TEST_F(TableTest, DeleteMakesTheNextRowCurrentOrElseThePreviousOne) {
  addFive();
  ASSERT_TRUE(t.locate(kId, QStringLiteral("BB2")));
  t.deleteRecord();
  EXPECT_EQ(id(), QStringLiteral("CC3"));
  EXPECT_EQ(t.recNo(), 2);
  EXPECT_EQ(t.recordCount(), 4);
  ASSERT_TRUE(tablerows::goLast(t));
  t.deleteRecord();
  EXPECT_EQ(id(), QStringLiteral("DD4"));
  EXPECT_EQ(t.recNo(), 3);
  while (t.recordCount() > 0) t.deleteRecord();
  EXPECT_EQ(t.recNo(), 0);
}

TEST_F(TableTest, BookmarkReturnsToItsRowWhileItExists) {
  addFive();
  ASSERT_TRUE(t.locate(kId, QStringLiteral("CC3")));
  const TBookmark mark = t.bookmark();
  ASSERT_TRUE(tablerows::goFirst(t));
  ASSERT_TRUE(t.gotoBookmark(mark));
  EXPECT_EQ(id(), QStringLiteral("CC3"));
  EXPECT_EQ(t.recNo(), 3);

  t.deleteRecord();
  ASSERT_TRUE(tablerows::goFirst(t));
  EXPECT_FALSE(t.gotoBookmark(mark));
  EXPECT_EQ(id(), QStringLiteral("AA1"));
  EXPECT_FALSE(t.gotoBookmark(TBookmark{}));
}

TEST_F(TableTest, BookmarkOfARowHiddenByTheFilterFails) {
  addPerson(QStringLiteral("AA1"), QStringLiteral("Anna"));
  addPerson(QStringLiteral("BB2"), QStringLiteral("Beata"));
  ASSERT_TRUE(t.locate(kId, QStringLiteral("BB2")));
  const TBookmark beata = t.bookmark();
  t.setFilterText(QStringLiteral("Imie = 'a*'"));
  t.setFiltered(true);
  EXPECT_FALSE(t.gotoBookmark(beata));
  t.setFiltered(false);
  EXPECT_TRUE(t.gotoBookmark(beata));
}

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
    RawDb raw(path);
    ASSERT_TRUE(raw.tryExec(QStringLiteral("UPDATE person SET SzkolaNr = ?"), {c.stored}));
  }
  dm.connection().execute(QStringLiteral("UPDATE person SET Kod = Kod WHERE Id = ?"), {QStringLiteral("AA1")});
  dm.connection().changed();  // tells the tables
  const QString f = QStringLiteral("SzkolaNr");
  EXPECT_EQ(t.fieldText(f), QString::fromUtf8(c.text));
  if (c.intThrows)
    EXPECT_THROW(t.fieldInt(f), DbError);
  else
    EXPECT_EQ(t.fieldInt(f), c.integer);
  if (c.floatThrows)
    EXPECT_THROW(t.fieldFloat(f), DbError);
  else
    EXPECT_DOUBLE_EQ(t.fieldFloat(f), c.number);
}

const ReadCase kReadCases[] = {
    {"Whole", 42, "42", 42, false, 42.0, false},
    {"Negative", -3, "-3", -3, false, -3.0, false},
    {"Empty", QVariant(), "", 0, false, 0.0, false},
    {"TextThatIsNoNumber", QStringLiteral("abc"), "abc", 0, true, 0.0, true},
    {"TooLargeForAnInteger", 5000000000LL, "5000000000", 0, true, 5e9, false},
};

INSTANTIATE_TEST_SUITE_P(Values, FieldReadTest, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TableTest, UnknownFieldIsAnErrorAndFieldNamesIgnoreCase) {
  addPerson(QStringLiteral("AA1"), QStringLiteral("Jan"));
  EXPECT_THROW(t.fieldText(QStringLiteral("ImieFold")), DbError);  // the hidden copy is no field
  EXPECT_THROW(t.fieldText(QStringLiteral("Nope")), DbError);
  EXPECT_EQ(t.fieldText(QStringLiteral("imie")), QStringLiteral("Jan"));
}

TEST_F(TableTest, ReadingAPageDoesNotMoveTheTable) {
  addFive();
  ASSERT_TRUE(t.locate(kId, QStringLiteral("EE5")));
  const QList<QVariantList> page =
      t.pages().rowsNear({}, KeysetPageReader::Direction::Forward, 1, 3, {QStringLiteral("Imie")});
  EXPECT_EQ(page, (QList<QVariantList>{{QStringLiteral("BB2"), QString()},
                                       {QStringLiteral("CC3"), QString()},
                                       {QStringLiteral("DD4"), QString()}}));
  EXPECT_EQ(id(), QStringLiteral("EE5"));
  EXPECT_EQ(t.recNo(), 5);
  EXPECT_THROW(t.pages().rowsNear({}, KeysetPageReader::Direction::Forward, 0, 1, {QStringLiteral("PESELFold")}),
               DbError);
}

TEST_F(TableTest, WritesMadeThroughTheConnectionAreSeenByTheTables) {
  addFive();
  ASSERT_TRUE(t.locate(kId, QStringLiteral("CC3")));
  QSignalSpy changed(&t, &TTable::changed);
  EXPECT_EQ(dm.connection().execute(QStringLiteral("DELETE FROM person WHERE Id = ?"), {QStringLiteral("CC3")}), 1);
  dm.connection().changed();
  EXPECT_GE(changed.count(), 1);
  EXPECT_EQ(t.recordCount(), 4);
  EXPECT_EQ(id(), QStringLiteral("DD4"));  // the row after the deleted one
  EXPECT_THROW(dm.connection().execute(QStringLiteral("DELETE FROM nosuchtable WHERE Id = ?"), {1}), DbError);
}

}  // namespace
