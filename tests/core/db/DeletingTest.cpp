#include <gtest/gtest.h>

#include <string>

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
      addResult("audimo", id, 1);
      addResult("visimo", id, 1);
      addResult("fonimo", id, 1);
    }
    addResult("audimo", "AA1", 2);
    addResult("fonimo", "AA1", 3);
    addResult("audimo", "BB2", 1);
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
  ASSERT_TRUE(persons().locate(kId, QStringLiteral("BB2")));  // the current person is another one
  deletePersons(dm.connection(), {QStringLiteral("AA1"), QStringLiteral("CC3")}, record);
  EXPECT_TRUE(failures.isEmpty());
  for (const char* id : {"AA1", "CC3"}) {
    EXPECT_EQ(countRows("person", id), 0) << id;
    for (const char* t : {"audimo", "visimo", "fonimo"}) EXPECT_EQ(countRows(t, id), 0) << id << ' ' << t;
  }
  EXPECT_EQ(countRows("person", "BB2"), 1);
  EXPECT_EQ(countRows("audimo", "BB2"), 1);
}

TEST_F(Deleting, NoPersonsGivenDeletesNothing) {
  deletePersons(dm.connection(), {}, record);
  EXPECT_EQ(countRows("person"), 3);
  EXPECT_EQ(countRows("audimo"), 4);
}

// Everything stored under one Id, to show a person's deletion left it whole.
std::string rowsOf(DbConnection& db, const char* id) {
  QString out;
  for (const char* table : {"person", "audimo", "visimo", "fonimo"})
    for (const QVariantList& row :
         db.select(QStringLiteral("SELECT * FROM %1 WHERE Id = ? ORDER BY 1, 2").arg(QLatin1String(table)),
                   {QString::fromUtf8(id)})) {
      out += QLatin1String(table);
      for (const QVariant& v : row) out += QLatin1Char('|') + v.toString();
      out += QLatin1Char('\n');
    }
  return out.toStdString();
}

TEST_F(Deleting, AFailingStepLeavesThatPersonWholeAndTheNextPersonGoes) {
  struct Case {
    const char* table;  // where deleting AA1's rows is refused
    DeleteFailure failure;
  };
  const Case cases[] = {
      {"audimo", DeleteFailure::AudimoResults},
      {"fonimo", DeleteFailure::FonimoResults},
      {"visimo", DeleteFailure::VisimoResults},
      {"person", DeleteFailure::Person},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    const std::string aa1 = rowsOf(dm.connection(), "AA1");
    ASSERT_EQ(countRows("person", "CC3"), 1);
    dm.connection().execute(QStringLiteral("CREATE TRIGGER refuse_aa1 BEFORE DELETE ON %1 WHEN old.Id = 'AA1' BEGIN "
                                           "SELECT RAISE(ABORT, 'refused'); END")
                                .arg(QLatin1String(c.table)));
    failures.clear();
    bool heldWhileTold = true;
    deletePersons(dm.connection(), {QStringLiteral("AA1"), QStringLiteral("CC3")}, [&](DeleteFailure f) {
      failures << f;
      heldWhileTold = dm.inTransaction();
    });
    EXPECT_EQ(failures, QList<DeleteFailure>{c.failure});
    EXPECT_FALSE(heldWhileTold);  // undone before the failure is told
    // Nothing of AA1 went, not even the results deleted before the refusal.
    EXPECT_EQ(rowsOf(dm.connection(), "AA1"), aa1);
    EXPECT_EQ(rowsOf(dm.connection(), "CC3"), std::string());
    dm.connection().execute(QStringLiteral("DROP TRIGGER refuse_aa1"));
    // CC3 back for the next case.
    addPerson({"CC3", "3", "Cecylia", "Żak"}, 1, 1, 1);
    for (const char* t : {"audimo", "visimo", "fonimo"}) addResult(t, "CC3", 1);
  }
}

TEST_F(Deleting, AFailingPersonRowIsReportedAndTheNextPersonHandled) {
  refuseDeletes("person");
  deletePersons(dm.connection(), {QStringLiteral("AA1"), QStringLiteral("CC3")}, record);
  EXPECT_EQ(failures, (QList<DeleteFailure>{DeleteFailure::Person, DeleteFailure::Person}));
  // Neither person lost a result it would then hide.
  EXPECT_EQ(countRows("audimo", "CC3"), 1);
  EXPECT_EQ(countRows("audimo", "AA1"), 2);
  EXPECT_EQ(countRows("person"), 3);
}

TEST_F(Deleting, APersonGoneAlreadyIsPassedOverAndTheModelsMoveOn) {
  ASSERT_TRUE(persons().locate(kId, QStringLiteral("AA1")));
  dm.connection().execute(QStringLiteral("DELETE FROM person WHERE Id = 'BB2'"));
  deletePersons(dm.connection(), {QStringLiteral("BB2"), QStringLiteral("AA1")}, record);
  EXPECT_TRUE(failures.isEmpty());
  EXPECT_EQ(countRows("audimo", "BB2"), 1);  // gone before: its results were not this deletion's
  EXPECT_EQ(countRows("person", "AA1"), 0);
  // Told once: the person grid is on the next person, the result grids on its results.
  EXPECT_EQ(persons().current().key, QVariantList{QStringLiteral("CC3")});
  EXPECT_EQ(tablerows::shownKeys(audimo()), QStringList{QStringLiteral("CC3")});
}

TEST_F(Deleting, ResultsGoButTheCountersStay) {
  ASSERT_TRUE(persons().locate(kId, QStringLiteral("AA1")));
  QList<ResultKey> rows;
  for (const TBookmark& mark : tablerows::shownMarks(audimo()))
    rows << ResultKey{mark.key.value(0).toString(), mark.key.value(1).toInt()};
  ASSERT_EQ(rows.size(), 2);
  int failed = 0;
  deleteResults(dm.connection(), screening::System::Hearing, rows, [&failed] { ++failed; });
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(countRows("audimo", "AA1"), 0);
  EXPECT_EQ(audimo().recordCount(), 0);
  ASSERT_TRUE(persons().locate(kId, QStringLiteral("AA1")));
  EXPECT_EQ(tablerows::currentInt(persons(), QStringLiteral("S")), 2);
  EXPECT_EQ(countRows("visimo", "AA1"), 1);
  EXPECT_EQ(countRows("audimo", "BB2"), 1);  // another person's result of the same number stays
}

TEST_F(Deleting, AFailingResultIsReportedAndTheNextOneTried) {
  ASSERT_TRUE(persons().locate(kId, QStringLiteral("AA1")));
  dm.connection().execute(
      QStringLiteral("CREATE TRIGGER refuse_nr1 BEFORE DELETE ON fonimo WHEN old.Nr = 1 BEGIN "
                     "SELECT RAISE(ABORT, 'refused'); END"));
  int failed = 0;
  deleteResults(dm.connection(), screening::System::Speech,
                {{QStringLiteral("AA1"), 1}, {QStringLiteral("AA1"), 3}, {QStringLiteral("AA1"), 7}},
                [&failed] { ++failed; });
  EXPECT_EQ(failed, 1);
  EXPECT_FALSE(dm.inTransaction());
  EXPECT_EQ(countRows("fonimo", "AA1"), 1);
  ASSERT_EQ(fonimo().recordCount(), 1);
  EXPECT_EQ(tablerows::currentInt(fonimo(), QStringLiteral("Nr")), 1);
}

}  // namespace
