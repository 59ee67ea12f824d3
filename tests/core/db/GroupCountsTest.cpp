// The counts per group follow what a transaction keeps, savepoints undone
// within it included, on the file and on the server (where they are added
// as the transaction commits).

#include <gtest/gtest.h>

#include <QStringList>

#include "RawDb.h"
#include "db/DbConnection.h"
#include "support/TestEnvironment.h"
#include "support/TestServer.h"

namespace {

class GroupCounts : public ::testing::TestWithParam<TestEngine> {
 protected:
  void SetUp() override { SKIP_WITHOUT_ENGINE(database); }

  // The groups that count a child: "school number: children, hearing results".
  QStringList counts() {
    QStringList out;
    for (const QVariantList& r : RawDb(database.alias())
                                     .rows(QStringLiteral("SELECT SzkolaNr, Dzieci, AudimoWyniki FROM group_counts "
                                                          "WHERE Dzieci <> 0 ORDER BY SzkolaNr")))
      out << QStringLiteral("%1: %2, %3").arg(r[0].toInt()).arg(r[1].toInt()).arg(r[2].toInt());
    return out;
  }

  TestEnvironment env;
  EngineDatabase database{GetParam(), env.root()};
};

struct Case {
  const char* name;
  QStringList statements;  // run in one transaction
  QStringList counts;      // counts() after its commit
};

QString L(const char* text) { return QString::fromUtf8(text); }

QString person(const char* id, int school) {
  return QStringLiteral("INSERT INTO person (Id, SzkolaNr, S, M, W) VALUES ('%1', %2, 0, 0, 0)")
      .arg(QLatin1String(id))
      .arg(school);
}

TEST_P(GroupCounts, FollowWhatTheTransactionKeeps) {
  { DbConnection dm(database.alias()); }
  const Case cases[] = {
      {"kept", {person("A1", 1), person("A2", 2), person("A3", 1)}, {L("1: 2, 0"), L("2: 1, 0")}},
      // The first counted write undone: what comes after it still counts.
      {"first undone",
       {L("SAVEPOINT s"), person("B1", 3), L("ROLLBACK TO s"), L("RELEASE s"), person("B2", 4)},
       {L("1: 2, 0"), L("2: 1, 0"), L("4: 1, 0")}},
      {"last undone",
       {person("C1", 5), L("SAVEPOINT s"), person("C2", 6),
        L("INSERT INTO audimo (Id, Nr, Wniosek) VALUES ('C1', 1, 0)"), L("ROLLBACK TO s"), L("RELEASE s")},
       {L("1: 2, 0"), L("2: 1, 0"), L("4: 1, 0"), L("5: 1, 0")}},
      {"moved and counted",
       {L("INSERT INTO audimo (Id, Nr, Wniosek) VALUES ('A1', 1, 0), ('A2', 1, 0)"),
        L("UPDATE person SET SzkolaNr = 2 WHERE Id = 'A1'"), L("DELETE FROM person WHERE Id = 'C1'")},
       {L("1: 1, 0"), L("2: 2, 2"), L("4: 1, 0")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawDb raw(database.alias());
    raw.run(QStringLiteral("BEGIN"));
    for (const QString& sql : c.statements) raw.run(sql);
    raw.run(QStringLiteral("COMMIT"));
    EXPECT_EQ(counts(), c.counts);
  }
  // A transaction rolled back leaves the counts as they were.
  RawDb raw(database.alias());
  raw.run(QStringLiteral("BEGIN"));
  raw.run(person("D1", 1));
  raw.run(QStringLiteral("ROLLBACK"));
  EXPECT_EQ(counts(), cases[3].counts);
}

INSTANTIATE_TEST_SUITE_P(Engines, GroupCounts, ::testing::Values(TestEngine::SQLite, TestEngine::PostgreSQL),
                         [](const auto& info) { return engineName(info.param); });

}  // namespace
