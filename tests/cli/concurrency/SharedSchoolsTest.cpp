// Eight stations import into one server database at the same moment, each
// every child of the same eight schools in all three systems, each walking
// the children (and so the schools) in an order of its own: every import
// ends without a failure and leaves no file, every result is stored once,
// the counters have no gaps and the counts per group are what the tables
// hold. Many rounds, as the stations meet differently each time.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <iostream>
#include <memory>
#include <vector>

#include "../../core/db/RawDb.h"
#include "../../core/import/ResultLines.h"
#include "support/TestEnvironment.h"
#include "support/TestServer.h"

namespace {

constexpr int kStations = 8;
constexpr int kChildren = 200;
constexpr int kSchools = 8;
constexpr int kRounds = 10;
constexpr int kWaitMs = 600000;

QString pesel(int c) { return QStringLiteral("9%1").arg(c, 10, 10, QLatin1Char('0')); }

// The line of `system` (a, v, m) for child `c`, who goes to school c % kSchools.
QString lineOf(char system, int c, int pid) {
  const QString imie = QStringLiteral("Łucja"), nazwisko = QStringLiteral("Żak");
  const QString school = QString::number(1 + c % kSchools);
  if (system == 'a')
    return lines::hearing(imie, nazwisko, pesel(c), pid)
        .replace(QStringLiteral("NrSzkoly_12_"), QStringLiteral("NrSzkoly_%1_").arg(school));
  const QString line =
      system == 'v' ? lines::vision(imie, nazwisko, pesel(c), pid) : lines::speech(imie, nazwisko, pesel(c), pid);
  return QString(line).replace(QStringLiteral("_12_00-950_"), QStringLiteral("_%1_00-950_").arg(school));
}

// Station `s` has a file of each system for every child, named so that it
// takes the children in its own order: a stride of its own through them.
void writeStation(const QString& folder, int s) {
  static const int strides[kStations] = {3, 7, 11, 13, 17, 19, 21, 23};  // none shares a factor with 200
  for (int k = 0; k < kChildren; ++k) {
    const int c = (k * strides[s] + s * 29) % kChildren;
    const int pid = 100 * (s + 1);  // each station's results differ from the others'
    for (const char system : {'a', 'v', 'm'})
      lines::writeResultFile(folder + QStringLiteral("/%1_%2.txt").arg(k, 4, 10, QLatin1Char('0')).arg(system),
                             lineOf(system, c, pid + system));
  }
}

int txtFiles(const QString& folder) {
  return int(QDir(folder).entryList({QStringLiteral("*.txt")}, QDir::Files).size());
}

QStringList texts(const QList<QVariantList>& rows) {
  QStringList out;
  for (const QVariantList& row : rows) {
    QStringList values;
    for (const QVariant& v : row) values << v.toString();
    out << values.join(QLatin1Char(' '));
  }
  return out;
}

const char* const kSystems[] = {"Audimo", "Visimo", "Fonimo"};

// The counts per group as the person rows and the result tables give them.
QString countedFromTables() {
  QString columns, per;
  for (const char* s : kSystems) {
    const QString t = QString::fromLatin1(s).toLower();
    per += QStringLiteral(
               ", (SELECT COUNT(*) FROM %1 r WHERE r.Id = p.Id) AS %2n, "
               "(SELECT r.Wniosek FROM %1 r WHERE r.Id = p.Id ORDER BY r.Nr DESC LIMIT 1) AS %2w")
               .arg(t, QLatin1String(s));
    columns += QStringLiteral(
                   ", SUM(CASE WHEN %1n > 0 THEN 1 ELSE 0 END), SUM(%1n), SUM(CASE WHEN %1w = 1 THEN 1 ELSE 0 END), "
                   "SUM(CASE WHEN %1w = 2 THEN 1 ELSE 0 END)")
                   .arg(QLatin1String(s));
  }
  return QStringLiteral(
             "SELECT w, pl, sz, nr, kod, COUNT(*)%1 FROM (SELECT COALESCE(p.Wojewodztwo, '') AS w, COALESCE(p.Plec, "
             "'') "
             "AS pl, COALESCE(p.Szkola, '') AS sz, COALESCE(p.SzkolaNr, 0) AS nr, COALESCE(p.Kod, '') AS kod%2 "
             "FROM person p) x GROUP BY w, pl, sz, nr, kod ORDER BY w, pl, sz, nr, kod")
      .arg(columns, per);
}

QString keptCounts() {
  QStringList counted{QStringLiteral("Dzieci")};
  for (const char* s : kSystems)
    for (const char* what : {"Zbadane", "Wyniki", "Problem", "Nieczytelne"})
      counted << QLatin1String(s) + QLatin1String(what);
  QStringList zeros;
  for (qsizetype i = 0; i < counted.size(); ++i) zeros << QStringLiteral("0");
  const QString list = counted.join(QStringLiteral(", "));
  return QStringLiteral(
             "SELECT Wojewodztwo, Plec, Szkola, SzkolaNr, Kod, %1 FROM group_counts WHERE (%1) <> (%2) "
             "ORDER BY Wojewodztwo, Plec, Szkola, SzkolaNr, Kod")
      .arg(list, zeros.join(QStringLiteral(", ")));
}

// Checks what the round left in the server database.
void checkStored(const QString& alias) {
  RawDb raw(alias);
  EXPECT_EQ(raw.value(QStringLiteral("SELECT COUNT(*) FROM person")).toInt(), kChildren);
  const QString counters[] = {QStringLiteral("S"), QStringLiteral("W"), QStringLiteral("M")};
  int results = 0;
  for (int i = 0; i < 3; ++i) {
    const QString table = QString::fromLatin1(kSystems[i]).toLower();
    SCOPED_TRACE(table.toStdString());
    // Exactly once: each station's result of each child, no other.
    QSet<QString> stored;
    int rows = 0;
    for (const QVariantList& r : raw.rows(QStringLiteral("SELECT Id, PID FROM %1").arg(table))) {
      stored << r[0].toString() + QLatin1Char(' ') + r[1].toString();
      ++rows;
    }
    EXPECT_EQ(rows, kStations * kChildren);
    EXPECT_EQ(stored.size(), rows) << "a result stored twice";
    results += rows;
    // Without gaps: each child's counter is its number of results and its highest Nr.
    EXPECT_EQ(raw.value(QStringLiteral("SELECT COUNT(*) FROM person p WHERE p.%1 <> (SELECT COUNT(*) FROM %2 r "
                                       "WHERE r.Id = p.Id) OR p.%1 <> (SELECT MAX(Nr) FROM %2 r WHERE r.Id = p.Id)")
                            .arg(counters[i], table))
                  .toInt(),
              0);
  }
  EXPECT_EQ(raw.value(QStringLiteral("SELECT COUNT(*) FROM journal")).toInt(), results);
  const QStringList kept = texts(raw.rows(keptCounts()));
  EXPECT_EQ(kept, texts(raw.rows(countedFromTables())));
  EXPECT_GE(kept.size(), kSchools);
}

// One round: the stations' imports started together, each writing what it
// says into files of its own (a pipe nobody reads while waiting for another
// import would stop it).
int runRound(const TestEnvironment& env, const QString& alias) {
  QStringList folders;
  std::vector<std::unique_ptr<QProcess>> imports;
  for (int s = 0; s < kStations; ++s) {
    const QString folder = env.makeDir(QStringLiteral("stacja%1").arg(s));
    writeStation(folder, s);
    folders << folder;
  }
  for (int s = 0; s < kStations; ++s) {
    auto p = std::make_unique<QProcess>();
    p->setStandardOutputFile(env.root() + QStringLiteral("/out%1.txt").arg(s));
    p->setStandardErrorFile(env.root() + QStringLiteral("/err%1.txt").arg(s));
    p->start(QStringLiteral(ORBANTA_CLI_PATH),
             {QStringLiteral("import"), QStringLiteral("--database"), alias, folders[s]});
    imports.push_back(std::move(p));
  }
  int failed = 0;
  for (int s = 0; s < kStations; ++s) {
    QProcess& p = *imports[std::size_t(s)];
    if (!p.waitForFinished(kWaitMs)) {
      p.kill();
      p.waitForFinished();
      ADD_FAILURE() << "orbanta-cli import did not finish";
    }
    QFile err(env.root() + QStringLiteral("/err%1.txt").arg(s));
    const QByteArray said = err.open(QIODevice::ReadOnly) ? err.read(2000) : QByteArray();
    const int status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    EXPECT_EQ(status, 0) << "station " << s << ": " << said.toStdString();
    EXPECT_EQ(txtFiles(folders[s]), 0) << "station " << s;
    if (status != 0) ++failed;
  }
  return failed;
}

TEST(SharedSchools, EightStationsImportTheSameSchoolsChildrenAtOnce) {
  int failedRounds = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    TestEnvironment env;
    EngineDatabase database(TestEngine::PostgreSQL, env.root());
    SKIP_WITHOUT_ENGINE(database);
    const int failed = runRound(env, database.alias());
    checkStored(database.alias());
    std::cout << "[ round    ] " << round << ": imports that failed " << failed << " of " << kStations << '\n';
    if (failed > 0) ++failedRounds;
  }
  std::cout << "[ rounds   ] " << failedRounds << " of " << kRounds << " rounds with a failed import\n";
}

}  // namespace
