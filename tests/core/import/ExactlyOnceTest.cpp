// Every result file is stored once: the journal tells a file that was stored
// before from a new one, and files are deleted or moved only while they are
// still the file that was read.

#include <QCryptographicHash>
#include <QProcess>
#include <QSysInfo>
#include <cstdio>
#include <utility>

#include "BoxesShown.h"
#include "ImportFixture.h"
#include "import/ArchiveCleanup.h"
#include "import/BatchImport.h"
#include "import/FileDisposal.h"
#include "import/ImportNotices.h"
#include "import/SingleFileImport.h"
#include "support/Platform.h"
#include "support/Undeletable.h"

namespace {

QString jan() {
  return lines::hearing(QStringLiteral("Jan"), QStringLiteral("Kowalski"), QStringLiteral("85010112345"));
}
QString ewa() { return lines::vision(QStringLiteral("Ewa"), QStringLiteral("Nowak"), QStringLiteral("90020254321")); }

class ExactlyOnce : public ImportFixture {
 public:
  // `afterEach`, when given, runs after each file, before its group's commit.
  BatchCounts batch(const QStringList& paths, std::function<void()> afterEach = {}) {
    BatchHooks hooks;
    hooks.notice = [this](const QString& path, const QString& text) {
      notices << QFileInfo(path).fileName() + QStringLiteral(": ") + text;
    };
    if (afterEach) hooks.progress = [afterEach](int) { afterEach(); };
    return importBatch(db, paths, showingBoxes(hooks));
  }
  QString copyTo(const QString& from, const QString& to) {
    EXPECT_TRUE(QFile::copy(from, to));
    // A copy keeps the content; the screening program's file would keep its date too.
    QFile f(to);
    EXPECT_TRUE(f.open(QIODevice::ReadWrite));
    EXPECT_TRUE(f.setFileTime(QFileInfo(from).lastModified(), QFileDevice::FileModificationTime));
    return to;
  }
  int journalRows() { return rows("journal"); }

