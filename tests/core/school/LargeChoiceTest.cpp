// A grid selection of more children than one statement may bind values
// (32,766 on SQLite) chooses them as a choice by their school does.

#include <gtest/gtest.h>

#include <QBuffer>
#include <memory>

#include "db/Schema.h"
#include "db/StoredFindings.h"
#include "db/TDM.h"
#include "school/BatchReports.h"
#include "school/Referrals.h"
#include "school/Statistics.h"
#include "support/TestEnvironment.h"

using school::Choice;

namespace {

constexpr int kChildren = 42000;
// Every 21st child goes to the other school; the rest, 40,000, are selected.
bool inOtherSchool(int i) { return i % 21 == 0; }

QString idOf(int i) { return QStringLiteral("L%1").arg(i, 6, 10, QLatin1Char('0')); }

// Children of two schools, a few of them examined in each system, some with a
// finding and some unreadable.
void writeLargeDatabase(const QString& path) {
  TDM dm(path);
  DbConnection& db = dm.connection();
  db.begin();
  for (int i = 0; i < kChildren; ++i) {
    const QString imie = QStringLiteral("Imię%1").arg(i), nazwisko = QStringLiteral("Nazwisko%1").arg(i % 977);
    const QString pesel = QStringLiteral("9%1").arg(i, 10, 10, QLatin1Char('0'));
    const bool other = inOtherSchool(i);
    db.execute(
        QStringLiteral("INSERT INTO person (Id, Imie, Nazwisko, PESEL, Wojewodztwo, Plec, Szkola, SzkolaNr, Kod, "
                       "Zamieszkanie, Ocena, Powtarza, S, M, W, ImieFold, NazwiskoFold, PESELFold) "
                       "VALUES (?,?,?,?,?,?,?,?,?,'1','3','N',?,?,?,?,?,?)"),
        {idOf(i), imie, nazwisko, pesel, i % 3 == 0 ? QStringLiteral("K") : QStringLiteral("S"),
         i % 2 == 0 ? QStringLiteral("K") : QStringLiteral("M"), other ? QStringLiteral("G") : QStringLiteral("P"),
         other ? 2 : 1, QStringLiteral("00-001"), i % 97 == 0 ? 2 : 0, i % 83 == 0 ? 1 : 0, i % 89 == 0 ? 1 : 0,
         schema::fold(imie), schema::fold(nazwisko), schema::fold(pesel)});
    const QString march = QStringLiteral("2005-03-01"), april = QStringLiteral("2005-04-01");
    if (i % 97 == 0) {
      // Two hearing results: the later one's word test verdict 0 to 3, or 7 (unreadable).
      static const char* const verdicts[] = {"0", "1", "2", "3", "7"};
      for (int nr = 1; nr <= 2; ++nr)
        db.execute(QStringLiteral("INSERT INTO audimo (Id, Nr, PID, SID, TonalL, TonalR, TestWord, TestIlustr, BID_X, "
                                  "BID_Y, BID_Z, Kalib, Pyt1, Pyt2, Pyt3, Pyt4, Pyt5, Pyt6, DataBad) "
                                  "VALUES (?,?,1,'3','1','2',82.5,-1,?,'1','1','1','A','A','B','C','A','C',?)"),
                   {idOf(i), nr, nr == 1 ? QStringLiteral("1") : QLatin1String(verdicts[(i / 97) % 5]),
                    nr == 1 ? march : april});
    }
    if (i % 89 == 0)
      db.execute(QStringLiteral("INSERT INTO visimo (Id, Nr, PID, SID, Kontrast, Dalton, Anaglif, Pyt1, Pyt2, Pyt3, "
                                "Pyt4, Pyt5, Pyt6, DataBad) VALUES (?,1,2,'7','57435743','x90',?,'A','A','B','C','A',"
                                "'B',?)"),
                 {idOf(i), QString::number((i / 89) % 9), (i / 89) % 2 == 0 ? march : april});
    if (i % 83 == 0)
      db.execute(QStringLiteral("INSERT INTO fonimo (Id, Nr, PID, SID, Wyniki, Pyt1, Pyt2, Pyt3, Pyt4, Pyt5, Pyt6, "
                                "Pyt7, Pyt8, Pyt9, Pyt10, DataBad) "
                                "VALUES (?,1,3,'4',?,'0','1','2','0','1','1','0','2','1','1',?)"),
                 {idOf(i), (i / 83) % 3 == 0 ? QStringLiteral("11211") : QStringLiteral("11111"),
                  (i / 83) % 2 == 0 ? march : april});
  }
  findings::judgeStoredResults(db);
  db.commit();
}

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
    dm = std::make_unique<TDM>(*path, TDM::kDefaultBusyTimeoutMs, DbConnection::Access::ReadOnly);
  }
  DbConnection& db() { return dm->connection(); }

  // The school's 40,000 children as a grid selection, in another order and with an Id twice.
  static Choice selection() {
    Choice c;
    c.bySelection = true;
    for (int i = kChildren - 1; i >= 0; --i)
      if (!inOtherSchool(i)) c.ids << idOf(i);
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
    std::vector<std::pair<Choice, Choice>> out{{selection(), school()}};
    Choice bySelection = selection(), bySchool = school();
    bySelection.from = bySchool.from = QDate(2005, 4, 1);
    out.emplace_back(bySelection, bySchool);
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
  ASSERT_GT(selection().ids.size(), 32766);
  const QStringList all = school::chosenIds(db(), school());
  ASSERT_EQ(all.size(), 40000);
  EXPECT_EQ(school::chosenIds(db(), selection()), all);
  EXPECT_EQ(school::chosenIds(db(), selection(), 30001), all.first(30001));
  for (const auto& [bySelection, bySchool] : pairs()) {
    const QStringList ids = school::chosenIds(db(), bySchool);
    EXPECT_FALSE(ids.isEmpty());
    EXPECT_EQ(school::chosenIds(db(), bySelection), ids);
  }
}

TEST_F(LargeChoice, ResultsOfEverySystem) {
  const auto results = [&](const Choice& c) {
    QStringList out;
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
