#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <functional>

#include "RawDb.h"
#include "db/DbError.h"
#include "db/Schema.h"
#include "db/TDM.h"
#include "support/TestEnvironment.h"

namespace {

// Builds the case's files under `root` and answers the database path to open.
using Setup = std::function<QString(const QString& root)>;

struct FailureCase {
  const char* name;
  Setup setup;
  const char* reason;  // part of the message the operator reads
};

QString validDatabase(const QString& root) {
  const QString path = root + QStringLiteral("/orbanta.sqlite");
  { TDM dm(path); }
  return path;
}

QString sqliteWith(const QString& root, const QStringList& statements) {
  const QString path = root + QStringLiteral("/orbanta.sqlite");
  RawDb raw(path);
  for (const QString& s : statements) EXPECT_TRUE(raw.tryExec(s)) << s.toStdString();
  return path;
}

const FailureCase kCases[] = {
    {"FolderWhereTheFileShouldBe",
     [](const QString& root) {
       QDir(root).mkpath(QStringLiteral("orbanta.sqlite"));
       return root + QStringLiteral("/orbanta.sqlite");
     },
     "folder"},
    {"FileWhereTheFolderShouldBe",
     [](const QString& root) {
       TestEnvironment::writeFile(root + QStringLiteral("/data"), "plain file");
       return root + QStringLiteral("/data/orbanta.sqlite");
     },
     "nie jest folderem"},
    {"TextFileThatIsNoDatabase",
     [](const QString& root) {
       TestEnvironment::writeFile(root + QStringLiteral("/orbanta.sqlite"),
                                  QByteArray("KS_1_not a database\n").repeated(300));
       return root + QStringLiteral("/orbanta.sqlite");
     },
     "uszkodzony"},
    {"DatabaseWithDamagedFirstPage",
     [](const QString& root) {
       const QString path = validDatabase(root);
       QFile f(path);
       EXPECT_TRUE(f.open(QIODevice::ReadWrite));
       f.seek(100);  // just past the file header: the first page's tree
       f.write(QByteArray(900, '\xff'));
       return path;
     },
     "uszkodzony"},
    {"DatabaseOfAnotherProgram",
     [](const QString& root) {
       return sqliteWith(root, {QStringLiteral("CREATE TABLE other (a TEXT)"),
                                QStringLiteral("INSERT INTO other VALUES ('keep me')")});
     },
     "nie jest bazą danych wyników"},
    {"TableWithoutAField",
     [](const QString& root) {
       const QString path = validDatabase(root);
       RawDb raw(path);
       EXPECT_TRUE(raw.tryExec(QStringLiteral("ALTER TABLE visimo DROP COLUMN Dalton")));
       return path;
     },
     "nie jest bazą danych wyników"},
    {"NewerSchemaVersion",
     [](const QString& root) {
       const QString path = validDatabase(root);
       RawDb raw(path);
       EXPECT_TRUE(raw.tryExec(QStringLiteral("UPDATE schema_info SET version = 99")));
       return path;
     },
     "nowszej wersji"},
    {"NoPathAtAll", [](const QString&) { return QString(); }, "nie podano"},
};

class OpenFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(OpenFailureTest, RefusesWithAClearMessageAndChangesNothingOnDisk) {
  TestEnvironment env;
  const QString root = env.makeDir(QStringLiteral("case"));
  const QString path = GetParam().setup(root);
  const QString before = snapshotFolder(root);

  try {
    TDM dm(path, 50);
    FAIL() << "opened";
  } catch (const std::runtime_error& e) {
    const QString message = QString::fromUtf8(e.what());
    EXPECT_TRUE(message.startsWith(QStringLiteral("Nie można otworzyć bazy danych"))) << e.what();
    EXPECT_TRUE(message.contains(QString::fromUtf8(GetParam().reason))) << e.what();
  }
  EXPECT_EQ(snapshotFolder(root), before);
  for (const QString& name : QSqlDatabase::connectionNames())
    EXPECT_FALSE(name.startsWith(QStringLiteral("orbanta-"))) << "connection left behind: " << name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, OpenFailureTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OpenFailure, DatabaseLockedByAnotherProgram) {
  TestEnvironment env;
  const QString root = env.makeDir(QStringLiteral("case"));
  const QString path = validDatabase(root);
  RawDb other(path);
  ASSERT_TRUE(other.tryExec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE")));
  ASSERT_TRUE(other.tryExec(QStringLiteral("BEGIN EXCLUSIVE")));
  ASSERT_TRUE(other.tryExec(QStringLiteral("DELETE FROM person")));
  const QString before = snapshotFolder(root);

  try {
    TDM dm(path, 50);
    FAIL() << "opened";
  } catch (const DbError& e) {
    EXPECT_TRUE(e.message().contains(QStringLiteral("zablokowana"))) << e.what();
    EXPECT_TRUE(e.isLocked());
  }
  EXPECT_EQ(snapshotFolder(root), before);
  EXPECT_TRUE(other.tryExec(QStringLiteral("ROLLBACK")));
}

TEST(OpenFailure, EmptyFileBecomesAFreshDatabase) {
  // An empty file holds nothing to lose: it is taken as a new database.
  TestEnvironment env;
  const QString path = env.root() + QStringLiteral("/orbanta.sqlite");
  TestEnvironment::writeFile(path, QByteArray());
  TDM dm(path);
  EXPECT_EQ(dm.PersonTable.recordCount(), 0);
  RawDb raw(path);
  EXPECT_EQ(raw.value(QStringLiteral("SELECT version FROM schema_info")).toInt(), schema::kVersion);
}

}  // namespace
