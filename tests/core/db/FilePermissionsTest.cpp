#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "RawDb.h"
#include "db/Storing.h"
#include "db/TDM.h"
#include "settings/Settings.h"
#include "support/TestEnvironment.h"

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <sys/types.h>

// The database holds children's data: what the program makes of it is for
// its owner's eyes alone, whatever the umask.
namespace {

int modeOf(const QString& path) {
  struct stat s {};
  if (::stat(QFile::encodeName(path).constData(), &s) != 0) return -1;
  return int(s.st_mode & 07777);
}

class UsualUmask : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = ::umask(022); }
  void TearDown() override { ::umask(previous_); }

  static void store(TDM& dm) {
    TPerson p;
    p.Imie = QStringLiteral("Jan");
    p.Nazwisko = QStringLiteral("Kowalski");
    p.PESEL = QStringLiteral("85010112345");
    ASSERT_TRUE(findOrAddPerson(dm.connection(), p));
  }

  TestEnvironment env;

 private:
  mode_t previous_ = 0;
};

TEST_F(UsualUmask, ANewDatabaseItsCompanionsAndItsFoldersAreTheOwnersAlone) {
  const QString path = settings::defaultDatabasePath();
  ASSERT_FALSE(QFileInfo::exists(QFileInfo(path).path()));
  const int dataFolder = modeOf(env.dataDir());
  {
    TDM dm(path);
    store(dm);
    ASSERT_TRUE(QFileInfo::exists(path + QStringLiteral("-wal")));
    for (const char* suffix : {"", "-wal", "-shm"}) EXPECT_EQ(modeOf(path + QLatin1String(suffix)), 0600) << suffix;
  }
  // Both folders the default location adds under the user's data folder.
  EXPECT_EQ(modeOf(QFileInfo(path).path()), 0700);
  EXPECT_EQ(modeOf(QFileInfo(QFileInfo(path).path()).path()), 0700);
  EXPECT_EQ(modeOf(env.dataDir()), dataFolder);  // was there before

  // Another program's connection makes the companions in either journal mode.
  RawDb other(path);
  ASSERT_TRUE(other.tryExec(QStringLiteral("UPDATE person SET Imie = 'Janek'")));
  for (const char* suffix : {"-wal", "-shm"}) EXPECT_EQ(modeOf(path + QLatin1String(suffix)), 0600) << suffix;
  ASSERT_TRUE(other.tryExec(QStringLiteral("PRAGMA journal_mode=DELETE")));
  ASSERT_TRUE(other.tryExec(QStringLiteral("BEGIN")));
  ASSERT_TRUE(other.tryExec(QStringLiteral("UPDATE person SET Imie = 'Jan'")));
  EXPECT_EQ(modeOf(path + QStringLiteral("-journal")), 0600);
  ASSERT_TRUE(other.tryExec(QStringLiteral("COMMIT")));
}

TEST_F(UsualUmask, AnExistingDatabaseKeepsThePermissionsItWasGiven) {
  // Someone chose to share it; opening it changes nothing of that.
  const QString path = env.makeDir(QStringLiteral("shared")) + QStringLiteral("/orbanta.sqlite");
  { TDM dm(path); }
  ASSERT_TRUE(QFile::setPermissions(
      path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther));
  {
    TDM dm(path);
    store(dm);
    EXPECT_EQ(modeOf(path + QStringLiteral("-wal")), 0664);
  }
  EXPECT_EQ(modeOf(path), 0664);
  EXPECT_EQ(modeOf(env.root() + QStringLiteral("/shared")), 0755);
}

}  // namespace
#endif
