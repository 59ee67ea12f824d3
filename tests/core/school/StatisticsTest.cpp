#include <gtest/gtest.h>

#include <QBuffer>

#include "SchoolFixture.h"
#include "db/TDM.h"
#include "school/Statistics.h"
#include "support/TestEnvironment.h"

namespace {

class StatisticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    writeSchoolFixture(path);
    dm = std::make_unique<TDM>(path, DbConnection::kDefaultBusyTimeoutMs, DbConnection::Access::ReadOnly);
  }
  QString csv(const school::Choice& choice, school::GroupBy by) {
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    EXPECT_TRUE(school::writeStatisticsCsv(school::computeStatistics(dm->connection(), choice, by), out));
    // UTF-8 with a byte order mark, which QString would drop.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    return QString::fromUtf8(bytes.mid(3));
  }
  TestEnvironment env;
  QString path = env.root() + QStringLiteral("/orbanta.sqlite");
  std::unique_ptr<TDM> dm;
};

const QString kHeader = QStringLiteral(
    ",Dzieci,słuch: zbadane,słuch: wyniki,słuch: z problemem,słuch: % z problemem,słuch: nieczytelne,"
    "wzrok: zbadane,wzrok: wyniki,wzrok: z problemem,wzrok: % z problemem,wzrok: nieczytelne,"
    "mowa: zbadane,mowa: wyniki,mowa: z problemem,mowa: % z problemem,mowa: nieczytelne\r\n");

}  // namespace

// Counted by hand from the fixture: children, then per system examined,
// results, with a finding in the latest result, its share, unreadable.
TEST_F(StatisticsTest, BySchoolSexAndProvince) {
  EXPECT_EQ(
      csv({}, school::GroupBy::School),
      QStringLiteral("Szkoła") + kHeader +
          QStringLiteral("\"gimnazjum nr 3, 40-100\",2,1,1,0,\"0,0\",1,0,0,0,\"0,0\",0,1,1,0,\"0,0\",0\r\n"
                         "\"szkoła podstawowa nr 12, 30-001\",2,2,3,2,\"100,0\",0,2,2,1,\"50,0\",0,1,1,1,"
                         "\"100,0\",0\r\n"
                         "\"szkoła podstawowa nr 12, 30-002\",1,0,0,0,\"0,0\",0,1,1,0,\"0,0\",0,0,0,0,\"0,0\",0\r\n"
                         "Razem,5,3,4,2,\"66,7\",1,3,3,1,\"33,3\",0,2,2,1,\"50,0\",0\r\n"));
  EXPECT_EQ(csv({}, school::GroupBy::Sex),
            QStringLiteral("Płeć") + kHeader +
                QStringLiteral("K,3,2,3,1,\"50,0\",1,2,2,0,\"0,0\",0,2,2,1,\"50,0\",0\r\n"
                               "M,2,1,1,1,\"100,0\",0,1,1,1,\"100,0\",0,0,0,0,\"0,0\",0\r\n"
                               "Razem,5,3,4,2,\"66,7\",1,3,3,1,\"33,3\",0,2,2,1,\"50,0\",0\r\n"));
  EXPECT_EQ(csv({}, school::GroupBy::Province),
            QStringLiteral("Województwo") + kHeader +
                QStringLiteral("małopolskie,3,2,3,2,\"100,0\",0,3,3,1,\"33,3\",0,1,1,1,\"100,0\",0\r\n"
                               "śląskie,2,1,1,0,\"0,0\",1,0,0,0,\"0,0\",0,1,1,0,\"0,0\",0\r\n"
                               "Razem,5,3,4,2,\"66,7\",1,3,3,1,\"33,3\",0,2,2,1,\"50,0\",0\r\n"));
}

TEST_F(StatisticsTest, OnlyTheChosenChildrenAndDays) {
  school::Choice choice;
  choice.szkola = QStringLiteral("P");
  choice.kod = QStringLiteral("30-001");
  choice.to = QDate(2005, 3, 5);  // AA01's first hearing result is its latest then: no finding
  const school::Statistics s = school::computeStatistics(dm->connection(), choice, school::GroupBy::Sex);
  ASSERT_EQ(s.rows.size(), 2);
  EXPECT_EQ(s.total.children, 2);
  EXPECT_EQ(s.total.systems[0].examined, 2);
  EXPECT_EQ(s.total.systems[0].results, 2);
  EXPECT_EQ(s.total.systems[0].found, 1);
  EXPECT_EQ(s.rows[0].label, QStringLiteral("K"));
  EXPECT_EQ(s.rows[0].systems[0].found, 0);
  EXPECT_EQ(s.rows[1].systems[0].found, 1);
}

// Whole groups are answered from the counts kept per group, any other choice
// from the person rows: both give the same figures for the same children.
TEST_F(StatisticsTest, CountsPerGroupAgreeWithThePersonRows) {
  const auto all = [](school::Choice c) {
    c.pesel = QStringLiteral("9");  // every child of the fixture
    return c;
  };
  school::Choice none, province, school;
  province.wojewodztwo = QStringLiteral("małopolskie");
  school.szkola = QStringLiteral("P");
  school.szkolaNr = 12;
  for (const school::Choice& c : {none, province, school}) {
    ASSERT_TRUE(school::choosesByGroupOnly(c));
    ASSERT_FALSE(school::choosesByGroupOnly(all(c)));
    for (const school::GroupBy by : {school::GroupBy::Province, school::GroupBy::School, school::GroupBy::Sex})
      EXPECT_EQ(csv(c, by), csv(all(c), by));
  }
}

// A child whose codes the report's tables do not know counts as unreadable in
// every system, whichever way the choice is answered: by the counts per
// group, by the person rows, or by the results within days.
TEST_F(StatisticsTest, ACodeOutsideTheTablesCountsAsUnreadable) {
  dm.reset();
  addChildOfUnknownCodes(path);
  dm = std::make_unique<TDM>(path, DbConnection::kDefaultBusyTimeoutMs, DbConnection::Access::ReadOnly);
  school::Choice byGroup;
  byGroup.szkolaNr = 7;
  school::Choice byPersons = byGroup;
  byPersons.pesel = QStringLiteral("98");
  school::Choice byDays = byGroup;
  byDays.from = QDate(2005, 3, 3);
  for (const school::Choice& c : {byGroup, byPersons, byDays}) {
    EXPECT_EQ(csv(c, school::GroupBy::School),
              QStringLiteral("Szkoła") + kHeader +
                  QStringLiteral("\"szkoła podstawowa nr 7, 45-001\",1,1,1,0,\"0,0\",1,1,1,0,\"0,0\",1,1,1,0,"
                                 "\"0,0\",1\r\n"
                                 "Razem,1,1,1,0,\"0,0\",1,1,1,0,\"0,0\",1,1,1,0,\"0,0\",1\r\n"));
  }
}