  QStringList notices;
};

TEST_F(ExactlyOnce, TheJournalTellsWhereEachStoredResultCameFrom) {
  const QString path = write(QStringLiteral("jan.txt"), jan(), QDate(2005, 3, 7));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  const QString modified = QFileInfo(path).lastModified().toUTC().toString(Qt::ISODateWithMs);
  f.close();

  const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
  ASSERT_TRUE(importShowingBoxes(db, path));
  const QList<QVariantList> journal = raw.rows(QStringLiteral(
      "SELECT Plik, Folder, Rozmiar, Zmieniony, SHA256, System, Id, Nr, Zaimportowano, Komputer, Linia, Pomylka, "
      "Usuniety FROM journal"));
  ASSERT_EQ(journal.size(), 1);
  const QVariantList& j = journal.first();
  EXPECT_EQ(j[0].toString(), QStringLiteral("jan.txt"));
  EXPECT_EQ(j[1].toString(), QDir::toNativeSeparators(results));
  EXPECT_EQ(j[2].toLongLong(), bytes.size());
  EXPECT_EQ(j[3].toString(), modified);
  EXPECT_EQ(j[4].toString(), QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
  EXPECT_EQ(j[5].toString(), QStringLiteral("audimo"));
  EXPECT_EQ(j[6].toString(), QStringLiteral("JK85010112345"));
  EXPECT_EQ(j[7].toInt(), 1);
  const QDateTime imported = QDateTime::fromString(j[8].toString(), Qt::ISODateWithMs);
  EXPECT_TRUE(imported >= before && imported <= QDateTime::currentDateTimeUtc()) << j[8].toString().toStdString();
  EXPECT_EQ(j[9].toString(), QSysInfo::machineHostName());
  EXPECT_EQ(j[10].toString(), jan());
  EXPECT_EQ(j[11].toString(), QString());
  EXPECT_EQ(j[12].toInt(), 0);
}

TEST_F(ExactlyOnce, AFileStoredBeforeIsNotStoredAgainWhereverItLiesAndHoweverItIsNamed) {
  const QString original = write(QStringLiteral("jan.txt"), jan());
  const QString elsewhere = env.makeDir(QStringLiteral("kopie"));
  const QString copy = copyTo(original, elsewhere + QStringLiteral("/inna-nazwa.txt"));
  const QString copyInResults = copyTo(original, file(QStringLiteral("jan-kopia.txt")));

  EXPECT_EQ(batch({original}).imported, 1);
  // Copied back into the results folder: counted imported, deleted, not stored again.
  const BatchCounts again = batch({copyInResults});
  EXPECT_EQ(again.imported, 1);
  EXPECT_EQ(again.bad, 0);
  EXPECT_FALSE(QFileInfo::exists(copyInResults));
  ASSERT_EQ(notices.size(), 1);
  EXPECT_TRUE(notices[0].contains(QStringLiteral("są już zapisane"))) << notices[0].toStdString();

  // Chosen by the operator from another folder: an information box says so.
  ASSERT_TRUE(importShowingBoxes(db, copy));
  EXPECT_FALSE(QFileInfo::exists(copy));
  ASSERT_EQ(dialogs.boxes().size(), 1);
  EXPECT_EQ(dialogs.boxes()[0].kind, BoxKind::Information);
  EXPECT_EQ(dialogs.boxes()[0].text,
            QStringLiteral("Wyniki z tego pliku są już zapisane w bazie danych (osoba JK85010112345, wynik nr 1); "
                           "nie zapisano ich ponownie. Plik usunięto."));

  EXPECT_EQ(rows("audimo"), 1);
  EXPECT_EQ(raw.value(QStringLiteral("SELECT S FROM person")).toInt(), 1);
  EXPECT_EQ(journalRows(), 1);
}

// Makes `link` a second name of the file `target`.
void hardLink(const QString& target, const QString& link) {
  std::error_code error;
  std::filesystem::create_hard_link(target.toStdWString(), link.toStdWString(), error);
  ASSERT_FALSE(error) << error.message();
}

TEST_F(ExactlyOnce, OneFileReachedByAHardLinkAndASymlinkIsStoredOnce) {
  const QString original = write(QStringLiteral("a.txt"), jan());
  const QString hard = file(QStringLiteral("b.txt"));
  hardLink(original, hard);
  QStringList names{original, hard};
#ifndef Q_OS_WIN
  // (QFile::link makes a shortcut file on Windows, not a link.)
  const QString soft = file(QStringLiteral("c.txt"));
  ASSERT_TRUE(QFile::link(original, soft));
  names << soft;
#endif

  // All in one batch: the later ones find the first in the same open group.
  const BatchCounts counts = batch(names);
  EXPECT_EQ(counts.imported, names.size());
  EXPECT_EQ(rows("audimo"), 1);
  EXPECT_EQ(journalRows(), 1);
  for (const QString& p : names) EXPECT_FALSE(QFileInfo(p).exists() || QFileInfo(p).isSymLink());
}

TEST_F(ExactlyOnce, TheSameContentWithAnotherDateIsANewExamination) {
  const QString first = write(QStringLiteral("a.txt"), jan(), QDate(2005, 3, 7));
  ASSERT_EQ(batch({first}).imported, 1);
  const QString second = write(QStringLiteral("a.txt"), jan(), QDate(2006, 3, 7));
  ASSERT_EQ(batch({second}).imported, 1);
  EXPECT_EQ(raw.rows(QStringLiteral("SELECT Nr, DataBad FROM audimo ORDER BY Nr")),
            (QList<QVariantList>{{1, QStringLiteral("2005-03-07")}, {2, QStringLiteral("2006-03-07")}}));
  EXPECT_EQ(journalRows(), 2);
}

// A copy through FAT, a zip or a network share keeps the content but may
// round the modification time by up to 2 s; the same content of the same
// examination day is the same examination too.
TEST_F(ExactlyOnce, ACopyWhoseTimeLostPrecisionIsTheSameExamination) {
  const QDate day(2005, 3, 7);
  const QDate nextDay = day.addDays(1);
  struct Case {
    const char* what;
    QDateTime original;
    QDateTime copy;
    int stored;  // results of the child afterwards
  };
  const Case cases[] = {
      {"FAT rounds up by 2 s", QDateTime(day, QTime(10, 0, 0)), QDateTime(day, QTime(10, 0, 2)), 1},
      {"a zip drops 1.5 s", QDateTime(day, QTime(10, 0, 1, 500)), QDateTime(day, QTime(10, 0, 0)), 1},
      {"a share drops the milliseconds", QDateTime(day, QTime(10, 0, 0, 700)), QDateTime(day, QTime(10, 0, 0)), 1},
      {"rounded past midnight", QDateTime(day, QTime(23, 59, 59, 300)), QDateTime(nextDay, QTime(0, 0, 0)), 1},
      {"hours apart on the same day", QDateTime(day, QTime(8, 0)), QDateTime(day, QTime(15, 30)), 1},
      {"3 s apart across midnight", QDateTime(day, QTime(23, 59, 57)), QDateTime(nextDay, QTime(0, 0, 0)), 2},
      {"another day", QDateTime(day, QTime(10, 0)), QDateTime(nextDay, QTime(10, 0)), 2},
  };
  int child = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString pesel = QStringLiteral("850101%1").arg(++child, 5, 10, QLatin1Char('0'));
    const QString line = lines::hearing(QStringLiteral("Jan"), QStringLiteral("Kowalski"), pesel);
    const auto writeAt = [&](const QString& name, const QDateTime& time) {
      const QString path = write(name, line);
      QFile f(path);
      EXPECT_TRUE(f.open(QIODevice::ReadWrite));
      EXPECT_TRUE(f.setFileTime(time, QFileDevice::FileModificationTime));
      return path;
    };
    ASSERT_EQ(batch({writeAt(QStringLiteral("a.txt"), c.original)}).imported, 1);
    notices.clear();
    const QString copy = writeAt(QStringLiteral("kopia.txt"), c.copy);
    const BatchCounts counts = batch({copy});
    EXPECT_EQ(counts.imported, 1);
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_EQ(
        raw.value(QStringLiteral("SELECT COUNT(*) FROM audimo WHERE Id = ?"), {QStringLiteral("JK") + pesel}).toInt(),
        c.stored);
    EXPECT_EQ(notices.size(), c.stored == 1 ? 1 : 0) << notices.join(QLatin1Char('\n')).toStdString();
  }
}

// A result whose person row is gone (left so by a deletion that failed
// half-way) is shown in no window: its file, imported again, is stored again
// rather than taken for one stored already and deleted.
TEST_F(ExactlyOnce, AResultWithoutItsPersonDoesNotMakeItsFileStoredAlready) {
  const QString path = write(QStringLiteral("a.txt"), jan());
  const QString keep = copyTo(path, env.makeDir(QStringLiteral("kopie")) + QStringLiteral("/a.txt"));
  ASSERT_EQ(batch({path}).imported, 1);
  ASSERT_TRUE(raw.tryExec(QStringLiteral("DELETE FROM person")));
  ASSERT_EQ(rows("audimo"), 1);

  notices.clear();
  const BatchCounts counts = batch({keep});
  EXPECT_EQ(counts.imported, 1);
  EXPECT_EQ(counts.bad, 0);
  EXPECT_TRUE(notices.isEmpty()) << notices.join(QLatin1Char('\n')).toStdString();
  // Stored under the person made again, numbered past the result left behind.
  EXPECT_EQ(raw.rows(QStringLiteral("SELECT Id, S FROM person")),
            (QList<QVariantList>{{QStringLiteral("JK85010112345"), 2}}));
  EXPECT_EQ(raw.rows(QStringLiteral("SELECT Nr FROM audimo ORDER BY Nr")), (QList<QVariantList>{{1}, {2}}));
  EXPECT_EQ(journalRows(), 2);
  EXPECT_FALSE(QFileInfo::exists(keep));
}

TEST_F(ExactlyOnce, AFileWhoseResultWasDeletedIsStoredAgain) {
  const QString path = write(QStringLiteral("a.txt"), jan());
  const QString keep = copyTo(path, env.makeDir(QStringLiteral("kopie")) + QStringLiteral("/a.txt"));
  ASSERT_EQ(batch({path}).imported, 1);
  // The operator deletes the result, then the person with it (counters start afresh).
  ASSERT_TRUE(raw.tryExec(QStringLiteral("DELETE FROM audimo")));
  EXPECT_EQ(raw.value(QStringLiteral("SELECT Usuniety FROM journal")).toInt(), 1);
  ASSERT_TRUE(raw.tryExec(QStringLiteral("DELETE FROM person")));
  // Another file of the same child now takes Nr 1 again; the old journal row must not match it.
  ASSERT_EQ(batch({write(QStringLiteral("b.txt"), jan(), QDate(2007, 1, 1))}).imported, 1);

  const BatchCounts counts = batch({keep});
  EXPECT_EQ(counts.imported, 1);
  EXPECT_EQ(raw.rows(QStringLiteral("SELECT Nr, DataBad FROM audimo ORDER BY Nr")),
            (QList<QVariantList>{{1, QStringLiteral("2007-01-01")}, {2, QStringLiteral("2005-03-07")}}));
  EXPECT_EQ(journalRows(), 3);
}

TEST_F(ExactlyOnce, AStoredFileThatCannotBeDeletedIsReportedAndNotStoredTwice) {
  const QString path = write(QStringLiteral("a.txt"), jan());
  Undeletable lock(path);
  if (!lock.works()) GTEST_SKIP() << "no way to keep a file from being deleted here";

  for (int round = 0; round < 2; ++round) {
    notices.clear();
    const BatchCounts counts = batch({path});
    // Imported once; found stored from this very file the next time.
    EXPECT_EQ(counts.imported, round == 0 ? 1 : 0);
    EXPECT_EQ(counts.storedBefore, round == 0 ? 0 : 1);
    EXPECT_EQ(counts.notDeleted, QStringList{path});
    ASSERT_EQ(notices.size(), round == 0 ? 1 : 2);
    EXPECT_TRUE(notices.last().contains(QStringLiteral("nie można usunąć"))) << notices.last().toStdString();
  }
  // The window's warning names the file once, after the summary.
  EXPECT_TRUE(notDeletedText({path}).contains(QDir::toNativeSeparators(path)));
  EXPECT_EQ(rows("audimo"), 1);
  EXPECT_TRUE(exists(QStringLiteral("a.txt")));

  // The single-file import says so in a warning.
  EXPECT_TRUE(importShowingBoxes(db, path));
  ASSERT_EQ(dialogs.boxes().size(), 2);
  EXPECT_EQ(dialogs.boxes()[1].kind, BoxKind::Warning);
  EXPECT_EQ(rows("audimo"), 1);
}

// A percent sign and a digit in a folder's or a file's name are only
// characters: the stored file is deleted from where it lies, and nothing is
// left beside it.
TEST_F(ExactlyOnce, AStoredFileIsDeletedWhateverPercentSignsItsPathHolds) {
  for (const char* folder : {"wyniki%1", "wyniki%2", "%1%2"}) {
    const QString dir = results + QLatin1Char('/') + QLatin1String(folder);
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString path = write(QLatin1String(folder) + QStringLiteral("/a%1 %2.txt"), jan());
    const BatchCounts counts = batch({path});
    EXPECT_EQ(counts.imported + counts.takenByOther, 1) << folder;
    EXPECT_TRUE(counts.notDeleted.isEmpty()) << folder;
    EXPECT_FALSE(QFile::exists(path)) << folder;
    EXPECT_TRUE(QDir(dir).isEmpty()) << folder;
  }
  EXPECT_EQ(rows("audimo"), 1);
}

// A stored file kept because it could not be deleted is deleted by a later
// batch once it can be, and counted there as stored before, not imported
// again; beside it, a new file and a copy under another name count imported.
TEST_F(ExactlyOnce, AKeptStoredFileDeletedLaterCountsAsStoredBefore) {
  const QString path = write(QStringLiteral("a.txt"), jan());
  {
    Undeletable lock(path);
    if (!lock.works()) GTEST_SKIP() << "no way to keep a file from being deleted here";
    ASSERT_EQ(batch({path}).notDeleted, QStringList{path});
  }
  const QString copy = copyTo(path, file(QStringLiteral("kopia.txt")));
  const QString other = write(QStringLiteral("b.txt"), ewa());
  notices.clear();

  const BatchCounts counts = batch({path, copy, other});

  EXPECT_EQ(counts.storedBefore, 1);
  EXPECT_EQ(counts.imported, 2);
  EXPECT_EQ(counts.bad + counts.waiting + counts.takenByOther, 0);
  EXPECT_EQ(importSummaryText(counts),
            QStringLiteral("Liczba poprawnie wprowadzonych danych: 2,  liczba nieprawidłowych plików: 0\n"
                           "Liczba plików, których wyniki były już zapisane w bazie danych: 1"));
  EXPECT_EQ(resultFilesIn(results), QStringList());
  EXPECT_EQ(rows("audimo") + rows("visimo"), 2);
  EXPECT_TRUE(notices.first().startsWith(QStringLiteral("a.txt: wyniki z tego pliku są już zapisane")))
      << notices.join(QLatin1Char('\n')).toStdString();
}

// A refused file another program holds (on Windows: open without letting
// others delete it) stays where it is, whole, and the import says so.
TEST_F(ExactlyOnce, ARefusedFileThatCannotBeMovedStaysWhereItIs) {
  const QString half = writeBytes(QStringLiteral("half.txt"), lines::cp1250(jan().left(50)));
  Undeletable lock(half);
  if (!lock.works()) GTEST_SKIP() << "no way to keep a file from being moved here";
  const BatchCounts counts = batch({half});
  EXPECT_EQ(counts.bad, 1);
  EXPECT_EQ(counts.imported, 0);
  QFile kept(half);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), lines::cp1250(jan().left(50)));
  EXPECT_FALSE(QFileInfo::exists(results + QStringLiteral("/odrzucone/half.txt")));
  ASSERT_EQ(notices.size(), 1);
  EXPECT_TRUE(notices.first().contains(QStringLiteral("nie można przenieść"))) << notices.first().toStdString();
  EXPECT_EQ(journalRows(), 0);
}

