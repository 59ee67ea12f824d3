// A grid selection of more children than one statement binds values chooses
// them as their school does, on the station's file and on the server alike.

#include <gtest/gtest.h>

#include <QBuffer>

#include "LargeFixture.h"
#include "db/DbConnection.h"
#include "school/Referrals.h"
#include "school/Statistics.h"
#include "support/TestEnvironment.h"
#include "support/TestServer.h"

namespace {

constexpr int kManyChildren = 67000;  // past the server's 65,535 bound values too

class LargeChoiceOnEngine : public ::testing::TestWithParam<TestEngine> {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_ENGINE(database);
    dm = std::make_unique<DbConnection>(database.alias());
    // Every 100th child goes to "G" nr 2, the others to "P" nr 1, all written by one statement.
    dm->execute(QStringLiteral(
                    "INSERT INTO person (Id, Imie, Nazwisko, PESEL, Wojewodztwo, Plec, Szkola, SzkolaNr, Kod, "
                    "Zamieszkanie, Ocena, Powtarza, S, M, W) "
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                    "SELECT 'L' || CAST(100000 + i AS TEXT), 'Imie', 'Nazwisko', '', "
                    "CASE WHEN i % 3 = 0 THEN 'K' ELSE 'S' END, CASE WHEN i % 2 = 0 THEN 'K' ELSE 'M' END, "
                    "CASE WHEN i % 100 = 0 THEN 'G' ELSE 'P' END, CASE WHEN i % 100 = 0 THEN 2 ELSE 1 END, '00-001', "
                    "'1', '3', 'N', 0, 0, 0 FROM n")
                    .arg(kManyChildren));
    if (GetParam() == TestEngine::SQLite) {
      ASSERT_GE(limitBoundValuesAsSQLiteDoes(), 1);
    }
  }

  TestEnvironment env;
  EngineDatabase database{GetParam(), env.root()};
  std::unique_ptr<DbConnection> dm;
};

QString statisticsCsv(DbConnection& db, const school::Choice& choice) {
  QByteArray bytes;
  QBuffer out(&bytes);
  out.open(QIODevice::WriteOnly);
  EXPECT_TRUE(school::writeStatisticsCsv(school::computeStatistics(db, choice, school::GroupBy::Sex), out));
  return QString::fromUtf8(bytes);
}

}  // namespace

TEST_P(LargeChoiceOnEngine, ChoosesAndCountsAsTheSchoolDoes) {
  DbConnection& db = *dm;
  school::Choice bySchool;
  bySchool.szkola = QStringLiteral("P");
  bySchool.szkolaNr = 1;
  const QStringList ids = school::chosenIds(db, bySchool);
  ASSERT_EQ(ids.size(), kManyChildren - kManyChildren / 100);
  ASSERT_GT(ids.size(), 65535);

  school::Choice bySelection;
  bySelection.bySelection = true;
  bySelection.ids = ids;
  std::reverse(bySelection.ids.begin(), bySelection.ids.end());
  EXPECT_EQ(school::chosenIds(db, bySelection), ids);
  EXPECT_EQ(statisticsCsv(db, bySelection), statisticsCsv(db, bySchool));
  EXPECT_TRUE(school::findReferrals(db, bySelection).isEmpty());  // nobody examined
}

INSTANTIATE_TEST_SUITE_P(Engines, LargeChoiceOnEngine, ::testing::Values(TestEngine::SQLite, TestEngine::PostgreSQL),
                         [](const auto& info) { return engineName(info.param); });
