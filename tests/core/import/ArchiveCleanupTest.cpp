#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "db/DbConnection.h"
#include "import/ArchiveCleanup.h"
#include "support/HardLink.h"
#include "support/TestEnvironment.h"

namespace {

TEST(ArchiveCleanup, DeletesEveryListedFileWhateverItHoldsAndCountsWhatWent) {
  TestEnvironment env;
  const QString archive = env.makeDir(QStringLiteral("archiwum"));
  TestEnvironment::writeFile(archive + QStringLiteral("/a.txt"), "KS_1_2_3_");
  TestEnvironment::writeFile(archive + QStringLiteral("/b.txt"), QByteArray());
  TestEnvironment::writeFile(archive + QStringLiteral("/c.txt"), QByteArray("\x00\xff\x01", 3));
  TestEnvironment::writeFile(archive + QStringLiteral("/e.txt"), "not a result");
  TestEnvironment::writeFile(archive + QStringLiteral("/keep.doc"), "not listed");
  QStringList paths = resultFilesIn(archive);
  ASSERT_EQ(paths.size(), 4);
  paths.insert(3, archive + QStringLiteral("/d.txt"));  // listed, then gone before its turn: cannot be deleted

  QList<int> progress;
  const CleanupCounts counts = cleanArchive(paths, {}, [&](int i) { progress << i; });

  EXPECT_EQ(counts.listed, 5);
  EXPECT_EQ(counts.deleted, 4);
  EXPECT_EQ(archiveSummaryText(counts), QStringLiteral("Usunięto z archiwum plików: 4 z 5"));
  EXPECT_EQ(progress, (QList<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(QDir(archive).entryList(QDir::Files), QStringList{QStringLiteral("keep.doc")});
}

TEST(ArchiveCleanup, SummaryOfACompleteCleanUp) {
  EXPECT_EQ(archiveSummaryText({5, 5}), QStringLiteral("Usunięto z archiwum plików: 5 z 5"));
  const CleanupCounts none = cleanArchive({}, {});
  EXPECT_EQ(none.listed + none.deleted, 0);
}

// The archive folder is also the database's: the database under a *.txt name,
// reached by that name, by a link or by a second name of the same file, and
// its companions under *.txt names, are kept; the results beside it go.
TEST(ArchiveCleanup, NeverDeletesTheDatabaseNorItsCompanionsUnderAnyName) {
  enum class Other { None, LinkToIt, SecondName };
  struct Case {
    const char* what;
    const char* databaseName;  // within the archive
    const char* openedAs;      // the name the program opened it by, within the archive
    Other other;               // another *.txt name of it in the archive
  };
  const Case cases[] = {
      {"the database itself", "baza.txt", "baza.txt", Other::None},
      {"a second name of the same file", "baza.txt", "baza.txt", Other::SecondName},
      {"a second name of a database not named *.txt", "baza.sqlite", "baza.sqlite", Other::SecondName},
      {"opened through a link named *.txt", "baza.sqlite", "baza-link.txt", Other::None},
      {"a link named *.txt to the opened file", "baza.sqlite", "baza.sqlite", Other::LinkToIt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
#ifdef Q_OS_WIN
    // Symbolic links need privileges there.
    if (c.other == Other::LinkToIt || QLatin1String(c.databaseName) != QLatin1String(c.openedAs)) continue;
#endif
    TestEnvironment env;
    const QString archive = env.makeDir(QStringLiteral("archiwum"));
    const QString database = archive + QLatin1Char('/') + QLatin1String(c.databaseName);
    const QString opened = archive + QLatin1Char('/') + QLatin1String(c.openedAs);
    TestEnvironment::writeFile(database, QByteArray());
    if (opened != database) {
      ASSERT_TRUE(QFile::link(database, opened));
    }
    DbConnection db(opened, 50);
    db.execute(QStringLiteral("CREATE TABLE kept(x)"));
    db.execute(QStringLiteral("INSERT INTO kept VALUES (1)"));
    ASSERT_TRUE(QFile::exists(database + QStringLiteral("-wal")));
    if (c.other == Other::LinkToIt) {
      ASSERT_TRUE(QFile::link(database, archive + QStringLiteral("/link.txt")));
    } else if (c.other == Other::SecondName) {
      ASSERT_TRUE(makeHardLink(database, archive + QStringLiteral("/drugi.txt")));
    }
    // The write-ahead log under a *.txt name, as a hand that renamed the
    // database's files would leave it.
    ASSERT_TRUE(makeHardLink(database + QStringLiteral("-wal"), archive + QStringLiteral("/log.txt")));
    TestEnvironment::writeFile(archive + QStringLiteral("/wynik1.txt"), "KS_1_2_3_");
    TestEnvironment::writeFile(archive + QStringLiteral("/wynik2.txt"), "KS_1_2_3_");
    const QStringList listed = resultFilesIn(archive);

    const CleanupCounts counts = cleanArchive(listed, opened);

    EXPECT_EQ(counts.deleted, 2);
    EXPECT_EQ(counts.listed, listed.size());
    EXPECT_EQ(resultFilesIn(archive).size(), listed.size() - 2);
    EXPECT_FALSE(QFile::exists(archive + QStringLiteral("/wynik1.txt")));
    EXPECT_TRUE(QFile::exists(database + QStringLiteral("-wal")));
    EXPECT_EQ(db.selectValue(QStringLiteral("SELECT COUNT(*) FROM kept")).toInt(), 1);
    EXPECT_EQ(db.selectValue(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    // Closed and opened again by its name, it still holds everything.
    EXPECT_EQ(DbConnection(opened, 50).selectValue(QStringLiteral("SELECT COUNT(*) FROM kept")).toInt(), 1);
  }
}

TEST(ResultFiles, OnlyTxtFilesSortedByName) {
  TestEnvironment env;
  const QString dir = env.makeDir(QStringLiteral("wyniki"));
  for (const char* n : {"b.txt", "a.txt", "C.TXT", "notes.doc", "a.txt.bak"})
    TestEnvironment::writeFile(dir + QLatin1Char('/') + QLatin1String(n), "x");
  // A folder whose name matches must not be listed.
  env.makeDir(QStringLiteral("wyniki/folder.txt"));
  QStringList names;
  for (const QString& p : resultFilesIn(dir)) names << QFileInfo(p).fileName();
  // The suffix matches in either case, but sorting is by character code: 'C' (67) precedes 'a'
  // (97).
  EXPECT_EQ(names, (QStringList{QStringLiteral("C.TXT"), QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
  EXPECT_TRUE(resultFilesIn(env.root() + QStringLiteral("/none")).isEmpty());
}

}  // namespace
