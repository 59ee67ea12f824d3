// Every result file is stored once: the journal tells a file that was stored
// before from a new one, and files are deleted or moved only while they are
// still the file that was read.

#include <QCryptographicHash>
#include <QProcess>
#include <QSysInfo>
#include <cstdio>
#include <utility>

#include "ImportFixture.h"
#include "import/ArchiveCleanup.h"
#include "import/BatchImport.h"
#include "import/FileDisposal.h"
#include "import/SingleFileImport.h"
#include "shell/EventPump.h"
#include "support/Undeletable.h"

namespace {

QString jan() {
  return lines::hearing(QStringLiteral("Jan"), QStringLiteral("Kowalski"), QStringLiteral("85010112345"));
}
QString ewa() { return lines::vision(QStringLiteral("Ewa"), QStringLiteral("Nowak"), QStringLiteral("90020254321")); }

class ExactlyOnce : public ImportFixture {
 public:
  BatchCounts batch(const QStringList& paths) {
    BatchHooks hooks;
    hooks.notice = [this](const QString& path, const QString& text) {
      notices << QFileInfo(path).fileName() + QStringLiteral(": ") + text;
    };
    return importBatch(dm, paths, hooks);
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
  ASSERT_TRUE(importChosenFile(dm, path));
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
  ASSERT_TRUE(importChosenFile(dm, copy));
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

TEST_F(ExactlyOnce, OneFileReachedByAHardLinkAndASymlinkIsStoredOnce) {
  const QString original = write(QStringLiteral("a.txt"), jan());
  const QString hard = file(QStringLiteral("b.txt"));
  ASSERT_EQ(QProcess::execute(QStringLiteral("ln"), {original, hard}), 0);
  const QString soft = file(QStringLiteral("c.txt"));
  ASSERT_TRUE(QFile::link(original, soft));

  // All three in one batch: the later two find the first in the same open group.
  const BatchCounts counts = batch({original, hard, soft});
  EXPECT_EQ(counts.imported, 3);
  EXPECT_EQ(rows("audimo"), 1);
  EXPECT_EQ(journalRows(), 1);
  for (const QString& p : {original, hard, soft}) EXPECT_FALSE(QFileInfo(p).exists() || QFileInfo(p).isSymLink());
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
    EXPECT_EQ(counts.imported, 1);
    EXPECT_EQ(counts.notDeleted, QStringList{path});
    ASSERT_EQ(notices.size(), round == 0 ? 1 : 2);
    EXPECT_TRUE(notices.last().contains(QStringLiteral("nie można usunąć"))) << notices.last().toStdString();
  }
  // The window's warning names the file once, after the summary.
  EXPECT_TRUE(notDeletedText({path}).contains(QDir::toNativeSeparators(path)));
  EXPECT_EQ(rows("audimo"), 1);
  EXPECT_TRUE(exists(QStringLiteral("a.txt")));

  // The single-file import says so in a warning.
  EXPECT_TRUE(importChosenFile(dm, path));
  ASSERT_EQ(dialogs.boxes().size(), 2);
  EXPECT_EQ(dialogs.boxes()[1].kind, BoxKind::Warning);
  EXPECT_EQ(rows("audimo"), 1);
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
        ASSERT_TRUE(::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()) == 0);
      } else {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("more\r\n");
      }
    };
    // While the refusal's box is open, or after the store before the group's commit.
    dialogs.onBox = [&](const ScriptedDialogs::Box&) { change(); };
    setEventPump(change);
    batch({path});
    setEventPump({});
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

TEST_F(ExactlyOnce, TheDatabaseAndItsCompanionsAreNeverResultFiles) {
  ASSERT_TRUE(importChosenFile(dm, write(QStringLiteral("a.txt"), jan())));
  // The write-ahead log exists while the database is open.
  const QString wal = dbPath + QStringLiteral("-wal");
  ASSERT_TRUE(QFileInfo::exists(wal));
  const QString linked = file(QStringLiteral("baza.txt"));
  ASSERT_TRUE(QFile::link(dbPath, linked));
  const QString hard = file(QStringLiteral("wal.txt"));
  ASSERT_EQ(QProcess::execute(QStringLiteral("ln"), {wal, hard}), 0);
  const QString dotted = env.root() + QStringLiteral("/./orbanta.sqlite");
  const QString snapshot = snapshotFolder(env.root());
  dialogs.clear();

  const BatchCounts counts = batch({dbPath, wal, linked, hard, dotted});
  EXPECT_EQ(counts.bad, 5);
  EXPECT_EQ(dialogs.texts(), QStringList(5, databaseFileMessage()));
  EXPECT_FALSE(importChosenFile(dm, dbPath));
  EXPECT_EQ(dialogs.texts().last(), databaseFileMessage());
  EXPECT_EQ(rows("audimo"), 1);
  for (const QString& p : {dbPath, wal, linked, hard}) EXPECT_TRUE(QFileInfo::exists(p)) << p.toStdString();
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
  // Number 1 of this new person is already taken by a stray row: the store is refused.
  ASSERT_TRUE(raw.tryExec(QStringLiteral("INSERT INTO audimo (Id, Nr) VALUES ('JK85010112345', 1)")));
  const QString path = write(QStringLiteral("a.txt"), jan());
  EXPECT_EQ(batch({path}).bad, 1);
  EXPECT_EQ(journalRows(), 0);
  EXPECT_TRUE(QFileInfo::exists(path));
}

}  // namespace
