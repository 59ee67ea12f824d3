// Several stations importing into one database at the same moment, on the
// station's file and on a shared server: one person row per Id, counters
// equal to the highest Nr, every journal row pointing at its result, and the
// same rows on both engines.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <iostream>
#include <memory>
#include <vector>

#include "../../core/db/RawDb.h"
#include "../../core/import/ResultLines.h"
#include "support/TestEnvironment.h"
#include "support/TestServer.h"

namespace {

// What one command left behind: status keeps -1 unless the process ended normally, so a crash or a
// kill can't pass for an exit code of 0.
struct Finished {
  int status = -1;
  QByteArray out;
  QString err;
};

// Runs every command as a process of its own, all started before the first is waited for, so that
// they overlap. The results come back in the order of the commands, whichever process ends first;
// callers with one command read element 0.
std::vector<Finished> runTogether(const std::vector<QStringList>& commands) {
  std::vector<std::unique_ptr<QProcess>> processes;
  for (const QStringList& args : commands) {
    // A QProcess can be neither copied nor moved, so the vector holds pointers to them.
    auto p = std::make_unique<QProcess>();
    p->start(QStringLiteral(ORBANTA_CLI_PATH), args);
    processes.push_back(std::move(p));
  }
  std::vector<Finished> out;
  for (auto& p : processes) {
    Finished f;
    // The limit is five minutes for each process, counted from when its own turn to be waited for
    // comes. A false result also covers a program that could not be started. The failure is
    // recorded without leaving the loop, so the remaining processes are still collected.
    if (!p->waitForFinished(300000)) {
      p->kill();
      p->waitForFinished();
      ADD_FAILURE() << "orbanta-cli did not finish";
    }
    // exitCode() means something only after a normal exit, hence the check of exitStatus() first.
    f.status = p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -1;
    f.out = p->readAllStandardOutput();
    f.err = QString::fromUtf8(p->readAllStandardError());
    out.push_back(f);
  }
  return out;
}

int txtFiles(const QString& folder) {
  return int(QDir(folder).entryList({QStringLiteral("*.txt")}, QDir::Files).size());
}

// Station `s` of `stations` examines every child `c` with c % stations != s
// ... and a few more: each child is met by most stations, in another order
// at each, with all three systems.
int writeStation(const QString& folder, int s, int stations, int children) {
  int files = 0;
  for (int k = 0; k < children; ++k) {
    // Steps of 7 reach each child exactly once only while `children` is not a multiple of 7, which
    // holds for the 120, 200 and 30 used here. With a multiple of 7 some children would come up
    // again, their files would be overwritten and the returned count would be too high. With 120
    // children station 0 starts 0, 7, 14 and station 1 starts 13, 20, 27.
    const int c = (k * 7 + s * 13) % children;  // each station walks the children in its own order
    // Of 120 children and 4 stations each station leaves out 30 and examines 90, which gives 270
    // files. Every child is left out by exactly one station and so met by the other three.
    if (c % stations == s) continue;
    // A 9 and the child's number padded to ten digits: child 5 gets 90000000005. All stations
    // build the same number for a child, which is what makes their imports meet on one person.
    const QString pesel = QStringLiteral("9%1").arg(c, 10, 10, QLatin1Char('0'));
    const QString name = QStringLiteral("s%1_c%2").arg(s).arg(c);
    // Station 0 uses 1, 2 and 3 for the three systems, station 1 uses 1001, 1002 and 1003. Within
    // one system the pair of child and PID therefore names a single file, and check() relies on
    // that to find duplicates.
    const int pid = 1000 * s + 1;  // distinct per station: the same child's results differ between stations
    lines::writeResultFile(folder + QStringLiteral("/%1_a.txt").arg(name),
                           lines::hearing(QStringLiteral("Łucja"), QStringLiteral("Żak"), pesel, pid));
    lines::writeResultFile(folder + QStringLiteral("/%1_v.txt").arg(name),
                           lines::vision(QStringLiteral("Łucja"), QStringLiteral("Żak"), pesel, pid + 1));
    lines::writeResultFile(folder + QStringLiteral("/%1_m.txt").arg(name),
                           lines::speech(QStringLiteral("Łucja"), QStringLiteral("Żak"), pesel, pid + 2));
    files += 3;
  }
  return files;
}

// Totals over the three result tables, taken once the imports have ended. Everything below
// `persons` has to be 0 in a consistent database.
struct Figures {
  int results = 0;
  int persons = 0;
  int duplicates = 0;   // results of one file stored more than once
  int countersOff = 0;  // counters that differ from the highest Nr
  int journalWithoutResult = 0;
  int resultsWithoutJournal = 0;
};

// Reads the figures through a connection of its own instead of the program under test. The same
// SQL runs on both engines, so a change to a query has to suit SQLite and PostgreSQL alike.
Figures check(const QString& database) {
  RawDb raw(database);
  Figures f;
  f.persons = raw.value(QStringLiteral("SELECT COUNT(*) FROM person")).toInt();
  // Each result table with the column of person that holds its counter; both names are put into
  // the SQL text below.
  const QString systems[][2] = {{QStringLiteral("audimo"), QStringLiteral("S")},
                                {QStringLiteral("visimo"), QStringLiteral("W")},
                                {QStringLiteral("fonimo"), QStringLiteral("M")}};
  for (const auto& [table, counter] : systems) {
    f.results += raw.value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
    // One station's file for a child gives one result: same PID, same child.
    f.duplicates += raw.value(QStringLiteral("SELECT COUNT(*) FROM (SELECT Id, PID FROM %1 GROUP BY Id, PID "
                                             "HAVING COUNT(*) > 1) AS d")
                                  .arg(table))
                        .toInt();
    // COALESCE makes 0 the expected counter for a child without results in this system. Without it
    // the comparison would be with NULL, and such a person would never be counted, whatever the
    // counter held.
    f.countersOff += raw.value(QStringLiteral("SELECT COUNT(*) FROM person p WHERE p.%2 <> "
                                              "(SELECT COALESCE(MAX(r.Nr), 0) FROM %1 r WHERE r.Id = p.Id)")
                                   .arg(table, counter))
                         .toInt();
    // The reverse of journalWithoutResult. The system has to be compared too, because the same Id
    // and Nr occur in all three tables.
    f.resultsWithoutJournal +=
        raw.value(QStringLiteral("SELECT COUNT(*) FROM %1 r WHERE NOT EXISTS (SELECT 1 FROM "
                                 "journal j WHERE j.System = '%1' AND j.Id = r.Id AND j.Nr = r.Nr)")
                      .arg(table))
            .toInt();
  }
  // A journal row is counted when none of the three tables has its result. Each subquery accepts
  // only rows of its own system, so a row with any other System value is counted as well.
  f.journalWithoutResult =
      raw.value(QStringLiteral(
                    "SELECT COUNT(*) FROM journal j WHERE NOT EXISTS (SELECT 1 FROM audimo r WHERE j.System = 'audimo' "
                    "AND r.Id = j.Id AND r.Nr = j.Nr) AND NOT EXISTS (SELECT 1 FROM visimo r WHERE j.System = 'visimo' "
                    "AND r.Id = j.Id AND r.Nr = j.Nr) AND NOT EXISTS (SELECT 1 FROM fonimo r WHERE j.System = 'fonimo' "
                    "AND r.Id = j.Id AND r.Nr = j.Nr)"))
          .toInt();
  return f;
}

// The parameter is the engine, so each TEST_P below runs once for every engine listed in
// INSTANTIATE_TEST_SUITE_P.
class Stations : public ::testing::TestWithParam<TestEngine> {};

TEST_P(Stations, FourImportsOverOverlappingChildrenKeepEveryInvariant) {
  constexpr int kStations = 4;
  constexpr int kChildren = 120;
  // How the processes interleave differs from run to run, so the case is repeated, each round with
  // a new environment and database.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    TestEnvironment env;
    EngineDatabase database(GetParam(), env.root());
    SKIP_WITHOUT_ENGINE(database);
    std::vector<QStringList> commands;
    QStringList folders;
    int files = 0;
    for (int s = 0; s < kStations; ++s) {
      const QString folder = env.makeDir(QStringLiteral("stacja%1").arg(s));
      files += writeStation(folder, s, kStations, kChildren);
      folders << folder;
      // A small group, so the stations' commits interleave many times.
      commands.push_back({QStringLiteral("import"), QStringLiteral("--database"), database.alias(), folder});
    }
    for (const Finished& f : runTogether(commands)) EXPECT_EQ(f.status, 0) << f.err.toStdString();
    // An import removes the files it has stored, so any .txt still there was not taken in.
    for (const QString& folder : folders) EXPECT_EQ(txtFiles(folder), 0);
    const Figures f = check(database.alias());
    std::cout << "[ figures  ] " << engineName(GetParam()) << ": processes " << kStations << ", files " << files
              << ", results " << f.results << ", persons " << f.persons << ", duplicates " << f.duplicates
              << ", counters differing from the highest Nr " << f.countersOff << ", journal rows without result "
              << f.journalWithoutResult << '\n';
    // Four stations with 270 files each make 1080 results. Together with the zero duplicates
    // below, this shows that no file was lost.
    EXPECT_EQ(f.results, files);
    // Three stations import each child, possibly at the same moment, yet the child must end up as
    // one person row.
    EXPECT_EQ(f.persons, kChildren);
    EXPECT_EQ(f.duplicates, 0);
    EXPECT_EQ(f.countersOff, 0);
    EXPECT_EQ(f.journalWithoutResult, 0);
    EXPECT_EQ(f.resultsWithoutJournal, 0);
    if (::testing::Test::HasFailure()) break;
  }
}

