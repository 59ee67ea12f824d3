// The server undoes a transaction as it commits (a deadlock or a conflict
// of serialization found then): the import and the sending do the group
// again and end without a failure, storing every result once.

#include <gtest/gtest.h>

#include <QDir>

#include "../../core/db/RawDb.h"
#include "../../core/import/ResultLines.h"
#include "support/CliRun.h"
#include "support/TestEnvironment.h"
#include "support/TestServer.h"

namespace {

constexpr int kChildren = 30;

// Result files of `kChildren` children, one of each system.
int writeResults(const QString& folder) {
  for (int c = 0; c < kChildren; ++c) {
    const QString pesel = QStringLiteral("9%1").arg(c, 10, 10, QLatin1Char('0'));
    const QString name = folder + QStringLiteral("/c%1").arg(c);
    lines::writeResultFile(name + QStringLiteral("_a.txt"),
                           lines::hearing(QStringLiteral("Łucja"), QStringLiteral("Żak"), pesel));
    lines::writeResultFile(name + QStringLiteral("_v.txt"),
                           lines::vision(QStringLiteral("Łucja"), QStringLiteral("Żak"), pesel));
    lines::writeResultFile(name + QStringLiteral("_m.txt"),
                           lines::speech(QStringLiteral("Łucja"), QStringLiteral("Żak"), pesel));
  }
  return 3 * kChildren;
}

int txtFiles(const QString& folder) {
  return int(QDir(folder).entryList({QStringLiteral("*.txt")}, QDir::Files).size());
}

// The server database with its tables, whose next `times` commits that
// write a journal row it undoes as a deadlock found at the commit would.
void undoCommits(const QString& alias, const TestEnvironment& env, int times) {
  const QString first = env.makeDir(QStringLiteral("pierwszy"));
  lines::writeResultFile(first + QStringLiteral("/pierwszy.txt"),
                         lines::hearing(QStringLiteral("Jan"), QStringLiteral("Nowak"), QStringLiteral("85010112345")));
  ASSERT_EQ(runCli({QStringLiteral("import"), QStringLiteral("--database"), alias, first}).status, 0);
  RawDb raw(alias);
  raw.run(QStringLiteral("CREATE SEQUENCE commits_met"));
  raw.run(QStringLiteral(
              "CREATE FUNCTION commit_undone() RETURNS trigger LANGUAGE plpgsql AS $body$ BEGIN "
              "IF nextval('commits_met') <= %1 THEN RAISE EXCEPTION 'deadlock detected' USING ERRCODE = '40P01'; "
              "END IF; RETURN NULL; END $body$")
              .arg(times));
  // Once per transaction: a sequence's value is not taken back with it.
  raw.run(QStringLiteral("CREATE TABLE undone_once (Tx BIGINT PRIMARY KEY)"));
  raw.run(QStringLiteral(
      "CREATE FUNCTION undone_once() RETURNS trigger LANGUAGE plpgsql AS $body$ BEGIN "
      "INSERT INTO undone_once VALUES (txid_current()) ON CONFLICT DO NOTHING; RETURN NULL; END $body$"));
  raw.run(
      QStringLiteral("CREATE TRIGGER journal_undone AFTER INSERT ON journal FOR EACH STATEMENT "
                     "EXECUTE FUNCTION undone_once()"));
  raw.run(
      QStringLiteral("CREATE CONSTRAINT TRIGGER undone_at_commit AFTER INSERT ON undone_once DEFERRABLE "
                     "INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION commit_undone()"));
}

struct Stored {
  int results = 0;
  int distinct = 0;
  int journal = 0;
};

Stored stored(const QString& alias) {
  RawDb raw(alias);
  Stored s;
  for (const char* t : {"audimo", "visimo", "fonimo"}) {
    s.results += raw.value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t))).toInt();
    s.distinct += raw.value(QStringLiteral("SELECT COUNT(DISTINCT Id) FROM %1").arg(QLatin1String(t))).toInt();
  }
  s.journal = raw.value(QStringLiteral("SELECT COUNT(*) FROM journal")).toInt();
  return s;
}

TEST(UndoneCommit, AnImportDoesTheGroupAgain) {
  TestEnvironment env;
  EngineDatabase server(TestEngine::PostgreSQL, env.root());
  SKIP_WITHOUT_ENGINE(server);
  undoCommits(server.alias(), env, 3);
  const QString folder = env.makeDir(QStringLiteral("wyniki"));
  const int files = writeResults(folder);
  const CliRun run = runCli({QStringLiteral("import"), QStringLiteral("--database"), server.alias(), folder});
  EXPECT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_TRUE(run.out.startsWith(QStringLiteral("Liczba poprawnie wprowadzonych danych: %1,").arg(files).toUtf8()))
      << run.out.toStdString();
  EXPECT_EQ(txtFiles(folder), 0);
  const Stored s = stored(server.alias());
  EXPECT_EQ(s.results, files + 1);
  EXPECT_EQ(s.distinct, files + 1);  // one result of each system per child: none twice
  EXPECT_EQ(s.journal, files + 1);
}

TEST(UndoneCommit, ASyncSendsTheGroupAgain) {
  TestEnvironment env;
  EngineDatabase server(TestEngine::PostgreSQL, env.root());
  SKIP_WITHOUT_ENGINE(server);
  const QString station = env.root() + QStringLiteral("/stanowisko.sqlite");
  const QString folder = env.makeDir(QStringLiteral("wyniki"));
  const int files = writeResults(folder);
  ASSERT_EQ(runCli({QStringLiteral("import"), QStringLiteral("--database"), station, folder}).status, 0);
  undoCommits(server.alias(), env, 3);
  const CliRun run =
      runCli({QStringLiteral("sync"), QStringLiteral("--database"), station, QStringLiteral("--to"), server.alias()});
  EXPECT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_TRUE(run.out.startsWith(QStringLiteral("Wysłano wyników: %1,").arg(files).toUtf8())) << run.out.toStdString();
  const Stored s = stored(server.alias());
  EXPECT_EQ(s.results, files + 1);
  EXPECT_EQ(s.distinct, files + 1);
  EXPECT_EQ(s.journal, files + 1);
  const CliRun left =
      runCli({QStringLiteral("sync"), QStringLiteral("--database"), station, QStringLiteral("--status")});
  EXPECT_TRUE(left.out.contains("Wyników do wysłania: 0")) << left.out.toStdString();
}

}  // namespace
