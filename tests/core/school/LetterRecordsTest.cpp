// The letters to parents recorded as they went out, and taken away with the
// result or the child they are about, on the station's file and on the
// server alike.

#include <gtest/gtest.h>

#include "SchoolFixture.h"
#include "db/DbConnection.h"
#include "db/Deleting.h"
#include "school/LetterRecords.h"
#include "school/Referrals.h"
#include "support/TestEnvironment.h"
#include "support/TestServer.h"

namespace {

class LetterRecordsOnEngine : public ::testing::TestWithParam<TestEngine> {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_ENGINE(database);
    writeSchoolFixture(database.alias());
    db = std::make_unique<DbConnection>(database.alias());
  }

  // The recorded letters, one "Id System Nr day computer" each, in the order written.
  QStringList recorded() {
    QStringList rows;
    for (const QVariantList& r :
         db->select(QStringLiteral("SELECT Id, System, Nr, Dzien, Komputer FROM letters ORDER BY Lp")))
      rows << QStringLiteral("%1 %2 %3 %4 %5")
                  .arg(r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString(), r[4].toString());
    return rows;
  }

  TestEnvironment env;
  EngineDatabase database{GetParam(), env.root()};
  std::unique_ptr<DbConnection> db;
};

}  // namespace

TEST_P(LetterRecordsOnEngine, EachLetterIsRecordedAndGoesWithItsResultOrChild) {
  const QList<school::Referral> referrals = school::findReferrals(*db, {});
  school::recordLetters(*db, referrals, QDate(2027, 1, 4), QStringLiteral("GABINET-1"));
  const QStringList once{
      QStringLiteral("AA01 audimo 2 2027-01-04 GABINET-1"), QStringLiteral("AA01 fonimo 1 2027-01-04 GABINET-1"),
      QStringLiteral("BB02 audimo 1 2027-01-04 GABINET-1"), QStringLiteral("BB02 visimo 1 2027-01-04 GABINET-1"),
      QStringLiteral("CC03 audimo 1 2027-01-04 GABINET-1")};
  EXPECT_EQ(recorded(), once);
  // Printed again: a second letter of each.
  school::recordLetters(*db, referrals, QDate(2027, 1, 5), QStringLiteral("GABINET-2"));
  ASSERT_EQ(recorded().size(), 10);

  int failures = 0;
  deleteResults(*db, school::System::Hearing, {{QStringLiteral("AA01"), 2}}, [&] { ++failures; });
  deletePersons(*db, {QStringLiteral("BB02")}, [&](DeleteFailure) { ++failures; });
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(recorded(), (QStringList{QStringLiteral("AA01 fonimo 1 2027-01-04 GABINET-1"),
                                     QStringLiteral("CC03 audimo 1 2027-01-04 GABINET-1"),
                                     QStringLiteral("AA01 fonimo 1 2027-01-05 GABINET-2"),
                                     QStringLiteral("CC03 audimo 1 2027-01-05 GABINET-2")}));
  // A child deleted by a statement of its own, as another program might, takes its letters too.
  db->execute(QStringLiteral("DELETE FROM person WHERE Id = 'CC03'"));
  EXPECT_EQ(recorded(), (QStringList{QStringLiteral("AA01 fonimo 1 2027-01-04 GABINET-1"),
                                     QStringLiteral("AA01 fonimo 1 2027-01-05 GABINET-2")}));
}

INSTANTIATE_TEST_SUITE_P(Engines, LetterRecordsOnEngine, ::testing::Values(TestEngine::SQLite, TestEngine::PostgreSQL),
                         [](const auto& info) { return engineName(info.param); });