TEST_P(Stations, TwoImportsOfOneFolderStoreEachFileOnce) {
  TestEnvironment env;
  EngineDatabase database(GetParam(), env.root());
  SKIP_WITHOUT_ENGINE(database);
  const QString folder = env.makeDir(QStringLiteral("wyniki"));
  // Station 0 leaves out 50 of the 200 children, so the folder holds 150 * 3 = 450 files.
  const int files = writeStation(folder, 0, 4, 200);
  const QStringList args{QStringLiteral("import"), QStringLiteral("--database"), database.alias(), folder};
  // Without the multiline option ^ matches only at the very start, so the summary has to be the
  // first thing on standard output.
  static const QRegularExpression importedLine(QStringLiteral("^Liczba poprawnie wprowadzonych danych: (\\d+),"));
  int imported = 0;
  for (const Finished& f : runTogether({args, args})) {
    // A file the other import took meanwhile is neither bad nor changed.
    EXPECT_EQ(f.status, 0) << f.err.toStdString();
    EXPECT_FALSE(f.err.contains(QStringLiteral("zmieniono po odczytaniu"))) << f.err.toStdString();
    // Both processes try to clear the same folder; finding a file already removed by the other
    // must not be reported as a failed deletion.
    EXPECT_FALSE(f.err.contains(QStringLiteral("nie można usunąć"))) << f.err.toStdString();
    const QRegularExpressionMatch m = importedLine.match(QString::fromUtf8(f.out));
    EXPECT_TRUE(m.hasMatch()) << f.out.toStdString();
    // Without a match captured(1) is empty and adds 0, so the sum below fails as well.
    imported += m.captured(1).toInt();
  }
  // The two summaries together count each file imported once.
  EXPECT_EQ(imported, files);
  EXPECT_EQ(txtFiles(folder), 0);
  const Figures f = check(database.alias());
  EXPECT_EQ(f.results, files);
  EXPECT_EQ(f.duplicates, 0);
  EXPECT_EQ(f.countersOff, 0);
  RawDb raw(database.alias());
  EXPECT_EQ(raw.value(QStringLiteral("SELECT COUNT(*) FROM journal")).toInt(), files);
}

