/*
 * Runs importBatch over result files written into a folder and compares the counts, the boxes
 * shown, the files left and the rows stored with what each situation calls for. The hooks are the
 * way into a running batch: tests use them to record events, to ask for a stop or to disturb the
 * database between two files. Stored results are committed in groups, and the files of a group are
 * deleted only after its commit, so a result that is lost still has its file. Files of a wrong
 * format are deleted after their box, while those that could not be stored stay. The last test
 * checks the summary text made from the counts.
 */
#include <QElapsedTimer>

#include "BoxesShown.h"
#include "ImportFixture.h"
#include "db/DbError.h"
#include "import/ArchiveCleanup.h"
#include "import/BatchImport.h"
#include "import/FileDisposal.h"

namespace {

// These texts are compared whole with the boxes, so the spaces at the ends of kFormat and kMemory
// count.
const QString kFormat = QStringLiteral(" Niewłaściwy format pliku. ");
const QString kStore = QStringLiteral("Błąd wprowadzenia danych!");
const QString kMemory = QStringLiteral(" Błąd przydziału pamięci. ");

// The surname is fixed, so the Id of the stored person follows from the arguments: its two
// initials and then the PESEL, as JK85010112345 for Jan.
QString line(const char* imie, const char* pesel) {
  return lines::hearing(QString::fromUtf8(imie), QStringLiteral("Kowalski"), QString::fromLatin1(pesel));
}
// Takes the result of QByteArray::number, for tests that count their PESELs up.
QString line(const char* imie, const QByteArray& pesel) { return line(imie, pesel.constData()); }

// The members are public because the setup functions in the tables below are plain lambdas outside
// the class and reach them through a reference.
class BatchImport : public ImportFixture {
 public:
  // Reads the folder anew at each call and sorts by name, so a.txt is visited before b.txt; the
  // tests rely on that order.
  QStringList listed() { return resultFilesIn(results); }
};

// One file of the failure table: what it holds and how the batch must treat it.
struct Row {
  const char* name;
  std::function<void(BatchImport&, const QString& name)> setup;
  // A null pointer means that the file is counted without a box, which is not the same as a box
  // with an empty text.
  const QString* message;  // the box shown for it, or none
  bool imported;
  bool kept;
};

// Two of the eight rows are imported, so six count as bad. The folder, the empty file, the one
// with an empty first line and the one the database refuses are kept. The two of a wrong format
// are deleted although nothing was stored from them, and the two good ones because their results
// were.
const Row kRows[] = {
    {"1-folder.txt", [](BatchImport& f, const QString& n) { f.env.makeDir(QStringLiteral("wyniki/") + n); }, nullptr,
     false, true},
    {"2-empty.txt", [](BatchImport& f, const QString& n) { f.writeBytes(n, {}); }, nullptr, false, true},
    {"3-first-line-empty.txt",
     [](BatchImport& f, const QString& n) { f.writeBytes(n, "\r\n" + lines::cp1250(line("Jan", "85010112345"))); },
     nullptr, false, true},
    {"4-unknown-code.txt", [](BatchImport& f, const QString& n) { f.write(n, QStringLiteral("XX_1_2_3_")); }, &kFormat,
     false, false},
    {"5-rejected.txt", [](BatchImport& f, const QString& n) { f.write(n, line("Jan", "85010112345").left(30)); },
     &kFormat, false, false},
    {"6-good.txt", [](BatchImport& f, const QString& n) { f.write(n, line("Jan", "85010112345")); }, nullptr, true,
     false},
    {"7-store-fails.txt",
     [](BatchImport& f, const QString& n) {
       // The database refuses this child's result.
       EXPECT_TRUE(
           f.raw.tryExec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON audimo WHEN NEW.Id = "
                                        "'EK85010154321' BEGIN SELECT RAISE(ABORT, 'refused'); END")));
       // Ewa Kowalski with this PESEL gives exactly the Id the trigger refuses. The trigger exists
       // before the batch starts, so it must match this child alone or the good files would fail
       // too.
       f.write(n, line("Ewa", "85010154321"));
     },
     &kStore, false, true},
    {"8-good.txt", [](BatchImport& f, const QString& n) { f.write(n, line("Ola", "85010199999")); }, nullptr, true,
     false},
};

