#include <QElapsedTimer>

#include "ImportFixture.h"
#include "db/DbError.h"
#include "import/ArchiveCleanup.h"
#include "import/BatchImport.h"
#include "shell/EventPump.h"

namespace {

const QString kFormat = QStringLiteral(" Niewłaściwy format pliku. ");
const QString kStore = QStringLiteral("Błąd wprowadzenia danych!");
const QString kMemory = QStringLiteral(" Błąd przydziału pamięci. ");

QString line(const char* imie, const char* pesel) {
  return lines::hearing(QString::fromUtf8(imie), QStringLiteral("Kowalski"), QString::fromLatin1(pesel));
}

// Installs an event pump for the life of the object.
class Pump {
 public:
  explicit Pump(std::function<void()> f) { setEventPump(std::move(f)); }
  ~Pump() { setEventPump({}); }
  Pump(const Pump&) = delete;
  Pump& operator=(const Pump&) = delete;
};

class BatchImport : public ImportFixture {
 public:
  QStringList listed() { return resultFilesIn(results); }
};

// One file of the failure table: what it holds and how the batch must treat it.
struct Row {
  const char* name;
  std::function<void(BatchImport&, const QString& name)> setup;
  const QString* message;  // the box shown for it, or none
  bool imported;
  bool kept;
};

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
       // Number 1 of this new person is already taken by a stray row: the store is refused.
       EXPECT_TRUE(f.raw.tryExec(QStringLiteral("INSERT INTO audimo (Id, Nr) VALUES ('EK85010154321', 1)")));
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
    r.setup(*this, QLatin1String(r.name));
    if (r.message != nullptr) messages << *r.message;
    imported += r.imported ? 1 : 0;
  }
  QStringList paths;
  for (const Row& r : kRows) paths << file(QLatin1String(r.name));  // the folder among them, as a list could hold it

  QStringList reasons;
  BatchHooks hooks;
  hooks.storeFailed = [&](const QString& path, const QString& reason) {
    reasons << QFileInfo(path).fileName() + QStringLiteral(": ") + reason;
  };
  const BatchCounts counts = importBatch(dm, paths, hooks);

  EXPECT_EQ(counts.imported, imported);
  EXPECT_EQ(counts.bad, int(std::size(kRows)) - imported);
  EXPECT_EQ(dialogs.texts(), messages);
  for (const ScriptedDialogs::Box& b : dialogs.boxes()) EXPECT_EQ(b.kind, BoxKind::Error);
  for (const Row& r : kRows) EXPECT_EQ(QFileInfo::exists(file(QLatin1String(r.name))), r.kept) << r.name;
  ASSERT_EQ(reasons.size(), 1);
  EXPECT_TRUE(reasons[0].startsWith(QStringLiteral("7-store-fails.txt: "))) << reasons[0].toStdString();
  EXPECT_EQ(raw.rows(QStringLiteral("SELECT Id, Nr FROM audimo WHERE PID IS NOT NULL ORDER BY Id")),
            (QList<QVariantList>{{QStringLiteral("JK85010112345"), 1}, {QStringLiteral("OK85010199999"), 1}}));
  EXPECT_EQ(rows("person"), 2);  // none left behind by the refused store
  EXPECT_TRUE(slotsEmpty());
  EXPECT_FALSE(dm.inTransaction());
}

TEST_F(BatchImport, RecordsThatCannotBeCreatedKeepTheirFiles) {
  write(QStringLiteral("a.txt"), line("Jan", "85010112345"));
  write(QStringLiteral("b.txt"), lines::vision(QStringLiteral("Ewa"), QStringLiteral("Nowak"), QStringLiteral("1")));
  FailingRecords failing(0);
  BatchHooks hooks;
  hooks.records = &failing;
  const BatchCounts counts = importBatch(dm, listed(), hooks);
  EXPECT_EQ(counts.imported, 0);
  EXPECT_EQ(counts.bad, 2);
  EXPECT_EQ(dialogs.texts(), (QStringList{kMemory, kMemory}));
  EXPECT_TRUE(exists(QStringLiteral("a.txt")));
  EXPECT_TRUE(exists(QStringLiteral("b.txt")));
}

