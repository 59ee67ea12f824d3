// A database written by the first version of the program is upgraded on
// opening, in one transaction: all or nothing.

#include <gtest/gtest.h>

#include <QFile>

#include "RawDb.h"
#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/Schema.h"
#include "db/StoredFindings.h"
#include "support/TestEnvironment.h"

namespace {

// Three results of two children, imported by the first version.
const char kVersion1[] = ORBANTA_TEST_DATA "/fixtures/version1.sqlite";

class SchemaUpgrade : public ::testing::Test {
 public:
  SchemaUpgrade() {
    EXPECT_TRUE(QFile::copy(QString::fromUtf8(kVersion1), path));
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  }
  // Every row of the first version's tables, to show the upgrade kept them.
  QString tables() {
    RawDb raw(path);
    QString out;
    for (const TableDef* t : {&schema::person(), &schema::audimo(), &schema::visimo(), &schema::fonimo()})
      for (const QVariantList& row :
           raw.rows(QStringLiteral("SELECT %1 FROM %2 ORDER BY 1, 2")
                        .arg((t->fields + t->foldColumns.values()).join(QStringLiteral(", ")), t->name))) {
        for (const QVariant& v : row) out += v.toString() + QLatin1Char('|');
        out += QLatin1Char('\n');
      }
    return out;
  }
  int version() { return RawDb(path).value(QStringLiteral("SELECT version FROM schema_info")).toInt(); }

  TestEnvironment env;
  QString path = env.root() + QStringLiteral("/orbanta.sqlite");
};

TEST_F(SchemaUpgrade, TheFixtureIsOfTheFirstVersion) {
  EXPECT_EQ(version(), 1);
  EXPECT_EQ(RawDb(path).value(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'journal'")).toInt(), 0);
}

TEST_F(SchemaUpgrade, OpeningUpgradesKeepingEveryRow) {
  const QString before = tables();
  ASSERT_FALSE(before.isEmpty());
  { DbConnection dm(path); }
  EXPECT_EQ(version(), schema::kVersion);
  EXPECT_EQ(tables(), before);
  RawDb raw(path);
  EXPECT_EQ(raw.value(QStringLiteral("SELECT COUNT(*) FROM journal")).toInt(), 0);
  // The journal's three triggers, three per result table keeping the person
  // rows' counts, three keeping the counts per group, three forgetting
  // what a station sent of a deleted result, and four taking a deleted
  // result's or person's letters with it.
  EXPECT_EQ(raw.value(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger'")).toInt(), 22);
  EXPECT_EQ(raw.value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
  // The third step's index of schools is gone again after the fourth.
  EXPECT_EQ(raw.value(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'person_school'")).toInt(), 0);
  // Every stored result judged by its page (both hearing tests "na pewno ma
  // problemy ze słuchem"), each child's results counted.
  EXPECT_EQ(raw.rows(QStringLiteral("SELECT Wniosek FROM audimo")),
            (QList<QVariantList>{{int(findings::kFound)}, {int(findings::kFound)}}));
  EXPECT_EQ(raw.rows(QStringLiteral("SELECT AudimoWyniki, AudimoWniosek, VisimoWyniki, FonimoWyniki FROM person "
                                    "ORDER BY Id")),
            (QList<QVariantList>{{1, int(findings::kFound), 0, 1}, {1, int(findings::kFound), 1, 0}}));
  // And it opens again as it is.
  { DbConnection dm(path); }
  EXPECT_EQ(version(), schema::kVersion);
}

// A database of the third version, with its index of schools, loses the
// index and nothing else.
TEST_F(SchemaUpgrade, TheThirdVersionLosesItsIndexOfSchools) {
  { DbConnection dm(path); }
  {
    RawDb raw(path);
    ASSERT_TRUE(raw.tryExec(QStringLiteral("CREATE INDEX person_school ON person (SzkolaNr, Kod)")));
    ASSERT_TRUE(raw.tryExec(QStringLiteral("UPDATE schema_info SET version = 3")));
  }
  const QString before = tables();
  { DbConnection dm(path); }
  EXPECT_EQ(version(), schema::kVersion);
  EXPECT_EQ(tables(), before);
  RawDb raw(path);
  EXPECT_EQ(raw.value(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'person_school'")).toInt(), 0);
  EXPECT_EQ(raw.value(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger'")).toInt(), 22);
}

TEST_F(SchemaUpgrade, AnUpgradeThatFailsHalfwayLeavesTheFirstVersionIntact) {
  {
    // An index of the name the second step gives its second object: its first statement runs, then it fails.
    RawDb raw(path);
    ASSERT_TRUE(raw.tryExec(QStringLiteral("CREATE TABLE keep_me (journal_SHA256 TEXT)")));
    ASSERT_TRUE(raw.tryExec(QStringLiteral("CREATE INDEX journal_SHA256 ON keep_me (journal_SHA256)")));
  }
  const QString before = tables();
  try {
    DbConnection dm(path);
    FAIL() << "opened";
  } catch (const DbError& e) {
    EXPECT_TRUE(e.message().startsWith(QStringLiteral("Nie można otworzyć bazy danych"))) << e.what();
  }
  EXPECT_EQ(version(), 1);
  EXPECT_EQ(tables(), before);
  RawDb raw(path);
  // The step's first statement, which had succeeded, is undone with the rest.
  EXPECT_EQ(raw.value(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'journal'")).toInt(), 0);
}

}  // namespace