TEST_F(ExactlyOnce, RefusedFilesAreMovedAsideNeverOverwritingOne) {
  const QString refused = results + QStringLiteral("/odrzucone");
  // A file of the same name is there from an earlier batch.
  TestEnvironment::writeFile(refused + QStringLiteral("/notatka.txt"), "older note");
  const QString note = write(QStringLiteral("notatka.txt"), QStringLiteral("Zadzwonić do szkoły"));
  const QString half = writeBytes(QStringLiteral("half.txt"), lines::cp1250(jan().left(50)));
  const QString bom = writeBytes(QStringLiteral("bom.txt"), "\xEF\xBB\xBF" + lines::cp1250(jan()) + "\r\n");

  const BatchCounts counts = batch({note, half, bom});
  EXPECT_EQ(counts.bad, 3);
  EXPECT_EQ(dialogs.texts(), QStringList(3, QStringLiteral(" Niewłaściwy format pliku. ")));
  EXPECT_EQ(resultFilesIn(results), QStringList());
  QFile older(refused + QStringLiteral("/notatka.txt"));
  ASSERT_TRUE(older.open(QIODevice::ReadOnly));
  EXPECT_EQ(older.readAll(), QByteArray("older note"));
  QFile moved(refused + QStringLiteral("/notatka (2).txt"));
  ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
  EXPECT_EQ(moved.readAll(), lines::cp1250(QStringLiteral("Zadzwonić do szkoły")) + "\r\n");
  EXPECT_TRUE(QFileInfo::exists(refused + QStringLiteral("/half.txt")));
  EXPECT_TRUE(QFileInfo::exists(refused + QStringLiteral("/bom.txt")));
  EXPECT_EQ(everything(), QString());
  EXPECT_EQ(journalRows(), 0);
}

