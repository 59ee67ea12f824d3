// A database of every earlier version, made by the schema's own frozen
// steps and filled as that version filled it, is upgraded on opening into
// exactly the database a new one filled the same way is: the same tables,
// columns, indexes and triggers, the same rows, on the file and the server.

#include <gtest/gtest.h>

#include <QDir>
#include <tuple>

#include "DatabaseContents.h"
#include "OldDatabases.h"
#include "RawDb.h"
#include "db/DbConnection.h"
#include "db/Schema.h"
#include "db/StoredFindings.h"
#include "support/TestEnvironment.h"
#include "support/TestServer.h"

namespace {

class UpgradeFromVersion : public ::testing::TestWithParam<std::tuple<TestEngine, int>> {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_ENGINE(old);
    SKIP_WITHOUT_ENGINE(fresh);
  }
  static QString folder(const TestEnvironment& env, const char* name) {
    const QString path = env.root() + QLatin1Char('/') + QLatin1String(name);
    QDir().mkpath(path);
    return path;
  }

  const TestEngine engine = std::get<0>(GetParam());
  const int version = std::get<1>(GetParam());
  TestEnvironment env;
  EngineDatabase old{engine, folder(env, "old")};
  EngineDatabase fresh{engine, folder(env, "new")};
};

TEST_P(UpgradeFromVersion, EndsAsADatabaseMadeNewAndFilledTheSameWay) {
  olddb::create(old.alias(), version);
  olddb::fill(old.alias(), version, olddb::Findings::AsStoredThen);
  {
    // The program takes it for an older version of its own, not for foreign tables.
    DbConnection reader(old.alias(), 50, DbConnection::Access::ReadOnly);
    int found = 0;
    EXPECT_EQ(schema::inspect(reader, &found), schema::State::Older);
    EXPECT_EQ(found, version);
  }
  { DbConnection upgraded(old.alias()); }
  { DbConnection created(fresh.alias()); }
  olddb::fill(fresh.alias(), version, olddb::Findings::JudgedToday);

  EXPECT_EQ(schemaOf(old.alias()), schemaOf(fresh.alias()));
  EXPECT_EQ(rowsOf(old.alias()), rowsOf(fresh.alias()));

  RawDb raw(old.alias());
  EXPECT_EQ(raw.value(QStringLiteral("SELECT version FROM schema_info")).toInt(), schema::kVersion);
  // The codes outside the report's tables are unreadable in the result rows,
  // the child's row and the counts of the child's group.
  const int unreadable = findings::kUnreadable;
  const QVariantList id{QString::fromUtf8(olddb::kUnknownCodes)};
  EXPECT_EQ(raw.rows(QStringLiteral("SELECT a.Wniosek, v.Wniosek, f.Wniosek, p.AudimoWniosek, p.VisimoWniosek, "
                                    "p.FonimoWniosek FROM person p JOIN audimo a ON a.Id = p.Id JOIN visimo v ON "
                                    "v.Id = p.Id JOIN fonimo f ON f.Id = p.Id WHERE p.Id = ?"),
                     id),
            (QList<QVariantList>{{unreadable, unreadable, unreadable, unreadable, unreadable, unreadable}}));
  EXPECT_EQ(raw.value(QStringLiteral("SELECT AudimoNieczytelne + VisimoNieczytelne + FonimoNieczytelne FROM "
                                     "group_counts WHERE Wojewodztwo = '' AND SzkolaNr = 0"))
                .toInt(),
            3);
  // The deleted result is gone, and its journal row (from the second version on) says so.
  EXPECT_EQ(raw.value(QStringLiteral("SELECT COUNT(*) FROM audimo WHERE Id = 'JK04300154321'")).toInt(), 1);
  EXPECT_EQ(raw.rows(QStringLiteral("SELECT Nr, Usuniety FROM journal WHERE Id = 'JK04300154321' AND System = "
                                    "'audimo' ORDER BY Nr")),
            version >= 2 ? (QList<QVariantList>{{1, 0}, {2, 1}}) : QList<QVariantList>{});
}

INSTANTIATE_TEST_SUITE_P(Engines, UpgradeFromVersion,
                         ::testing::Combine(::testing::Values(TestEngine::SQLite, TestEngine::PostgreSQL),
                                            ::testing::Range(1, schema::kVersion)),
                         [](const auto& info) {
                           return engineName(std::get<0>(info.param)) + "_Version" +
                                  std::to_string(std::get<1>(info.param));
                         });

}  // namespace