TEST_F(BatchImport, EachFileIsFollowedByTheEventPumpThenItsProgress) {
  for (const char* n : {"a.txt", "b.txt", "c.txt"}) write(QLatin1String(n), QStringLiteral("XX"));
  QStringList events;
  Pump pump([&] { events << QStringLiteral("pump"); });
  BatchHooks hooks;
  hooks.starting = [&](const QString& path) { events << QFileInfo(path).fileName(); };
  hooks.progress = [&](int i) { events << QString::number(i); };
  importBatch(dm, listed(), hooks);
  EXPECT_EQ(events.join(QLatin1Char(' ')), QStringLiteral("a.txt pump 0 b.txt pump 1 c.txt pump 2"));
  EXPECT_EQ(dialogs.boxes().size(), 3);
}

TEST_F(BatchImport, TheNamesToVisitAreFixedWhenItStarts) {
  // Three examinations of one child on three days.
  for (int day = 1; day <= 3; ++day)
    write(QStringLiteral("%1.txt").arg(QChar(u'a' + day - 1)), line("Jan", "85010112345"), QDate(2005, 3, day));
  const QStringList names = listed();
  bool first = true;
  Pump pump([&] {
    if (!first) return;
    first = false;
    write(QStringLiteral("0-new.txt"), line("Ewa", "90010112345"));  // appears meanwhile: not visited
    QFile::remove(file(QStringLiteral("c.txt")));                    // vanishes meanwhile: unreadable
  });
  const BatchCounts counts = importBatch(dm, names);
  EXPECT_EQ(counts.imported, 2);
  EXPECT_EQ(counts.bad, 1);
  EXPECT_TRUE(exists(QStringLiteral("0-new.txt")));
  EXPECT_EQ(rows("audimo"), 2);
}

TEST_F(BatchImport, FilesGoOnlyAfterTheirGroupIsCommitted) {
  const char* pesels[] = {"01", "02", "03", "04", "05"};
  for (int i = 0; i < 5; ++i) write(QStringLiteral("%1.txt").arg(i), line("Jan", pesels[i]));
  const QStringList names = listed();
  QStringList seen;  // at each progress: files still there, results committed
  BatchHooks hooks;
  hooks.progress = [&](int i) {
    QString there;
    for (const QString& n : names) there += QFile::exists(n) ? QLatin1Char('+') : QLatin1Char('-');
    seen << QStringLiteral("%1:%2:%3").arg(i).arg(there).arg(rows("audimo"));
  };
  const BatchCounts counts = importBatch(dm, names, hooks, BatchGrouping{2, 1000000});
  EXPECT_EQ(counts.imported, 5);
  // The group of two is committed after its second file, and only then are its files deleted.
  EXPECT_EQ(seen, (QStringList{QStringLiteral("0:+++++:0"), QStringLiteral("1:+++++:0"), QStringLiteral("2:--+++:2"),
                               QStringLiteral("3:--+++:2"), QStringLiteral("4:----+:4")}));
  for (const QString& n : names) EXPECT_FALSE(QFile::exists(n));
  EXPECT_EQ(rows("audimo"), 5);
}