// A file replaced or written to between its reading and its deletion stays
// with its new content, which the next import stores.
TEST_F(ExactlyOnce, OnlyTheFileThatWasReadIsDeletedOrMoved) {
  struct Case {
    const char* name;
    QString first;
    bool replace;  // a new file under the name (rename over it), else the same file written to
  };
  const Case cases[] = {
      {"replaced.txt", jan(), true},
      {"appended.txt", jan(), false},
      {"refused-then-replaced.txt", QStringLiteral("XX"), true},
  };
  int day = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++day;  // each new content its own examination
    const QString path = write(QLatin1String(c.name), c.first);
    bool changed = false;
    const auto change = [&] {
      if (std::exchange(changed, true)) return;
      if (c.replace) {
        const QString fresh = file(QStringLiteral("fresh.tmp"));
        lines::writeResultFile(fresh, ewa(), QDate(2005, 4, day));
        // Renamed over it in one step, as an editor saves (MoveFileEx on Windows).
        std::error_code error;
        std::filesystem::rename(fresh.toStdWString(), path.toStdWString(), error);
        ASSERT_FALSE(error) << error.message();
      } else {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("more\r\n");
      }
    };
    // While the refusal's box is open, or after the store before the group's commit.
    dialogs.onBox = [&](const ScriptedDialogs::Box&) { change(); };
    batch({path}, change);
    dialogs.onBox = nullptr;
    ASSERT_TRUE(changed);
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(notices.last().contains(QStringLiteral("zmieniono po odczytaniu"))) << notices.last().toStdString();
    const int before = rows("audimo") + rows("visimo");
    // The next import stores what the file holds now: other bytes, so a file not stored before.
    const BatchCounts next = batch({path});
    EXPECT_EQ(next.imported, 1);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(rows("audimo") + rows("visimo"), before + 1);
  }
}