TEST_F(BatchImport, FailureTableCountsShowsAndDeletesFileByFile) {
  QStringList messages;
  int imported = 0;
  for (const Row& r : kRows) {
    // All files are set up before the batch runs, and the messages are gathered in row order,
    // which is also the order of the visits.
    r.setup(*this, QLatin1String(r.name));
    if (r.message != nullptr) messages << *r.message;
    imported += r.imported ? 1 : 0;
  }
  QStringList paths;
  for (const Row& r : kRows) paths << file(QLatin1String(r.name));  // the folder among them, as a list could hold it

  QStringList reasons;
  BatchHooks hooks;
  // Called with the path and the reason of a store that failed; the check below finds one call, so
  // files of a wrong format do not come here.
  hooks.storeFailed = [&](const QString& path, const QString& reason) {
    reasons << QFileInfo(path).fileName() + QStringLiteral(": ") + reason;
  };
  const BatchCounts counts = importBatch(db, paths, showingBoxes(hooks));

  EXPECT_EQ(counts.imported, imported);
  EXPECT_EQ(counts.bad, int(std::size(kRows)) - imported);
  EXPECT_EQ(dialogs.texts(), messages);
  for (const ScriptedDialogs::Box& b : dialogs.boxes()) EXPECT_EQ(b.kind, BoxKind::Error);
  // A file must be gone or present exactly as its row says, whether or not it was imported.
  for (const Row& r : kRows) EXPECT_EQ(QFileInfo::exists(file(QLatin1String(r.name))), r.kept) << r.name;
  ASSERT_EQ(reasons.size(), 1);
  EXPECT_TRUE(reasons[0].startsWith(QStringLiteral("7-store-fails.txt: "))) << reasons[0].toStdString();
  EXPECT_EQ(raw.rows(QStringLiteral("SELECT Id, Nr FROM audimo WHERE PID IS NOT NULL ORDER BY Id")),
            (QList<QVariantList>{{QStringLiteral("JK85010112345"), 1}, {QStringLiteral("OK85010199999"), 1}}));
  EXPECT_EQ(rows("person"), 2);  // none left behind by the refused store
  // The refused store must not leave the connection inside an open transaction, since a later
  // import on it would then be refused.
  EXPECT_FALSE(db.inTransaction());
}

TEST_F(BatchImport, RecordsThatCannotBeCreatedKeepTheirFiles) {
  write(QStringLiteral("a.txt"), line("Jan", "85010112345"));
  write(QStringLiteral("b.txt"), lines::vision(QStringLiteral("Ewa"), QStringLiteral("Nowak"), QStringLiteral("1")));
  // With 0 not even the first record can be created, so both files fail, each with its own box.
  FailingRecords failing(0);
  BatchHooks hooks;
  // The hook only points to the local object, which therefore has to outlive the batch.
  hooks.records = &failing;
  const BatchCounts counts = importBatch(db, listed(), showingBoxes(hooks));
  EXPECT_EQ(counts.imported, 0);
  EXPECT_EQ(counts.bad, 2);
  EXPECT_EQ(dialogs.texts(), (QStringList{kMemory, kMemory}));
  EXPECT_TRUE(exists(QStringLiteral("a.txt")));
  EXPECT_TRUE(exists(QStringLiteral("b.txt")));
}