TEST_F(BatchImport, AGroupTheDatabaseDroppedKeepsItsFilesAndCountsThemBad) {
  write(QStringLiteral("a.txt"), line("Jan", "85010112345"));
  write(QStringLiteral("b.txt"), line("Ewa", "90010112345"));
  int pumped = 0;
  Pump pump([&] {
    // After the last store the engine ends the transaction on its own (as on a full disk).
    if (++pumped == 2) dm.connection().execute(QStringLiteral("ROLLBACK"));
  });
  QStringList failed;
  BatchHooks hooks;
  hooks.storeFailed = [&](const QString& path, const QString&) { failed << QFileInfo(path).fileName(); };
  const BatchCounts counts = importBatch(dm, listed(), hooks);
  EXPECT_EQ(counts.imported, 0);
  EXPECT_EQ(counts.bad, 2);
  EXPECT_EQ(dialogs.texts(), (QStringList{kStore, kStore}));
  EXPECT_EQ(failed, (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
  EXPECT_TRUE(exists(QStringLiteral("a.txt")));
  EXPECT_TRUE(exists(QStringLiteral("b.txt")));
  EXPECT_EQ(everything(), QString());
  EXPECT_FALSE(dm.inTransaction());
}

TEST_F(BatchImport, ALockedDatabaseStopsTheBatchAtOnceKeepingEveryFile) {
  write(QStringLiteral("a.txt"), line("Jan", "85010112345"));
  write(QStringLiteral("b.txt"), QStringLiteral("XX"));
  write(QStringLiteral("c.txt"), line("Ewa", "90010112345"));
  RawDb other(dbPath);
  ASSERT_TRUE(other.tryExec(QStringLiteral("BEGIN IMMEDIATE")));
  QStringList progress;
  BatchHooks hooks;
  hooks.progress = [&](int i) { progress << QString::number(i); };
  const BatchCounts counts = importBatch(dm, listed(), hooks);
  ASSERT_TRUE(other.tryExec(QStringLiteral("ROLLBACK")));
  EXPECT_EQ(counts.imported, 0);
  EXPECT_EQ(counts.bad, 1);
  // One box, not one per file after a wait each.
  ASSERT_EQ(dialogs.boxes().size(), 1);
  EXPECT_EQ(dialogs.boxes()[0].kind, BoxKind::Error);
  EXPECT_TRUE(dialogs.boxes()[0].text.contains(QStringLiteral("zablokowana"))) << dialogs.texts()[0].toStdString();
  EXPECT_TRUE(dialogs.boxes()[0].text.endsWith(QStringLiteral("pozostawione pliki z wynikami: 3.")))
      << dialogs.texts()[0].toStdString();
  EXPECT_EQ(progress, QStringList{QStringLiteral("0")});
  for (const char* n : {"a.txt", "b.txt", "c.txt"}) EXPECT_TRUE(exists(QLatin1String(n))) << n;
  EXPECT_EQ(everything(), QString());
  EXPECT_FALSE(dm.inTransaction());
}

TEST_F(BatchImport, HearingAndVisionOfOneChildMeetInOnePerson) {
  const QString pesel = QStringLiteral("90030311111");
  write(QStringLiteral("s.txt"), lines::hearing(QStringLiteral("Łucja"), QStringLiteral("Żak"), pesel));
  write(QStringLiteral("w.txt"), lines::vision(QStringLiteral("Łucja"), QStringLiteral("Żak"), pesel));
  const BatchCounts counts = importBatch(dm, listed());
  EXPECT_EQ(counts.imported, 2);
  EXPECT_EQ(raw.rows(QStringLiteral("SELECT Id, S, W, M FROM person")),
            (QList<QVariantList>{{QStringLiteral("ŁŻ90030311111"), 1, 1, 0}}));
  EXPECT_EQ(raw.value(QStringLiteral("SELECT Nr FROM audimo")).toInt(), 1);
  EXPECT_EQ(raw.value(QStringLiteral("SELECT Nr FROM visimo")).toInt(), 1);
}

TEST_F(BatchImport, NothingToVisitShowsNothing) {
  int pumped = 0;
  Pump pump([&] { ++pumped; });
  const BatchCounts counts = importBatch(dm, {});
  EXPECT_EQ(counts.imported + counts.bad, 0);
  EXPECT_EQ(pumped, 0);
  EXPECT_TRUE(dialogs.boxes().isEmpty());
}

TEST_F(BatchImport, RefusedWhileAnotherImportHoldsItsTransaction) {
  write(QStringLiteral("a.txt"), line("Jan", "85010112345"));
  dm.beginTransaction();
  EXPECT_THROW(importBatch(dm, listed()), DbError);
  dm.rollbackTransaction();
  EXPECT_TRUE(exists(QStringLiteral("a.txt")));
}

TEST(ImportSummary, ReadsExactlyAsTheBox) {
  struct Case {
    BatchCounts counts;
    const char* text;
  };
  const Case cases[] = {
      {{2, 1, {}}, "Liczba poprawnie wprowadzonych danych: 2,  liczba nieprawidłowych plików: 1"},
      {{0, 0, {}}, "Liczba poprawnie wprowadzonych danych: 0,  liczba nieprawidłowych plików: 0"},
      {{10000, 0, {}}, "Liczba poprawnie wprowadzonych danych: 10000,  liczba nieprawidłowych plików: 0"},
  };
  for (const Case& c : cases) EXPECT_EQ(importSummaryText(c.counts), QString::fromUtf8(c.text));
}

}  // namespace
