#include <gtest/gtest.h>

#include <QSignalSpy>

#include "RawDb.h"
#include "db/DbError.h"
#include "db/TDM.h"
#include "support/TestEnvironment.h"

namespace {

const QString kId = QStringLiteral("Id");

QStringList words(const char* s) { return QString::fromLatin1(s).split(QLatin1Char(' ')); }

class TableTest : public ::testing::Test {
 protected:
  void addPerson(const QString& id, const QString& name = QString(), int school = 0) {
    t.append();
    t.setField(kId, id);
    t.setField(QStringLiteral("Imie"), name);
    t.setField(QStringLiteral("SzkolaNr"), school);
    t.post();
  }
  void addFive() {
    // Appended out of order: the table shows them ordered by Id.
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
  EXPECT_FALSE(t.first());
  EXPECT_FALSE(t.next());
  EXPECT_FALSE(t.moveTo(1));
  EXPECT_THROW(t.fieldText(kId), DbError);
  EXPECT_THROW(t.edit(), DbError);
  EXPECT_THROW(t.deleteRecord(), DbError);
  EXPECT_FALSE(t.bookmark().isValid());
}

TEST_F(TableTest, WalksTheRowsInIdOrderWithRecordNumbers) {
  addFive();
  EXPECT_EQ(t.recordCount(), 5);
  ASSERT_TRUE(t.first());
  QStringList seen;
  QList<int> numbers;
  do {
    seen << id();
    numbers << t.recNo();
  } while (t.next());
  EXPECT_EQ(seen, words("AA1 BB2 CC3 DD4 EE5"));
  EXPECT_EQ(numbers, (QList<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(id(), QStringLiteral("EE5"));  // next() at the end stays on the last row

  seen.clear();
  ASSERT_TRUE(t.last());
  do seen << id();
  while (t.prior());
  EXPECT_EQ(seen, words("EE5 DD4 CC3 BB2 AA1"));
  EXPECT_EQ(t.recNo(), 1);
}

TEST_F(TableTest, WalkSeesARowAddedAheadOfIt) {
  addFive();
  ASSERT_TRUE(t.locate(kId, QStringLiteral("BB2")));
  ASSERT_TRUE(t.next());  // CC3; the rows after it are read ahead
  dm.Query.exec(QStringLiteral("INSERT INTO person (Id) VALUES (?)"), QStringLiteral("CC4"));
  ASSERT_TRUE(t.next());
  EXPECT_EQ(id(), QStringLiteral("CC4"));
  dm.Query.exec(QStringLiteral("DELETE FROM person WHERE Id = ?"), QStringLiteral("DD4"));
  ASSERT_TRUE(t.next());
  EXPECT_EQ(id(), QStringLiteral("EE5"));
  EXPECT_EQ(t.recNo(), 5);
}

TEST_F(TableTest, MoveToReachesEveryRecordNumberFromAnywhere) {
  addFive();
  const QStringList ids = words("AA1 BB2 CC3 DD4 EE5");
  for (int from = 1; from <= 5; ++from) {
    for (int to = 1; to <= 5; ++to) {
      ASSERT_TRUE(t.moveTo(from));
      ASSERT_TRUE(t.moveTo(to)) << from << "->" << to;
      EXPECT_EQ(id(), ids[to - 1]) << from << "->" << to;
      EXPECT_EQ(t.recNo(), to);
    }
  }
  EXPECT_FALSE(t.moveTo(0));
  EXPECT_FALSE(t.moveTo(6));
  EXPECT_EQ(id(), QStringLiteral("EE5"));
}

TEST_F(TableTest, LocateIsExactAndCaseSensitive) {
  addFive();
  ASSERT_TRUE(t.locate(kId, QStringLiteral("DD4")));
  EXPECT_EQ(t.recNo(), 4);
  EXPECT_FALSE(t.locate(kId, QStringLiteral("dd4")));
  EXPECT_FALSE(t.locate(kId, QStringLiteral("DD")));
  EXPECT_EQ(id(), QStringLiteral("DD4"));  // a failed look-up does not move
}

TEST_F(TableTest, AppendedRowBecomesCurrentAndCancelWritesNothing) {
  addFive();
  addPerson(QStringLiteral("BB3"), QStringLiteral("Jan"), 12);
  EXPECT_EQ(id(), QStringLiteral("BB3"));
  EXPECT_EQ(t.recNo(), 3);
  EXPECT_EQ(t.fieldText(QStringLiteral("Imie")), QStringLiteral("Jan"));
  EXPECT_EQ(t.fieldInt(QStringLiteral("SzkolaNr")), 12);

  t.append();
  t.setField(kId, QStringLiteral("ZZ9"));
  EXPECT_EQ(t.state(), TTable::State::Insert);
  EXPECT_EQ(t.fieldText(kId), QStringLiteral("ZZ9"));
  t.cancel();
  EXPECT_EQ(t.recordCount(), 6);
  EXPECT_FALSE(t.locate(kId, QStringLiteral("ZZ9")));
  EXPECT_EQ(id(), QStringLiteral("BB3"));
}

TEST_F(TableTest, DuplicateIdIsRefusedAndTheRowCanBeCancelled) {
  addFive();
  t.append();
  t.setField(kId, QStringLiteral("CC3"));
  EXPECT_THROW(t.post(), DbError);
  EXPECT_EQ(t.state(), TTable::State::Insert);
  t.cancel();
  EXPECT_EQ(t.recordCount(), 5);
}

TEST_F(TableTest, EditPostWritesOnlyTheChangedFields) {
  addPerson(QStringLiteral("AA1"), QStringLiteral("Jan"), 5);
  t.edit();
  t.setField(QStringLiteral("SzkolaNr"), 7);
  EXPECT_EQ(t.fieldInt(QStringLiteral("SzkolaNr")), 7);  // the value set is read back while editing
  t.post();
  RawDb raw(path);
  EXPECT_EQ(raw.rows(QStringLiteral("SELECT Imie, SzkolaNr FROM person")),
            (QList<QVariantList>{{QStringLiteral("Jan"), 7}}));
}

TEST_F(TableTest, EditingWithoutChangeEndsUnwrittenWhenMoving) {
  addFive();
  ASSERT_TRUE(t.first());
  t.edit();
  t.setField(QStringLiteral("Imie"), QStringLiteral("never stored"));
  ASSERT_TRUE(t.next());
  EXPECT_EQ(t.state(), TTable::State::Browse);
  ASSERT_TRUE(t.first());
  EXPECT_EQ(t.fieldText(QStringLiteral("Imie")), QString());

  t.edit();  // put into editing, read, leave: nothing changes
  EXPECT_EQ(t.fieldText(kId), QStringLiteral("AA1"));
  t.cancel();
  EXPECT_EQ(t.state(), TTable::State::Browse);
}

TEST_F(TableTest, DeleteMakesTheNextRowCurrentOrElseThePreviousOne) {
  addFive();
  ASSERT_TRUE(t.moveTo(2));
  t.deleteRecord();
  EXPECT_EQ(id(), QStringLiteral("CC3"));
  EXPECT_EQ(t.recNo(), 2);
  EXPECT_EQ(t.recordCount(), 4);
  ASSERT_TRUE(t.last());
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
  ASSERT_TRUE(t.first());
  ASSERT_TRUE(t.gotoBookmark(mark));
  EXPECT_EQ(id(), QStringLiteral("CC3"));
  EXPECT_EQ(t.recNo(), 3);

  t.deleteRecord();
  ASSERT_TRUE(t.first());
  EXPECT_FALSE(t.gotoBookmark(mark));
  EXPECT_EQ(id(), QStringLiteral("AA1"));
  EXPECT_FALSE(t.gotoBookmark(TBookmark{}));
}

TEST_F(TableTest, BookmarkOfARowHiddenByTheFilterFails) {
  addPerson(QStringLiteral("AA1"), QStringLiteral("Anna"));
  addPerson(QStringLiteral("BB2"), QStringLiteral("Beata"));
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
  dm.Query.exec(QStringLiteral("UPDATE person SET Kod = Kod WHERE Id = ?"), QStringLiteral("AA1"));  // tells the tables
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
  EXPECT_THROW(t.setField(kId, QStringLiteral("x")), DbError);  // not editing
}

TEST_F(TableTest, RowsReadsAPageWithoutMoving) {
  addFive();
  ASSERT_TRUE(t.locate(kId, QStringLiteral("EE5")));
  const QList<QVariantList> page = t.rows(2, 3, {kId});
  EXPECT_EQ(page, (QList<QVariantList>{{QStringLiteral("BB2")}, {QStringLiteral("CC3")}, {QStringLiteral("DD4")}}));
  EXPECT_EQ(id(), QStringLiteral("EE5"));
  EXPECT_THROW(t.rows(1, 1, {QStringLiteral("PESELFold")}), DbError);
}

TEST_F(TableTest, WritesMadeThroughQueryAreSeenByTheTables) {
  addFive();
  ASSERT_TRUE(t.locate(kId, QStringLiteral("CC3")));
  QSignalSpy changed(&t, &TTable::changed);
  EXPECT_EQ(dm.Query.exec(QStringLiteral("DELETE FROM person WHERE Id = ?"), QStringLiteral("CC3")), 1);
  EXPECT_GE(changed.count(), 1);
  EXPECT_EQ(t.recordCount(), 4);
  EXPECT_EQ(id(), QStringLiteral("DD4"));  // the row after the deleted one
  EXPECT_THROW(dm.Query.exec(QStringLiteral("DELETE FROM nosuchtable WHERE Id = ?"), 1), DbError);
}

}  // namespace