// The generator puts the engine's name in the test name in place of an index. GoogleTest accepts
// only letters, digits and underscores there, and the names must differ.
INSTANTIATE_TEST_SUITE_P(Engines, Stations, ::testing::Values(TestEngine::SQLite, TestEngine::PostgreSQL),
                         [](const auto& info) { return engineName(info.param); });

// What the commands print: the same on both engines for the same files.
TEST(BothEngines, TheCommandsPrintTheSameFromTheSameFiles) {
  TestEnvironment env;
  EngineDatabase file(TestEngine::SQLite, env.makeDir(QStringLiteral("plik")));
  EngineDatabase server(TestEngine::PostgreSQL, env.root());
  SKIP_WITHOUT_ENGINE(server);
  for (const EngineDatabase* db : {&file, &server}) {
    // Each engine needs a folder of its own, since the import empties it. The same arguments to
    // writeStation give both the same file names and contents.
    const QString folder =
        env.makeDir(QStringLiteral("wyniki-%1").arg(QString::fromStdString(engineName(db->engine()))));
    writeStation(folder, 1, 4, 30);
    const std::vector<Finished> done =
        runTogether({{QStringLiteral("import"), QStringLiteral("--database"), db->alias(), folder}});
    // An ASSERT, because comparing outputs makes no sense when one database was not filled.
    ASSERT_EQ(done[0].status, 0) << done[0].err.toStdString();
  }
  // The searches depend on the data of writeStation: "żA" differs from "Żak" in the case of both
  // letters, one of them outside ASCII, and 900000000 begins the PESEL of every child numbered
  // below 100.
  const std::vector<QStringList> commands{
      {QStringLiteral("export"), QStringLiteral("person")},
      {QStringLiteral("export"), QStringLiteral("audimo")},
      {QStringLiteral("export"), QStringLiteral("visimo")},
      {QStringLiteral("export"), QStringLiteral("fonimo")},
      {QStringLiteral("search"), QStringLiteral("--nazwisko"), QStringLiteral("żA")},
      {QStringLiteral("search"), QStringLiteral("--pesel"), QStringLiteral("900000000")},
      {QStringLiteral("stats"), QStringLiteral("--by"), QStringLiteral("plec")},
      {QStringLiteral("referrals")},
  };
  for (const QStringList& command : commands) {
    SCOPED_TRACE(command.join(QLatin1Char(' ')).toStdString());
    std::vector<QByteArray> outputs;
    for (const EngineDatabase* db : {&file, &server}) {
      // The database option goes right after the command's name: "export person" becomes "export
      // --database <alias> person".
      QStringList args = command.mid(0, 1);
      args << QStringLiteral("--database") << db->alias() << command.mid(1);
      const std::vector<Finished> done = runTogether({args});
      EXPECT_EQ(done[0].status, 0) << done[0].err.toStdString();
      outputs.push_back(done[0].out);
    }
    // More than one line is required, as two outputs without any rows would be equal and prove
    // nothing.
    EXPECT_GT(outputs[0].count('\n'), 1);
    EXPECT_EQ(outputs[0], outputs[1]);
  }
  // A report page from the server's rows.
  const QString pdf = env.root() + QStringLiteral("/raport.pdf");
  // The Id is the initials ŁŻ followed by the PESEL of child 0. Station 1 does examine that child,
  // since it leaves out only 1, 5, 9 and so on, and its single speech result has Nr 1.
  const std::vector<Finished> report =
      runTogether({{QStringLiteral("report"), QStringLiteral("--database"), server.alias(), QStringLiteral("--system"),
                    QStringLiteral("speech"), QStringLiteral("--id"), QStringLiteral("ŁŻ90000000000"),
                    QStringLiteral("--nr"), QStringLiteral("1"), QStringLiteral("--output"), pdf}});
  EXPECT_EQ(report[0].status, 0) << report[0].err.toStdString();
  EXPECT_GT(QFileInfo(pdf).size(), 1000);
  // The history differs only in when the files were imported.
  const std::vector<Finished> history =
      runTogether({{QStringLiteral("history"), QStringLiteral("--database"), server.alias()}});
  EXPECT_EQ(history[0].status, 0) << history[0].err.toStdString();
  // Station 1 leaves out 8 of the 30 children, so 22 children with three results each give 66
  // lines, and one more line comes on top.
  EXPECT_EQ(history[0].out.count('\n'), 1 + 3 * 22);
}

// The command must fail with a message that the database has no tables yet, and the count in
// information_schema then shows that it made none on the way.
TEST(BothEngines, AServerDatabaseWithoutTablesIsNotCreatedByAReadingCommand) {
  TestEnvironment env;
  EngineDatabase server(TestEngine::PostgreSQL, env.root());
  SKIP_WITHOUT_ENGINE(server);
  const std::vector<Finished> done =
      runTogether({{QStringLiteral("export"), QStringLiteral("--database"), server.alias(), QStringLiteral("person")}});
  EXPECT_NE(done[0].status, 0);
  EXPECT_TRUE(done[0].err.contains(QStringLiteral("baza danych nie ma jeszcze tabel"))) << done[0].err.toStdString();
  RawDb raw(server.alias());
  EXPECT_EQ(
      raw.value(QStringLiteral("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = 'public'")).toInt(),
      0);
}

}  // namespace
