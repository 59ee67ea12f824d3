// A disk that fills up while a batch runs: the batch stops with one box
// saying so and how many files were stored and how many wait; the files not
// stored stay, are not counted bad, and the next batch stores them once.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <memory>

#include "BoxesShown.h"
#include "ResultLines.h"
#include "core/db/RawDb.h"
#include "db/DbConnection.h"
#include "import/BatchImport.h"
#include "support/FillingDisk.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"

namespace {

enum class Fills {
  WhileCommitting,  // the engine writes a group out when it is committed
  WhileStoring,     // the file may not grow at all (the engine's page limit)
};

constexpr int kFiles = 24;
const BatchGrouping kGroups{5, 1000 * 1000};

QString fullText(int stored, int waiting) {
  return QStringLiteral(
             "Brak miejsca na dysku: baza danych nie przyjmuje więcej wyników. Import przerwano; pliki zapisane w "
             "bazie "
             "danych: %1, pliki pozostawione na miejscu do następnego importu: %2.")
      .arg(stored)
      .arg(waiting);
}

TEST(FullDisk, TheBatchStopsWithOneBoxAndTheFilesNotStoredWaitUncountedAsBad) {
  for (const Fills fills : {Fills::WhileCommitting, Fills::WhileStoring})
    for (const int at : {0, 3, 4, 7, 12, kFiles - 1}) {
      // A file that may not grow fails the next store; after the last file there is none.
      if (fills == Fills::WhileStoring && at == kFiles - 1) continue;
      SCOPED_TRACE((fills == Fills::WhileCommitting ? std::string("committing") : std::string("storing")) +
                   ", full after file " + std::to_string(at));
      TestEnvironment env;
      ScriptedDialogs dialogs;
      FillingDisk disk;
      const QString results = env.makeDir(QStringLiteral("wyniki"));
      const QString path = env.root() + QStringLiteral("/baza.sqlite");
      auto db = std::make_unique<DbConnection>(path, 50);
      const QStringList paths = lines::writeHearingFiles(results, kFiles);
      QStringList complaints;
      BatchHooks hooks = showingBoxes();
      hooks.storeFailed = [&](const QString& p, const QString& why) { complaints << p + QStringLiteral(": ") + why; };
      hooks.unreadable = hooks.storeFailed;
      hooks.progress = [&](int i) {
        if (i != at) return;
        if (fills == Fills::WhileCommitting) {
          disk.setBytesLeft(0);
        } else {
          const QVariant pages = db->selectValue(QStringLiteral("PRAGMA page_count"));
          db->selectValue(QStringLiteral("PRAGMA max_page_count = %1").arg(pages.toLongLong()));
        }
      };

      const BatchCounts counts = importBatch(*db, paths, hooks, kGroups);

      QStringList left;
      for (const QString& p : std::as_const(paths))
        if (QFile::exists(p)) left << p;
      EXPECT_EQ(counts.bad, 0);
      EXPECT_EQ(complaints, QStringList());
      EXPECT_EQ(counts.imported, kFiles - left.size());
      EXPECT_EQ(counts.waiting, left.size());
      EXPECT_GT(counts.waiting, 0);
      EXPECT_EQ(dialogs.texts(), QStringList{fullText(counts.imported, counts.waiting)});
      ASSERT_EQ(dialogs.boxes().size(), 1);
      EXPECT_EQ(dialogs.boxes().first().kind, BoxKind::Error);
      EXPECT_EQ(RawDb(path).value(QStringLiteral("SELECT COUNT(*) FROM audimo")).toInt(), counts.imported);

      // With room again, the next batch stores the rest, each once.
      disk.setBytesLeft(std::numeric_limits<long long>::max());
      db = std::make_unique<DbConnection>(path, 50);
      dialogs.clear();
      const BatchCounts rest = importBatch(*db, left, showingBoxes(), kGroups);
      EXPECT_EQ(rest.imported, left.size());
      EXPECT_EQ(rest.bad + rest.waiting, 0);
      EXPECT_EQ(dialogs.texts(), QStringList());
      EXPECT_EQ(RawDb(path).value(QStringLiteral("SELECT COUNT(*) FROM audimo")).toInt(), kFiles);
      EXPECT_EQ(RawDb(path).value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }
}

}  // namespace