// Two imports of one folder at the same moment: a file the other import took
// meanwhile is neither bad nor changed, and counts as taken by it; the import
// that stored a file counts it as imported, whichever deletes it, so the two
// summaries together count each file once.
TEST_F(ExactlyOnce, AFileAnotherImportTookIsCountedAsTakenNeitherBadNorChanged) {
  const QString gone = write(QStringLiteral("a.txt"), jan());
  const QString storedThere = write(QStringLiteral("b.txt"), ewa());
  const QString deletedThere =
      write(QStringLiteral("c.txt"), lines::speech(QStringLiteral("Ola"), QStringLiteral("Lis"), QStringLiteral("1")));
  const QString storedJustBefore =
      write(QStringLiteral("d.txt"), lines::speech(QStringLiteral("Ala"), QStringLiteral("Kot"), QStringLiteral("2")));
  const QString inne = env.makeDir(QStringLiteral("inne"));
  const QString elsewhere = copyTo(storedThere, inne + QStringLiteral("/b.txt"));
  DbConnection other(dbPath, 1000);
  // The other import stored d.txt, reached as another name, just before this one began.
  ASSERT_TRUE(importShowingBoxes(other, copyTo(storedJustBefore, inne + QStringLiteral("/d.txt"))));
  BatchHooks hooks;
  hooks.notice = [this](const QString& path, const QString& text) {
    notices << QFileInfo(path).fileName() + QStringLiteral(": ") + text;
  };
  QString current;
  hooks.starting = [&](const QString& path) {
    current = path;
    // The other import stored and deleted a.txt before this one could read it...
    if (path == gone) QFile::remove(gone);
    // ... stored b.txt from where it reached it, before this one's store...
    if (path == storedThere) {
      EXPECT_TRUE(importShowingBoxes(other, elsewhere));
    }
  };
  // ... and deleted c.txt, stored by this one (which counts it as imported),
  // and d.txt, stored by itself, once this one had read them.
  hooks.progress = [&](int) {
    if (current == deletedThere || current == storedJustBefore) QFile::remove(current);
  };
  const BatchCounts counts = importBatch(db, {gone, storedThere, deletedThere, storedJustBefore}, showingBoxes(hooks),
                                         BatchGrouping{1000, 3600 * 1000});
  EXPECT_EQ(counts.imported, 1);
  EXPECT_EQ(counts.bad, 0);
  EXPECT_EQ(counts.takenByOther, 3);
  EXPECT_EQ(notices, (QStringList{QStringLiteral("a.txt: ") + notices::takenByOther(),
                                  QStringLiteral("b.txt: ") + notices::takenByOther(),
                                  QStringLiteral("d.txt: ") + notices::takenByOther()}));
  EXPECT_TRUE(importSummaryText(counts).endsWith(QStringLiteral("przez inny import: 3")))
      << importSummaryText(counts).toStdString();
  EXPECT_EQ(rows("visimo") + rows("fonimo"), 3);
  EXPECT_EQ(journalRows(), 3);
  EXPECT_FALSE(QFileInfo::exists(storedThere));
  EXPECT_TRUE(dialogs.boxes().isEmpty());
}

