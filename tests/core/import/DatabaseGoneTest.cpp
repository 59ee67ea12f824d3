// A batch whose database is deleted, renamed or replaced by another file while
// it runs: no result file goes whose result is not in the database under the
// name the operator gave, and the file that holds that name afterwards is
// whole.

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

enum class Loss {
  Deleted,      // the database and its companions deleted
  Replaced,     // renamed, another database of the program put under its name
  LogsDeleted,  // its write-ahead log and index deleted, the file kept
};

const char* nameOf(Loss loss) {
  switch (loss) {
    case Loss::Deleted:
      return "deleted";
    case Loss::Replaced:
      return "replaced";
    case Loss::LogsDeleted:
      return "logs deleted";
  }
  return "";
}

constexpr int kFiles = 23;
const BatchGrouping kGroups{5, 1000 * 1000};  // committed every five files, never by time

// Does to the database at `path` what the loss says; false when this system
// does not let it be done to an open database.
bool lose(Loss loss, const QString& path, const QString& other) {
  const QString wal = path + QStringLiteral("-wal");
  const QString shm = path + QStringLiteral("-shm");
  switch (loss) {
    case Loss::Deleted:
      return QFile::remove(path) && QFile::remove(wal) && QFile::remove(shm);
    case Loss::Replaced:
      return QFile::rename(path, path + QStringLiteral(".stara")) && QFile::rename(other, path);
    case Loss::LogsDeleted:
      return QFile::remove(wal) && QFile::remove(shm);
  }
  return false;
}

int resultsIn(const QString& path) {
  RawDb raw(path);
  EXPECT_EQ(raw.value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
  return raw.value(QStringLiteral("SELECT COUNT(*) FROM audimo")).toInt();
}

TEST(DatabaseGone, NoFileGoesWhoseResultIsNotInTheNamedDatabase) {
  int rounds[2] = {0, 0};  // done after a store, in a commit
  FillingDisk disk;
  // After a file's store, or in the middle of its group's commit (as the
  // engine writes the log), between the look before and the look after it.
  for (const bool duringCommit : {false, true})
    for (const Loss loss : {Loss::Deleted, Loss::Replaced, Loss::LogsDeleted})
      for (const int at : {0, 3, 4, 5, 9, 12, kFiles - 1}) {
        SCOPED_TRACE(std::string(nameOf(loss)) + (duringCommit ? " in the commit after file " : " after file ") +
                     std::to_string(at));
        TestEnvironment env;
        ScriptedDialogs dialogs;
        const QString results = env.makeDir(QStringLiteral("wyniki"));
        const QString path = env.root() + QStringLiteral("/baza.sqlite");
        const QString other = env.root() + QStringLiteral("/inna.sqlite");
        { DbConnection made(other, 50); }
        auto db = std::make_unique<DbConnection>(path, 50);
        const QStringList paths = lines::writeHearingFiles(results, kFiles);
        QStringList thereAtTheLoss;
        bool lost = false;
        BatchHooks hooks = showingBoxes();
        const auto loseNow = [&] {
          for (const QString& p : std::as_const(paths))
            if (QFile::exists(p)) thereAtTheLoss << p;
          lost = lose(loss, path, other);
        };
        hooks.progress = [&](int i) {
          if (i != at) return;
          if (duringCommit)
            disk.atNextLogWrite(loseNow);
          else
            loseNow();
        };

        const BatchCounts counts = importBatch(*db, paths, hooks, kGroups);
        // Windows keeps an open database's files from being deleted or renamed.
        if (!lost) continue;
        ++rounds[duringCommit];

        // Every file still there when the database went is there still.
        for (const QString& p : std::as_const(thereAtTheLoss)) EXPECT_TRUE(QFile::exists(p)) << p.toStdString();
        const int gone = kFiles - int(thereAtTheLoss.size());
        EXPECT_EQ(counts.imported, gone);
        EXPECT_EQ(counts.bad, 0);
        EXPECT_EQ(counts.waiting, thereAtTheLoss.size());
        ASSERT_EQ(dialogs.boxes().size(), 1);
        EXPECT_EQ(dialogs.boxes().first().kind, BoxKind::Error);
        EXPECT_EQ(
            dialogs.texts().first(),
            QStringLiteral("Plik bazy danych \"%1\" usunięto, przeniesiono albo zastąpiono innym w czasie importu. "
                           "Import przerwano; pliki z wynikami niezapisanymi w tej bazie danych pozostawiono na "
                           "miejscu (%2).")
                .arg(QDir::toNativeSeparators(path))
                .arg(thereAtTheLoss.size()));

        // The file under the name is whole, while the batch's connection is
        // open and once it is closed, and holds what it held.
        for (int closed = 0; closed < 2; ++closed) {
          SCOPED_TRACE(closed ? "closed" : "open");
          if (closed) db.reset();
          if (loss == Loss::Deleted) {
            EXPECT_FALSE(QFile::exists(path));
            EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal")));
          } else if (loss == Loss::Replaced) {
            EXPECT_EQ(resultsIn(path), 0);
          } else if (closed) {
            // The results of the files deleted before are kept in the file
            // (with those of a group committed as the log went, whose files stay).
            EXPECT_GE(resultsIn(path), gone);
          }
        }
        if (loss == Loss::LogsDeleted) {
          // The files kept are imported once more, each result stored once.
          DbConnection again(path, 50);
          dialogs.clear();
          const BatchCounts rest = importBatch(again, thereAtTheLoss, showingBoxes(), kGroups);
          EXPECT_EQ(rest.imported + rest.storedBefore, thereAtTheLoss.size());
          EXPECT_EQ(rest.bad + rest.waiting, 0);
          EXPECT_EQ(resultsIn(path), kFiles);
        }
      }
  if (rounds[0] == 0) GTEST_SKIP() << "this system keeps an open database from being deleted or renamed";
  EXPECT_EQ(rounds[1], rounds[0]);
}

}  // namespace