// Each file's box is asked for between its start and its progress, and the
// batch shows none itself: without a box hook nothing reaches the dialogs.
TEST_F(BatchImport, EachFileAsksForItsBoxThenTellsItsProgress) {
  // XX is no known format, so every file is certain to ask for a box.
  for (const char* n : {"a.txt", "b.txt", "c.txt"}) write(QLatin1String(n), QStringLiteral("XX"));
  QStringList events;
  BatchHooks hooks;
  hooks.starting = [&](const QString& path) { events << QFileInfo(path).fileName(); };
  hooks.box = [&](BoxKind kind, const QString& text) {
    EXPECT_EQ(kind, BoxKind::Error);
    EXPECT_EQ(text, kFormat);
    events << QStringLiteral("box");
  };
  hooks.progress = [&](int i) { events << QString::number(i); };
  // The hooks are passed as they are, not through showingBoxes(), so a box that reached the
  // dialogs could only come from the batch itself.
  importBatch(db, listed(), hooks);
  EXPECT_EQ(events.join(QLatin1Char(' ')), QStringLiteral("a.txt box 0 b.txt box 1 c.txt box 2"));
  EXPECT_TRUE(dialogs.boxes().isEmpty());
}

// A batch asked to stop ends before its next file: what it stored is
// committed and its files gone, every later file stays, nothing is lost.
TEST_F(BatchImport, AStopRequestedEndsTheBatchBeforeTheNextFileKeepingWhatItStored) {
  // The PESELs run from 85010100000 to 85010100003, which makes four different children.
  for (int i = 0; i < 4; ++i) write(QStringLiteral("%1.txt").arg(i), line("Jan", QByteArray::number(85010100000 + i)));
  const QStringList names = listed();
  int done = 0;
  BatchHooks hooks;
  hooks.progress = [&](int) { ++done; };
  // Becomes true once the progress of the second file is told, so the batch must end before the
  // third.
  hooks.stopRequested = [&] { return done == 2; };
  // The group limits are far beyond four files, so it is the stop, not a full group, that has to
  // commit the two results.
  const BatchCounts counts = importBatch(db, names, hooks, BatchGrouping{1000, 3600 * 1000});
  EXPECT_EQ(counts.imported, 2);
  EXPECT_EQ(counts.bad, 0);
  EXPECT_FALSE(db.inTransaction());
  EXPECT_EQ(rows("audimo"), 2);
  // Exactly the first two names are gone and the other two are left untouched.
  EXPECT_EQ(listed(), names.mid(2));
}

TEST_F(BatchImport, TheNamesToVisitAreFixedWhenItStarts) {
  // Three examinations of one child on three days.
  for (int day = 1; day <= 3; ++day)
    write(QStringLiteral("%1.txt").arg(QChar(u'a' + day - 1)), line("Jan", "85010112345"), QDate(2005, 3, day));
  // Listed before the batch starts; 0-new.txt would sort first in a new listing, yet it must not
  // be visited.
  const QStringList names = listed();
  bool first = true;
  BatchHooks hooks;
  // Acts after the first file only, while b.txt and c.txt still wait for their turn.
  hooks.progress = [&](int) {
    if (!first) return;
    first = false;
    write(QStringLiteral("0-new.txt"), line("Ewa", "90010112345"));  // appears meanwhile: not visited
    QFile::remove(file(QStringLiteral("c.txt")));                    // vanishes meanwhile: taken by another import
  };
  const BatchCounts counts = importBatch(db, names, showingBoxes(hooks));
  EXPECT_EQ(counts.imported, 2);
  EXPECT_EQ(counts.bad, 0);
  // A listed file that has vanished is counted apart, neither as imported nor as bad: 2 + 0 + 1
  // accounts for the three names.
  EXPECT_EQ(counts.takenByOther, 1);
  EXPECT_TRUE(exists(QStringLiteral("0-new.txt")));
  EXPECT_EQ(rows("audimo"), 2);
}