// The other side of the meeting: another import stored this very file (same
// name in the same folder) while this one ran, and this one deletes it first.
// This one counts it as taken (telling it was stored already); the other,
// which stored it, counts it as imported though it finds it gone. A copy of
// it in another folder, which the other import never touches, is taken too.
TEST_F(ExactlyOnce, TheImportThatStoredAFileCountsItWhicheverDeletesIt) {
  const QString here = write(QStringLiteral("a.txt"), jan());
  const QString inne = env.makeDir(QStringLiteral("inne"));
  const QString copied = write(QStringLiteral("b.txt"), ewa());
  const QString elsewhere = copyTo(copied, inne + QStringLiteral("/b.txt"));
  DbConnection other(dbPath, 1000);
  BatchHooks hooks;
  hooks.notice = [this](const QString& path, const QString& text) {
    notices << QFileInfo(path).fileName() + QStringLiteral(": ") + text;
  };
  hooks.starting = [&](const QString& path) {
    if (path == here) {
      // The other import stores a.txt from the results folder; its delete
      // comes later than this one's.
      const std::optional<ResultFileStart> start = readResultFileStart(here);
      ASSERT_TRUE(start.has_value());
      EXPECT_EQ(importOneFile(other, *start, here), ImportResult::Imported);
    }
    if (path == copied) {
      EXPECT_TRUE(importShowingBoxes(other, elsewhere));
    }
  };
  // A group per file, so the other import can write between them.
  const BatchCounts counts = importBatch(db, {here, copied}, showingBoxes(hooks), BatchGrouping{1, 3600 * 1000});
  EXPECT_EQ(counts.imported, 0);
  EXPECT_EQ(counts.takenByOther, 2);
  EXPECT_EQ(counts.bad, 0);
  EXPECT_EQ(notices, (QStringList{QStringLiteral("a.txt: ") + notices::takenByOther(),
                                  QStringLiteral("b.txt: ") + notices::takenByOther()}));
  EXPECT_FALSE(QFileInfo::exists(here));
  EXPECT_FALSE(QFileInfo::exists(copied));
  EXPECT_EQ(journalRows(), 2);
  EXPECT_EQ(rows("audimo") + rows("visimo"), 2);
}

