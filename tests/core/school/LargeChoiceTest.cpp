// A grid selection of more children than one statement may bind values
// (32,766 on SQLite) chooses them as a choice by their school does.

#include <gtest/gtest.h>

#include <QBuffer>
#include <memory>

#include "LargeFixture.h"
#include "db/TDM.h"
#include "school/BatchReports.h"
#include "school/Referrals.h"
#include "school/Statistics.h"
#include "support/TestEnvironment.h"

using school::Choice;

namespace {

// The database is written once for the whole suite, as its many thousand rows take time to write.
// Each test opens it for reading only, so none can change what the next one finds.
class LargeChoice : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    env = new TestEnvironment;
    path = new QString(env->root() + QStringLiteral("/orbanta.sqlite"));
    writeLargeDatabase(*path);
  }
  static void TearDownTestSuite() {
    delete path;
    delete env;
  }
  void SetUp() override {
    dm = std::make_unique<TDM>(*path, DbConnection::kDefaultBusyTimeoutMs, DbConnection::Access::ReadOnly);
    // Tells how many connections got the lowered limit since it was last asked. Zero would mean
    // that this one may bind more values, and the tests could pass without ever reaching the
    // limit.
    ASSERT_GE(limitBoundValuesAsSQLiteDoes(), 1);
  }
  DbConnection& db() { return dm->connection(); }

  // The school's 40,000 children as a grid selection, in another order and with an Id twice.
  static Choice selection() {
    Choice c;
    c.bySelection = true;
    c.ids = selectedIds();
    // Child 1 is already among the selected, as 1 is no multiple of 21, so this makes it the
    // duplicate, which must not be chosen twice.
    c.ids << idOf(1);
    return c;
  }
  // The same children by their school.
  static Choice school() {
    Choice c;
    c.szkola = QStringLiteral("P");
    c.szkolaNr = 1;
    return c;
  }
  // Both choices narrowed alike.
  static std::vector<std::pair<Choice, Choice>> pairs() {
    // Three pairs: the whole school, its children with results from 1 April 2005 on, and those
    // whose PESEL starts with 9000001. A PESEL here is a 9 and the child's number in ten digits,
    // so the last pair holds numbers 10000 to 19999, less the multiples of 21.
    std::vector<std::pair<Choice, Choice>> out{{selection(), school()}};
    Choice bySelection = selection(), bySchool = school();
    bySelection.from = bySchool.from = QDate(2005, 4, 1);
    out.emplace_back(bySelection, bySchool);
    // Both start over from the full choice, or the PESEL pair would keep the day as well.
    bySelection = selection();
    bySchool = school();
    bySelection.pesel = bySchool.pesel = QStringLiteral("9000001");
    out.emplace_back(bySelection, bySchool);
    return out;
  }

  static TestEnvironment* env;
  static QString* path;
  std::unique_ptr<TDM> dm;
};

TestEnvironment* LargeChoice::env = nullptr;
QString* LargeChoice::path = nullptr;

// Gives what a writer puts out as one text, so that two results can be compared in all their
// columns at once.
template <typename Write>
QString csvOf(Write write) {
  QByteArray bytes;
  QBuffer out(&bytes);
  out.open(QIODevice::WriteOnly);
  EXPECT_TRUE(write(out));
  return QString::fromUtf8(bytes);
}

}  // namespace

TEST_F(LargeChoice, ChosenIds) {
  // With no more Ids than the limit, one statement could bind them all and the test would show
  // nothing.
  ASSERT_GT(selection().ids.size(), 32766);
  const QStringList all = school::chosenIds(db(), school());
  ASSERT_EQ(all.size(), 40000);
  EXPECT_EQ(school::chosenIds(db(), selection()), all);
  // Cut to 30001, the answer has to be the start of the same ordered list, although the selection
  // names its Ids backwards.
  EXPECT_EQ(school::chosenIds(db(), selection(), 30001), all.first(30001));
  for (const auto& [bySelection, bySchool] : pairs()) {
    const QStringList ids = school::chosenIds(db(), bySchool);
    // Two empty lists would be equal too, so the expected one must hold something.
    EXPECT_FALSE(ids.isEmpty());
    EXPECT_EQ(school::chosenIds(db(), bySelection), ids);
  }
}

TEST_F(LargeChoice, ResultsOfEverySystem) {
  const auto results = [&](const Choice& c) {
    QStringList out;
    // The choice is resolved once and then serves all the reads below, two for each system.
    const Choice once = school::chosenOnce(db(), c);
    for (const school::System s : school::kSystems)
      for (const bool latestOnly : {false, true})
        school::forEachResult(db(), once, s, latestOnly, [&](const school::Examination& e) {
          out << QStringLiteral("%1/%2/%3").arg(e.person.Id).arg(e.nr()).arg(e.dataBad());
        });
    return out;
  };
  for (const auto& [bySelection, bySchool] : pairs()) {
    const QStringList expected = results(bySchool);
    EXPECT_FALSE(expected.isEmpty());
    EXPECT_EQ(results(bySelection), expected);
  }
}

TEST_F(LargeChoice, Referrals) {
  for (const auto& [bySelection, bySchool] : pairs()) {
    const QList<school::Referral> expected = school::findReferrals(db(), bySchool);
    EXPECT_FALSE(expected.isEmpty());
    const QList<school::Referral> referrals = school::findReferrals(db(), bySelection);
    EXPECT_EQ(csvOf([&](QIODevice& out) { return school::writeReferralsCsv(referrals, out); }),
              csvOf([&](QIODevice& out) { return school::writeReferralsCsv(expected, out); }));
  }
}

TEST_F(LargeChoice, Statistics) {
  for (const auto& [bySelection, bySchool] : pairs()) {
    for (const school::GroupBy by : {school::GroupBy::Province, school::GroupBy::School, school::GroupBy::Sex}) {
      SCOPED_TRACE(school::groupKey(by).toStdString());
      const school::Statistics expected = school::computeStatistics(db(), bySchool, by);
      EXPECT_GT(expected.total.children, 0);
      const school::Statistics stats = school::computeStatistics(db(), bySelection, by);
      EXPECT_EQ(csvOf([&](QIODevice& out) { return school::writeStatisticsCsv(stats, out); }),
                csvOf([&](QIODevice& out) { return school::writeStatisticsCsv(expected, out); }));
    }
  }
}

TEST_F(LargeChoice, ReportPages) {
  // Reduces a batch to text: a line per page with its texts joined, then a line per failure, so
  // that results which cannot be filled have to match too. Positions and drawing are not compared.
  const auto texts = [](const school::Batch& batch) {
    QStringList out;
    for (const reports::ReportPage& page : batch.pages) {
      QStringList t;
      for (const reports::ReportText& x : page.texts()) t << x.text;
      out << t.join(QLatin1Char('|'));
    }
    for (const school::BatchFailure& f : batch.failures) out << school::failureText(f);
    return out;
  };
  for (const auto& [bySelection, bySchool] : pairs()) {
    const QStringList expected = texts(school::buildBatch(db(), bySchool, {}));
    EXPECT_FALSE(expected.isEmpty());
    EXPECT_EQ(texts(school::buildBatch(db(), bySelection, {})), expected);
  }
}