TEST_F(BatchImport, FilesGoOnlyAfterTheirGroupIsCommitted) {
  const char* pesels[] = {"01", "02", "03", "04", "05"};
  for (int i = 0; i < 5; ++i) write(QStringLiteral("%1.txt").arg(i), line("Jan", pesels[i]));
  const QStringList names = listed();
  QStringList seen;  // at each progress: files still there, results committed
  BatchHooks hooks;
  // Writes one mark for each file, + for present and - for gone: 2:--+++:2 means that after the
  // third file the first two are deleted and two results are committed.
  hooks.progress = [&](int i) {
    QString there;
    for (const QString& n : names) there += QFile::exists(n) ? QLatin1Char('+') : QLatin1Char('-');
    seen << QStringLiteral("%1:%2:%3").arg(i).arg(there).arg(rows("audimo"));
  };
  // The group size of 2 is the limit that counts here; the other is set too high for five files to
  // reach.
  const BatchCounts counts = importBatch(db, names, showingBoxes(hooks), BatchGrouping{2, 1000000});
  EXPECT_EQ(counts.imported, 5);
  // The group of two is committed after its second file, and only then are its files deleted.
  EXPECT_EQ(seen, (QStringList{QStringLiteral("0:+++++:0"), QStringLiteral("1:+++++:0"), QStringLiteral("2:--+++:2"),
                               QStringLiteral("3:--+++:2"), QStringLiteral("4:----+:4")}));
  // The fifth file fills no group of two. It is committed and deleted when the batch ends, after
  // the last progress call, which is why the list above still shows it with four results.
  for (const QString& n : names) EXPECT_FALSE(QFile::exists(n));
  EXPECT_EQ(rows("audimo"), 5);
}

