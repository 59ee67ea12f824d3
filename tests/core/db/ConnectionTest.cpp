// The connection's own guarantees: a lost transaction never keeps the write
// lock, statements outlive a cache reset in the middle of a read, and a
// listener removed during a notification is not called.

#include <gtest/gtest.h>

#include "RawDb.h"
#include "db/DbConnection.h"
#include "db/DbError.h"
#include "support/TestEnvironment.h"

namespace {

class Connection : public ::testing::Test {
 protected:
  TestEnvironment env;
  QString path = env.root() + QStringLiteral("/orbanta.sqlite");
  DbConnection dm{path, 50};
  DbConnection& db = dm;
};

TEST_F(Connection, ALostTransactionReleasesTheWriteLockWhetherCommittedOrRolledBack) {
  for (const bool commit : {true, false}) {
    SCOPED_TRACE(commit ? "commit" : "rollback");
    db.begin();
    db.execute(QStringLiteral("INSERT INTO person (Id, S, M, W) VALUES ('XX1', 0, 0, 0)"));
    // As after a savepoint that could not be rolled back to.
    db.markTransactionLost();
    if (commit)
      EXPECT_THROW(db.commit(), DbError);
    else
      EXPECT_NO_THROW(db.rollback());
    EXPECT_FALSE(db.inTransaction());
    RawDb other(path);
    EXPECT_TRUE(other.tryExec(QStringLiteral("BEGIN IMMEDIATE"))) << "the write lock is still held";
    EXPECT_TRUE(other.tryExec(QStringLiteral("ROLLBACK")));
    EXPECT_EQ(other.value(QStringLiteral("SELECT COUNT(*) FROM person")).toInt(), 0);
  }
  // The connection works on afterwards.
  db.begin();
  db.execute(QStringLiteral("INSERT INTO person (Id, S, M, W) VALUES ('XX2', 0, 0, 0)"));
  db.commit();
  EXPECT_EQ(RawDb(path).value(QStringLiteral("SELECT COUNT(*) FROM person")).toInt(), 1);
}

TEST_F(Connection, AReadGoesOnWhileItsCallbackFillsTheStatementCache) {
  for (int i = 0; i < 5; ++i)
    db.execute(QStringLiteral("INSERT INTO person (Id, S, M, W) VALUES (?, 0, 0, 0)"), {QStringLiteral("P%1").arg(i)});
  QStringList seen;
  db.forEachRow(QStringLiteral("SELECT Id FROM person ORDER BY Id"), {}, [&](const QVariantList& row) {
    seen << row.value(0).toString();
    // Enough other statements to start the cache afresh.
    for (int n = 0; n < 300; ++n) db.selectValue(QStringLiteral("SELECT %1").arg(n));
  });
  EXPECT_EQ(seen, (QStringList{QStringLiteral("P0"), QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3"),
                               QStringLiteral("P4")}));
}

TEST_F(Connection, AListenerRemovedDuringANotificationIsNotCalled) {
  QStringList calls;
  int second = 0;
  db.addListener([&] {
    calls << QStringLiteral("first");
    db.removeListener(second);
  });
  second = db.addListener([&] { calls << QStringLiteral("second"); });
  db.changed();
  db.changed();
  EXPECT_EQ(calls, (QStringList{QStringLiteral("first"), QStringLiteral("first")}));
}

}  // namespace

namespace {

int persons(DbConnection& db) { return db.selectValue(QStringLiteral("SELECT COUNT(*) FROM person")).toInt(); }

void addPerson(RawDb& other, const QString& id) {
  ASSERT_TRUE(other.tryExec(QStringLiteral("INSERT INTO person (Id, S, M, W) VALUES ('%1', 0, 0, 0)").arg(id)));
}

}  // namespace

// The statements of one scope see one state of the tables; the next scope
// and the statements after it see what others wrote meanwhile.
TEST_F(Connection, ReadsTogetherSeeOneStateAndTheNextSeesOthersWrites) {
  RawDb other(path);
  {
    const DbConnection::ReadTogether outer(db);
    EXPECT_EQ(persons(db), 0);
    addPerson(other, QStringLiteral("XX1"));
    {
      const DbConnection::ReadTogether inner(db);
      EXPECT_EQ(persons(db), 0);
    }
    EXPECT_EQ(persons(db), 0) << "the inner scope ended the outer one's transaction";
  }
  EXPECT_EQ(persons(db), 1);
  {
    const DbConnection::ReadTogether again(db);
    EXPECT_EQ(persons(db), 1);
    addPerson(other, QStringLiteral("XX2"));
  }
  EXPECT_EQ(persons(db), 2);
  // Nothing is left holding a read transaction: another writer can checkpoint the whole log.
  EXPECT_EQ(other.value(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")).toInt(), 0);
}

// A write begun inside a scope ends the read transaction first, and its
// commit stands when the scope ends.
TEST_F(Connection, AWriteInsideReadsTogetherIsCommittedWholly) {
  RawDb other(path);
  {
    const DbConnection::ReadTogether reads(db);
    EXPECT_EQ(persons(db), 0);
    addPerson(other, QStringLiteral("XX1"));
    db.begin();
    db.execute(QStringLiteral("INSERT INTO person (Id, S, M, W) VALUES ('XX2', 0, 0, 0)"));
    db.commit();
    EXPECT_EQ(persons(db), 2);
  }
  EXPECT_FALSE(db.inTransaction());
  EXPECT_EQ(other.value(QStringLiteral("SELECT COUNT(*) FROM person")).toInt(), 2);
  // Begun inside a scope and still open when it ends: the scope leaves it alone.
  {
    const DbConnection::ReadTogether reads(db);
    db.begin();
    db.execute(QStringLiteral("INSERT INTO person (Id, S, M, W) VALUES ('XX3', 0, 0, 0)"));
  }
  ASSERT_TRUE(db.inTransaction());
  db.commit();
  EXPECT_EQ(other.value(QStringLiteral("SELECT COUNT(*) FROM person")).toInt(), 3);
}
