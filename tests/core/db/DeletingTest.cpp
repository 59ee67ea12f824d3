#include <gtest/gtest.h>

#include "BrowseFixture.h"
#include "db/Deleting.h"

namespace {

const QString kId = QStringLiteral("Id");

class Deleting : public BrowseFixture {
 protected:
  void SetUp() override {
    addPerson({"AA1", "1", "Ala", "Nowak"}, 2, 1, 3);
    addPerson({"BB2", "2", "Bolek", "Lis"}, 1, 0, 0);
    addPerson({"CC3", "3", "Cecylia", "Żak"}, 1, 1, 1);
    for (const char* id : {"AA1", "CC3"}) {
      addResult(dm.AudimoTable, id, 1);
      addResult(dm.VisimoTable, id, 1);
      addResult(dm.FonimoTable, id, 1);
    }
    addResult(dm.AudimoTable, "AA1", 2);
    addResult(dm.FonimoTable, "AA1", 3);
    addResult(dm.AudimoTable, "BB2", 1);
  }

  TBookmark personMark(const char* id) {
    EXPECT_TRUE(dm.PersonTable.locate(kId, QLatin1String(id)));
    return dm.PersonTable.bookmark();
  }

  // Makes every delete from `table` fail the way a refusing database would.
  void refuseDeletes(const char* table) {
    dm.connection().execute(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE DELETE ON %1 BEGIN "
                                           "SELECT RAISE(ABORT, 'refused'); END")
                                .arg(QLatin1String(table)));
  }

  QList<DeleteFailure> failures;
  std::function<void(DeleteFailure)> record = [this](DeleteFailure f) { failures << f; };
};

TEST_F(Deleting, SeveralPersonsGoWithAllTheirResults) {
  const QList<TBookmark> marks{personMark("AA1"), personMark("CC3")};
  ASSERT_TRUE(dm.PersonTable.locate(kId, QStringLiteral("BB2")));  // the current person is another one
  deletePersons(dm, marks, record);
  EXPECT_TRUE(failures.isEmpty());
  for (const char* id : {"AA1", "CC3"}) {
    EXPECT_EQ(countRows("person", id), 0) << id;
    for (const char* t : {"audimo", "visimo", "fonimo"}) EXPECT_EQ(countRows(t, id), 0) << id << ' ' << t;
  }
  EXPECT_EQ(countRows("person", "BB2"), 1);
  EXPECT_EQ(countRows("audimo", "BB2"), 1);
}

TEST_F(Deleting, NoPersonsGivenDeletesNothing) {
  deletePersons(dm, {}, record);
  EXPECT_EQ(countRows("person"), 3);
  EXPECT_EQ(countRows("audimo"), 4);
}

TEST_F(Deleting, AFailingStepIsReportedAndTheOthersAreStillTried) {
  refuseDeletes("fonimo");
  deletePersons(dm, {personMark("AA1"), personMark("BB2")}, record);
  // AA1's speech results stay; everything else of both persons goes (BB2
  // has no speech results, so nothing refused there).
  EXPECT_EQ(failures, (QList<DeleteFailure>{DeleteFailure::FonimoResults}));
  EXPECT_EQ(countRows("fonimo", "AA1"), 2);
  EXPECT_EQ(countRows("audimo", "AA1"), 0);
  EXPECT_EQ(countRows("visimo", "AA1"), 0);
  EXPECT_EQ(countRows("person", "AA1"), 0);
  EXPECT_EQ(countRows("person", "BB2"), 0);
}

TEST_F(Deleting, AFailingPersonRowIsReportedAndTheNextPersonHandled) {
  refuseDeletes("person");
  deletePersons(dm, {personMark("AA1"), personMark("CC3")}, record);
  EXPECT_EQ(failures, (QList<DeleteFailure>{DeleteFailure::Person, DeleteFailure::Person}));
  EXPECT_EQ(countRows("audimo", "CC3"), 0);
  EXPECT_EQ(countRows("person"), 3);
}

TEST_F(Deleting, ResultsGoButTheCountersStay) {
  ASSERT_TRUE(dm.PersonTable.locate(kId, QStringLiteral("AA1")));
  QList<TBookmark> rows;
  for (bool ok = dm.AudimoTable.first(); ok; ok = dm.AudimoTable.next()) rows << dm.AudimoTable.bookmark();
  ASSERT_EQ(rows.size(), 2);
  int failed = 0;
  deleteRows(dm.AudimoTable, rows, [&failed] { ++failed; });
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(countRows("audimo", "AA1"), 0);
  EXPECT_EQ(dm.AudimoTable.recordCount(), 0);
  ASSERT_TRUE(dm.PersonTable.locate(kId, QStringLiteral("AA1")));
  EXPECT_EQ(dm.PersonTable.fieldInt(QStringLiteral("S")), 2);
  EXPECT_EQ(countRows("visimo", "AA1"), 1);
}

TEST_F(Deleting, AFailingResultIsReportedAndTheNextOneTried) {
  ASSERT_TRUE(dm.PersonTable.locate(kId, QStringLiteral("AA1")));
  QList<TBookmark> rows;
  for (bool ok = dm.FonimoTable.first(); ok; ok = dm.FonimoTable.next()) rows << dm.FonimoTable.bookmark();
  dm.connection().execute(
      QStringLiteral("CREATE TRIGGER refuse_nr1 BEFORE DELETE ON fonimo WHEN old.Nr = 1 BEGIN "
                     "SELECT RAISE(ABORT, 'refused'); END"));
  int failed = 0;
  deleteRows(dm.FonimoTable, rows, [&failed] { ++failed; });
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(countRows("fonimo", "AA1"), 1);
  ASSERT_EQ(dm.FonimoTable.recordCount(), 1);
  EXPECT_EQ(dm.FonimoTable.fieldInt(QStringLiteral("Nr")), 1);
}

}  // namespace
