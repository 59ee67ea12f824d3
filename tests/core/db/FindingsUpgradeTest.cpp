// Version 4 took a test code outside the report's tables for a result without
// a finding; opening such a database judges every stored result again, on
// the station's file and on the server alike.

#include <gtest/gtest.h>

#include "RawDb.h"
#include "db/GroupCounts.h"
#include "db/Schema.h"
#include "db/StoredFindings.h"
#include "db/Storing.h"
#include "db/TDM.h"
#include "support/TestEnvironment.h"
#include "support/TestServer.h"

namespace {

// Name and number matter beyond the row itself: the Id expected below is the first letters of Imie
// and Nazwisko followed by PESEL, so Filip Zet with 98060612345 becomes FZ98060612345.
TPerson child(const char* imie, const char* pesel) {
  TPerson p;
  p.Imie = QLatin1String(imie);
  p.Nazwisko = QStringLiteral("Zet");
  p.PESEL = QLatin1String(pesel);
  p.Wojewodztwo = QStringLiteral("O");
  p.Szkola = QStringLiteral("P");
  p.SzkolaNr = 7;
  p.Zamieszkanie = QStringLiteral("1");
  p.Ocena = QStringLiteral("3");
  p.Powtarza = QStringLiteral("N");
  return p;
}

// Only the word test code, put in BID_X, varies between the children; the other answers stay the
// same, so a different finding can only come from it.
TAudimo hearing(const char* wordTest) {
  TAudimo a;
  a.Pyt1 = a.Pyt2 = a.Pyt3 = a.Pyt4 = a.Pyt5 = a.Pyt6 = QStringLiteral("A");
  a.BID_Y = a.BID_Z = a.Kalib = QStringLiteral("1");
  a.BID_X = QLatin1String(wordTest);
  a.DataBad = QStringLiteral("2005-03-03");
  return a;
}

TVisimo vision(const char* plates) {
  TVisimo v;
  v.Pyt1 = v.Pyt2 = v.Pyt3 = v.Pyt4 = v.Pyt5 = v.Pyt6 = QStringLiteral("A");
  v.Kontrast = QStringLiteral("57435743");
  v.Dalton = QStringLiteral("x90");
  v.Anaglif = QLatin1String(plates);
  v.DataBad = QStringLiteral("2005-03-03");
  return v;
}

TFonimo speech(const char* parts) {
  TFonimo s;
  // The loop goes over pointers so that the assignment reaches the fields of s and not copies of
  // them.
  for (QString* q : {&s.Pyt1, &s.Pyt2, &s.Pyt3, &s.Pyt4, &s.Pyt5, &s.Pyt6, &s.Pyt7, &s.Pyt8, &s.Pyt9, &s.Pyt10})
    *q = QStringLiteral("1");
  s.Wyniki = QLatin1String(parts);
  s.DataBad = QStringLiteral("2005-03-03");
  return s;
}

class FindingsUpgrade : public ::testing::TestWithParam<TestEngine> {
 protected:
  void SetUp() override { SKIP_WITHOUT_ENGINE(database); }

  // Per child: each system's stored finding, then the person row's latest findings.
  QList<QVariantList> findingsOf(RawDb& raw) {
    // The inner joins give one row per child only while each child has exactly one result in each
    // system: a missing result would drop the child, a second one would repeat it.
    return raw.rows(QStringLiteral(
        "SELECT p.Id, a.Wniosek, v.Wniosek, f.Wniosek, p.AudimoWniosek, p.VisimoWniosek, p.FonimoWniosek "
        "FROM person p JOIN audimo a ON a.Id = p.Id JOIN visimo v ON v.Id = p.Id JOIN fonimo f ON f.Id = p.Id "
        "ORDER BY p.Id"));
  }
  // The unreadable children the counts per group keep, per system.
  QVariantList unreadableCounted(RawDb& raw) {
    QStringList sums;
    // PostgreSQL sums integers into a wider type, so the cast brings each total back to one that
    // compares with the plain ints expected.
    for (const QString& t : findings::resultTables())
      sums << QStringLiteral("CAST(SUM(%1) AS INTEGER)").arg(findings::systemColumn(t, "Nieczytelne"));
    return raw
        .rows(QStringLiteral("SELECT %1 FROM %2")
                  .arg(sums.join(QStringLiteral(", ")), QLatin1String(groupcounts::kTable)))
        .value(0);
  }

  TestEnvironment env;
  // Declared after env because its initializer calls env.root(); members are built in the order of
  // declaration.
  EngineDatabase database{GetParam(), env.root()};
};

}  // namespace

TEST_P(FindingsUpgrade, AResultOfAnUnknownCodeIsJudgedUnreadable) {
  const int none = findings::kNone, unreadable = findings::kUnreadable;
  {
    // This connection closes with the block, so the one opened after the rows are set back is a
    // new opening.
    TDM dm(database.alias());
    TPerson unknown = child("Filip", "98060612345"), known = child("Gosia", "98070712345");
    ASSERT_TRUE(storeAudimo(dm.connection(), unknown, hearing("7")));
    ASSERT_TRUE(storeVisimo(dm.connection(), unknown, vision("8")));
    ASSERT_TRUE(storeFonimo(dm.connection(), unknown, speech("1111112")));
    ASSERT_TRUE(storeAudimo(dm.connection(), known, hearing("1")));
    ASSERT_TRUE(storeVisimo(dm.connection(), known, vision("7")));
    ASSERT_TRUE(storeFonimo(dm.connection(), known, speech("11111")));
  }
  {
    // As version 4 judged and counted them: nothing found, nothing unreadable.
    RawDb raw(database.alias());
    // Only the result rows are written here. The counts are expected to follow by themselves,
    // which the check on unreadableCounted confirms.
    for (const QString& t : findings::resultTables())
      ASSERT_TRUE(raw.tryExec(QStringLiteral("UPDATE %1 SET Wniosek = %2").arg(t).arg(none)));
    // Without the old version number the next opening would find a current database and have
    // nothing to upgrade.
    ASSERT_TRUE(raw.tryExec(QStringLiteral("UPDATE schema_info SET version = 4")));
    // Makes sure the counts start from zero, so the ones found at the end come from the upgrade
    // and not from the first storing.
    ASSERT_EQ(unreadableCounted(raw), (QVariantList{0, 0, 0}));
  }

  // Opening is what upgrades, so it has to come before anything is read through raw.
  TDM dm(database.alias());
  RawDb raw(database.alias());
  EXPECT_EQ(raw.value(QStringLiteral("SELECT version FROM schema_info")).toInt(), schema::kVersion);
  // Filip's codes turn unreadable in the results and in the person row, while Gosia's stay without
  // a finding, so the upgrade judges each code and doesn't mark every row.
  EXPECT_EQ(findingsOf(raw),
            (QList<QVariantList>{{QStringLiteral("FZ98060612345"), unreadable, unreadable, unreadable, unreadable,
                                  unreadable, unreadable},
                                 {QStringLiteral("GZ98070712345"), none, none, none, none, none, none}}));
  EXPECT_EQ(unreadableCounted(raw), (QVariantList{1, 1, 1}));
}

INSTANTIATE_TEST_SUITE_P(Engines, FindingsUpgrade, ::testing::Values(TestEngine::SQLite, TestEngine::PostgreSQL),
                         [](const auto& info) { return engineName(info.param); });