TEST_F(BatchImport, AGroupTheDatabaseDroppedKeepsItsFilesInOneBoxAndStops) {
  write(QStringLiteral("a.txt"), line("Jan", "85010112345"));
  write(QStringLiteral("b.txt"), line("Ewa", "90010112345"));
  write(QStringLiteral("c.txt"), line("Ola", "91010112345"));
  int done = 0;
  QStringList failed;
  BatchHooks hooks;
  // Progress of the second file comes before the commit of its group, so the ROLLBACK takes away
  // both results while the batch still counts on them.
  hooks.progress = [&](int) {
    // After the second store the engine ends the transaction on its own (as on a full disk).
    if (++done == 2) db.execute(QStringLiteral("ROLLBACK"));
  };
  hooks.storeFailed = [&](const QString& path, const QString&) { failed << QFileInfo(path).fileName(); };
  const BatchCounts counts = importBatch(db, listed(), showingBoxes(hooks), BatchGrouping{2, 1000000});
  // Results are counted as imported only if their commit succeeds, so both stores turn into bad
  // files. c.txt is not tried and appears in neither count.
  EXPECT_EQ(counts.imported, 0);
  EXPECT_EQ(counts.bad, 2);
  ASSERT_EQ(dialogs.boxes().size(), 1);
  EXPECT_TRUE(dialogs.texts()[0].startsWith(kStore)) << dialogs.texts()[0].toStdString();
  // The number in the box is the size of the lost group, a.txt and b.txt.
  EXPECT_TRUE(dialogs.texts()[0].contains(QStringLiteral("(2)"))) << dialogs.texts()[0].toStdString();
  // There is one box for the group, but the hook still names each of its files.
  EXPECT_EQ(failed, (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
  for (const char* n : {"a.txt", "b.txt", "c.txt"}) EXPECT_TRUE(exists(QLatin1String(n))) << n;
  EXPECT_EQ(everything(), QString());
  EXPECT_FALSE(db.inTransaction());
  // The connection holds no write lock afterwards.
  RawDb other(dbPath);
  // BEGIN IMMEDIATE asks SQLite for the write lock at once, so it succeeds only if no other
  // connection holds it.
  EXPECT_TRUE(other.tryExec(QStringLiteral("BEGIN IMMEDIATE")));
  EXPECT_TRUE(other.tryExec(QStringLiteral("ROLLBACK")));
}

TEST_F(BatchImport, ADatabaseThatStopsTakingWritesStopsTheBatchKeepingWhatIsStored) {
  write(QStringLiteral("a.txt"), line("Jan", "85010112345"));
  write(QStringLiteral("b.txt"), line("Ewa", "90010112345"));
  write(QStringLiteral("c.txt"), line("Ola", "91010112345"));
  int done = 0;
  BatchHooks hooks;
  // After the first file the database becomes read-only.
  hooks.progress = [&](int) {
    // With query_only on, SQLite refuses changes made through this connection but still lets it
    // read.
    if (++done == 1) db.execute(QStringLiteral("PRAGMA query_only = 1"));
  };
  const BatchCounts counts = importBatch(db, listed(), showingBoxes(hooks));
  db.execute(QStringLiteral("PRAGMA query_only = 0"));
  EXPECT_EQ(counts.imported, 1);
  EXPECT_EQ(counts.bad, 1);
  // The first box is for the failed store of b.txt, the second tells that the batch ends there.
  ASSERT_EQ(dialogs.boxes().size(), 2);
  EXPECT_EQ(dialogs.texts()[0], kStore);
  EXPECT_TRUE(dialogs.texts()[1].startsWith(QStringLiteral("Baza danych nie przyjmuje zapisu")))
      << dialogs.texts()[1].toStdString();
  // Only c.txt is counted as left over. b.txt stays in the folder too, but it already had its own
  // box and is the one bad file.
  EXPECT_TRUE(dialogs.texts()[1].endsWith(QStringLiteral("pozostawione pliki z wynikami: 1.")))
      << dialogs.texts()[1].toStdString();
  // Its result was stored before the writes were refused, so its file goes as usual.
  EXPECT_FALSE(exists(QStringLiteral("a.txt")));
  EXPECT_TRUE(exists(QStringLiteral("b.txt")));
  EXPECT_TRUE(exists(QStringLiteral("c.txt")));
  EXPECT_EQ(rows("audimo"), 1);
}

TEST_F(BatchImport, ALockedDatabaseStopsTheBatchAtOnceKeepingEveryFile) {
  write(QStringLiteral("a.txt"), line("Jan", "85010112345"));
  // If the batch went on, this file would get a format box and be deleted, so finding it
  // afterwards shows that the batch stopped at a.txt.
  write(QStringLiteral("b.txt"), QStringLiteral("XX"));
  write(QStringLiteral("c.txt"), line("Ewa", "90010112345"));
  RawDb other(dbPath);
  // Takes the write lock on a second connection and keeps it for the whole batch, so the first
  // store cannot begin.
  ASSERT_TRUE(other.tryExec(QStringLiteral("BEGIN IMMEDIATE")));
  QStringList progress;
  BatchHooks hooks;
  hooks.progress = [&](int i) { progress << QString::number(i); };
  const BatchCounts counts = importBatch(db, listed(), showingBoxes(hooks));
  ASSERT_TRUE(other.tryExec(QStringLiteral("ROLLBACK")));
  EXPECT_EQ(counts.imported, 0);
  EXPECT_EQ(counts.bad, 1);
  // One box, not one per file after a wait each.
  ASSERT_EQ(dialogs.boxes().size(), 1);
  EXPECT_EQ(dialogs.boxes()[0].kind, BoxKind::Error);
  EXPECT_TRUE(dialogs.boxes()[0].text.contains(QStringLiteral("zablokowana"))) << dialogs.texts()[0].toStdString();
  // Here all three files are counted as left over, a.txt among them, although it is also the one
  // bad file.
  EXPECT_TRUE(dialogs.boxes()[0].text.endsWith(QStringLiteral("pozostawione pliki z wynikami: 3.")))
      << dialogs.texts()[0].toStdString();
  // Progress is told for the file that met the lock and for none after it.
  EXPECT_EQ(progress, QStringList{QStringLiteral("0")});
  for (const char* n : {"a.txt", "b.txt", "c.txt"}) EXPECT_TRUE(exists(QLatin1String(n))) << n;
  EXPECT_EQ(everything(), QString());
  EXPECT_FALSE(db.inTransaction());
}

// An operator who leaves a box of the batch open stops nobody: the group
// stored so far is committed before the box shows, so another program
// (waiting at most a second) writes meanwhile, and the files of that group
// are gone already.
TEST_F(BatchImport, NoWriteLockIsHeldWhileABoxIsOpen) {
  struct Case {
    const char* name;
    std::function<QString(BatchImport&)> middle;  // writes the file that gets a box; answers its path
    int failRecordsAt;                            // records from this one on cannot be created (-1: all can)
    QStringList boxes;
    int imported;
  };
  // In each case a.txt is stored, the middle file gets a box and c.txt follows. c.txt is stored as
  // well except in the case without memory, where records run out after the two for a.txt, so both
  // later files get a box and only one is imported.
  const Case cases[] = {
      {"unknown format",
       [](BatchImport& f) { return f.write(QStringLiteral("b.txt"), QStringLiteral("XX")); },
       -1,
       {kFormat},
       2},
      {"store refused",
       [](BatchImport& f) {
         EXPECT_TRUE(
             f.raw.tryExec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON audimo WHEN NEW.Id = "
                                          "'EK85010154321' BEGIN SELECT RAISE(ABORT, 'refused'); END")));
         return f.write(QStringLiteral("b.txt"), line("Ewa", "85010154321"));
       },
       -1,
       {kStore},
       2},
      // The first file's two records are made; none after them.
      {"no memory",
       [](BatchImport& f) { return f.write(QStringLiteral("b.txt"), line("Ewa", "85010154321")); },
       2,
       {kMemory, kMemory},
       1},
      {"the database itself", [](BatchImport& f) { return f.dbPath; }, -1, {databaseFileMessage()}, 2},
  };
  // The second connection gives up after a second. A lock held by the batch while its box is open
  // would make the store below fail rather than wait for the batch.
  DbConnection other(dbPath, 1000);
  // Goes into the PESELs, so each case brings children that no earlier case has stored.
  int child = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++child;
    const QString first = write(QStringLiteral("a.txt"), line("Jan", QByteArray::number(85010100000 + child)));
    const QString middle = c.middle(*this);
    const QString last = write(QStringLiteral("c.txt"), line("Ola", QByteArray::number(85010200000 + child)));
    int written = 0;
    // Runs while the box counts as open, so what it finds is the state an operator would leave
    // standing.
    dialogs.onBox = [&](const ScriptedDialogs::Box&) {
      // Another station stores a result while the box is open.
      TPerson p;
      p.Imie = QStringLiteral("Inna");
      p.Nazwisko = QStringLiteral("Stacja");
      // Different for each box: the two boxes of the third case give 90000000030 and 90000000031.
      p.PESEL = QString::number(90000000000LL + 10 * child + written);
      const StoreOutcome stored = storeFonimo(other, p, TFonimo{});
      EXPECT_TRUE(stored.stored) << stored.reason.toStdString();
      ++written;
      // a.txt is gone by now, which shows that its group was committed before the box although the
      // group was far from full.
      EXPECT_FALSE(QFileInfo::exists(first));
    };
    FailingRecords failing(c.failRecordsAt);
    BatchHooks hooks;
    // In the other cases failing is made with -1 and not attached, so the batch creates its
    // records in its usual way.
    if (c.failRecordsAt >= 0) hooks.records = &failing;
    // Removes the boxes of the case before, so that the texts compared below belong to this one.
    dialogs.clear();
    // One group for the whole batch, but for the boxes.
    const BatchCounts counts =
        importBatch(db, {first, middle, last}, showingBoxes(hooks), BatchGrouping{1000, 3600 * 1000});
    // The handler refers to variables of this round, so it is taken off before they go out of
    // scope.
    dialogs.onBox = nullptr;
    EXPECT_EQ(dialogs.texts(), c.boxes);
    EXPECT_EQ(counts.imported, c.imported);
    EXPECT_EQ(counts.bad, 3 - c.imported);
    EXPECT_FALSE(db.inTransaction());
    // Only one case creates the trigger, hence IF EXISTS; dropping it each round keeps it out of
    // the cases that follow.
    EXPECT_TRUE(raw.tryExec(QStringLiteral("DROP TRIGGER IF EXISTS refuse")));
  }
  // One row for each box in the four cases: 1 + 1 + 2 + 1.
  EXPECT_EQ(rows("fonimo"), 5);
}