TEST_F(ExactlyOnce, TheDatabaseAndItsCompanionsAreNeverResultFiles) {
  ASSERT_TRUE(importShowingBoxes(db, write(QStringLiteral("a.txt"), jan())));
  // The write-ahead log exists while the database is open.
  const QString wal = dbPath + QStringLiteral("-wal");
  ASSERT_TRUE(QFileInfo::exists(wal));
  const QString hard = file(QStringLiteral("wal.txt"));
  hardLink(wal, hard);
  const QString dotted = env.root() + QStringLiteral("/./orbanta.sqlite");
  QStringList names{dbPath, wal, hard, dotted};
#ifdef Q_OS_WIN
  // Another spelling of the same name.
  names << dbPath.toUpper();
#else
  const QString linked = file(QStringLiteral("baza.txt"));
  ASSERT_TRUE(QFile::link(dbPath, linked));
  names << linked;
#endif
  const QString snapshot = snapshotFolder(env.root());
  dialogs.clear();

  const BatchCounts counts = batch(names);
  EXPECT_EQ(counts.bad, names.size());
  EXPECT_EQ(dialogs.texts(), QStringList(names.size(), databaseFileMessage()));
  EXPECT_FALSE(importShowingBoxes(db, dbPath));
  EXPECT_EQ(dialogs.texts().last(), databaseFileMessage());
  EXPECT_EQ(rows("audimo"), 1);
  for (const QString& p : names) EXPECT_TRUE(QFileInfo::exists(p)) << p.toStdString();
  EXPECT_FALSE(QFileInfo::exists(results + QStringLiteral("/odrzucone")));
}

TEST_F(ExactlyOnce, ADifferentNameUnderTheSamePersonIsMarkedAsAPossibleMixup) {
  ASSERT_EQ(batch({write(QStringLiteral("a.txt"), lines::hearing(QStringLiteral("Jan"), QStringLiteral("Kowalski"),
                                                                 QStringLiteral("00000000000")))})
                .imported,
            1);
  // Another child with the same initials and the placeholder PESEL.
  ASSERT_EQ(batch({write(QStringLiteral("b.txt"), lines::hearing(QStringLiteral("Józef"), QStringLiteral("Kalinowski"),
                                                                 QStringLiteral("00000000000")))})
                .imported,
            1);
  EXPECT_EQ(raw.rows(QStringLiteral("SELECT Plik, Pomylka FROM journal ORDER BY Lp")),
            (QList<QVariantList>{
                {QStringLiteral("a.txt"), QString()},
                {QStringLiteral("b.txt"), QStringLiteral("w pliku: Józef Kalinowski; w bazie: Jan Kowalski")}}));
  EXPECT_TRUE(notices.last().contains(QStringLiteral("różni"))) << notices.last().toStdString();
}

TEST_F(ExactlyOnce, AFileWhoseResultCouldNotBeStoredLeavesNoJournalRow) {
  // The database refuses this child's result.
  ASSERT_TRUE(
      raw.tryExec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON audimo WHEN NEW.Id = "
                                 "'JK85010112345' BEGIN SELECT RAISE(ABORT, 'refused'); END")));
  const QString path = write(QStringLiteral("a.txt"), jan());
  EXPECT_EQ(batch({path}).bad, 1);
  EXPECT_EQ(journalRows(), 0);
  EXPECT_TRUE(QFileInfo::exists(path));
}

}  // namespace
