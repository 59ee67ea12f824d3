// One database file of every earlier version, made once by the frozen steps
// (OldDatabases.h) and kept with the sources: a later edit of an old step's
// statements makes a database of that version differ from the kept file,
// and every kept file still upgrades into what a new database is.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "DatabaseContents.h"
#include "OldDatabases.h"
#include "RawDb.h"
#include "db/DbConnection.h"
#include "db/Schema.h"
#include "support/TestEnvironment.h"

namespace {

QString keptFile(int version) {
  return QStringLiteral(ORBANTA_TEST_DATA "/fixtures/version%1-filled.sqlite").arg(version);
}

class OldVersionFile : public ::testing::TestWithParam<int> {
 protected:
  // A database in its own folder of the test's environment.
  QString place(const char* name) {
    QDir().mkpath(env.root() + QLatin1Char('/') + QLatin1String(name));
    return env.root() + QLatin1Char('/') + QLatin1String(name) + QStringLiteral("/orbanta.sqlite");
  }
  // A writable copy of the kept file.
  QString copyOfKeptFile() {
    const QString path = place("kept");
    EXPECT_TRUE(QFile::copy(keptFile(version), path)) << keptFile(version).toStdString();
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
  }

  const int version = GetParam();
  TestEnvironment env;
};

TEST_P(OldVersionFile, IsWhatTheFrozenStepsMakeToday) {
  const QString kept = copyOfKeptFile(), made = place("made");
  olddb::create(made, version);
  olddb::fill(made, version, olddb::Findings::AsStoredThen);
  EXPECT_EQ(RawDb(kept).value(QStringLiteral("SELECT version FROM schema_info")).toInt(), version);
  EXPECT_EQ(schemaOf(kept), schemaOf(made));
  EXPECT_EQ(rowsOf(kept), rowsOf(made));
}

TEST_P(OldVersionFile, UpgradesIntoADatabaseMadeNew) {
  const QString kept = copyOfKeptFile(), fresh = place("new");
  { DbConnection upgraded(kept); }
  { DbConnection created(fresh); }
  olddb::fill(fresh, version, olddb::Findings::JudgedToday);
  EXPECT_EQ(RawDb(kept).value(QStringLiteral("SELECT version FROM schema_info")).toInt(), schema::kVersion);
  EXPECT_EQ(schemaOf(kept), schemaOf(fresh));
  EXPECT_EQ(rowsOf(kept), rowsOf(fresh));
  EXPECT_EQ(RawDb(kept).value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

INSTANTIATE_TEST_SUITE_P(Versions, OldVersionFile, ::testing::Range(1, schema::kVersion),
                         [](const auto& info) { return "Version" + std::to_string(info.param); });

// Writes the kept files that are not there yet into the folder
// ORBANTA_WRITE_FIXTURES names; run once when a version is added:
//   ORBANTA_WRITE_FIXTURES=tests/core/db/fixtures test_db --gtest_also_run_disabled_tests
//   --gtest_filter='*WritesTheKeptFiles*'
TEST(OldVersionFiles, DISABLED_WritesTheKeptFiles) {
  const QString folder = qEnvironmentVariable("ORBANTA_WRITE_FIXTURES");
  ASSERT_FALSE(folder.isEmpty());
  for (int version = 1; version < schema::kVersion; ++version) {
    const QString path = folder + QStringLiteral("/version%1-filled.sqlite").arg(version);
    if (QFile::exists(path)) continue;  // kept as it was written
    olddb::create(path, version);
    olddb::fill(path, version, olddb::Findings::AsStoredThen);
    // Small pages keep the kept files small.
    RawDb raw(path);
    raw.run(QStringLiteral("PRAGMA page_size = 1024"));
    raw.run(QStringLiteral("VACUUM"));
  }
}

}  // namespace
