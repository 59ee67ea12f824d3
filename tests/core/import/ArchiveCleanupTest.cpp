/*
 * Exercises deletion of archived result files on real folders made through TestEnvironment.
 * resultFilesIn picks the files, cleanArchive takes that list, deletes what it can and reports an
 * index after each entry, and archiveSummaryText turns the two counts into the sentence shown. The
 * list is taken first and deleted later, so a path may no longer exist when its turn comes.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "import/ArchiveCleanup.h"
#include "support/TestEnvironment.h"

namespace {

TEST(ArchiveCleanup, DeletesEveryListedFileWhateverItHoldsAndCountsWhatWent) {
  TestEnvironment env;
  const QString archive = env.makeDir(QStringLiteral("archiwum"));
  TestEnvironment::writeFile(archive + QStringLiteral("/a.txt"), "KS_1_2_3_");
  TestEnvironment::writeFile(archive + QStringLiteral("/b.txt"), QByteArray());
  // The explicit length matters: the first byte is NUL, so without it the array would be empty and
  // repeat the b.txt case.
  TestEnvironment::writeFile(archive + QStringLiteral("/c.txt"), QByteArray("\x00\xff\x01", 3));
  TestEnvironment::writeFile(archive + QStringLiteral("/e.txt"), "not a result");
  TestEnvironment::writeFile(archive + QStringLiteral("/keep.doc"), "not listed");
  QStringList paths = resultFilesIn(archive);
  ASSERT_EQ(paths.size(), 4);
  // Index 3 falls between c.txt and e.txt, so e.txt goes only if the loop carries on after a
  // failure. The failed entry still counts as listed and still reports progress.
  paths.insert(3, archive + QStringLiteral("/d.txt"));  // listed, then gone before its turn: cannot be deleted

  QList<int> progress;
  const CleanupCounts counts = cleanArchive(paths, [&](int i) { progress << i; });

  EXPECT_EQ(counts.listed, 5);
  EXPECT_EQ(counts.deleted, 4);
  EXPECT_EQ(archiveSummaryText(counts), QStringLiteral("Usunięto z archiwum plików: 4 z 5"));
  EXPECT_EQ(progress, (QList<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(QDir(archive).entryList(QDir::Files), QStringList{QStringLiteral("keep.doc")});
}

TEST(ArchiveCleanup, SummaryOfACompleteCleanUp) {
  EXPECT_EQ(archiveSummaryText({5, 5}), QStringLiteral("Usunięto z archiwum plików: 5 z 5"));
  // The progress callback may be omitted.
  const CleanupCounts none = cleanArchive({});
  EXPECT_EQ(none.listed + none.deleted, 0);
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