// Both files carry the same names and PESEL, so they lead to the same Id, ŁŻ90030311111. The
// second file must find the person the first one made instead of adding another, and the Polish
// initials must come through unchanged.
TEST_F(BatchImport, HearingAndVisionOfOneChildMeetInOnePerson) {
  const QString pesel = QStringLiteral("90030311111");
  write(QStringLiteral("s.txt"), lines::hearing(QStringLiteral("Łucja"), QStringLiteral("Żak"), pesel));
  write(QStringLiteral("w.txt"), lines::vision(QStringLiteral("Łucja"), QStringLiteral("Żak"), pesel));
  const BatchCounts counts = importBatch(db, listed(), showingBoxes());
  EXPECT_EQ(counts.imported, 2);
  EXPECT_EQ(raw.rows(QStringLiteral("SELECT Id, S, W, M FROM person")),
            (QList<QVariantList>{{QStringLiteral("ŁŻ90030311111"), 1, 1, 0}}));
  EXPECT_EQ(raw.value(QStringLiteral("SELECT Nr FROM audimo")).toInt(), 1);
  EXPECT_EQ(raw.value(QStringLiteral("SELECT Nr FROM visimo")).toInt(), 1);
}

// An empty list is no error: no count rises, no progress is told and no box appears.
TEST_F(BatchImport, NothingToVisitShowsNothing) {
  int done = 0;
  BatchHooks hooks;
  hooks.progress = [&](int) { ++done; };
  const BatchCounts counts = importBatch(db, {}, showingBoxes(hooks));
  EXPECT_EQ(counts.imported + counts.bad, 0);
  EXPECT_EQ(done, 0);
  EXPECT_TRUE(dialogs.boxes().isEmpty());
}

TEST_F(BatchImport, RefusedWhileAnotherImportHoldsItsTransaction) {
  write(QStringLiteral("a.txt"), line("Jan", "85010112345"));
  // Opens a transaction on the very connection the batch is given. The batch must throw instead of
  // joining it, since its own commits would then end work that is not its own.
  db.begin();
  EXPECT_THROW(importBatch(db, listed()), DbError);
  db.rollback();
  // The refusal comes before any file is deleted.
  EXPECT_TRUE(exists(QStringLiteral("a.txt")));
}

TEST(ImportSummary, ReadsExactlyAsTheBox) {
  struct Case {
    // The texts below show which positions matter: the first is the imported count, the second the
    // bad one, the fourth the files taken by another import and the sixth those stored before.
    BatchCounts counts;
    const char* text;
  };
  const Case cases[] = {
      {{2, 1, {}, 0}, "Liczba poprawnie wprowadzonych danych: 2,  liczba nieprawidłowych plików: 1"},
      {{0, 0, {}, 0}, "Liczba poprawnie wprowadzonych danych: 0,  liczba nieprawidłowych plików: 0"},
      {{10000, 0, {}, 0}, "Liczba poprawnie wprowadzonych danych: 10000,  liczba nieprawidłowych plików: 0"},
      // Another import of the same files at the same time: a line of its own.
      {{7, 0, {}, 3},
       "Liczba poprawnie wprowadzonych danych: 7,  liczba nieprawidłowych plików: 0\n"
       "Liczba plików przejętych w tym czasie przez inny import: 3"},
      // Files stored before from the very same files, then another import's.
      {{5, 1, {}, 2, 0, 4},
       "Liczba poprawnie wprowadzonych danych: 5,  liczba nieprawidłowych plików: 1\n"
       "Liczba plików, których wyniki były już zapisane w bazie danych: 4\n"
       "Liczba plików przejętych w tym czasie przez inny import: 2"},
  };
  // The first line is present even when both counts are 0. The other two appear only for a count
  // above 0, with the results already stored ahead of the files taken by another import. The
  // comparison is exact, down to the two spaces after the comma.
  for (const Case& c : cases) EXPECT_EQ(importSummaryText(c.counts), QString::fromUtf8(c.text));
}

}  // namespace
