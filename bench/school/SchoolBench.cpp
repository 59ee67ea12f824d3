// Statistics, referrals and many report pages at a million persons.
// ORBANTA_BENCH_DB names a database made by make-school-db.sh.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPainter>
#include <memory>

#include "db/DbConnection.h"
#include "findings/Judge.h"
#include "reports/Findings.h"
#include "reports/PagePainter.h"
#include "school/BatchReports.h"
#include "school/Letters.h"
#include "school/Referrals.h"
#include "school/Statistics.h"

namespace {

DbConnection& database() {
  static std::unique_ptr<DbConnection> dm = std::make_unique<DbConnection>(
      qEnvironmentVariable("ORBANTA_BENCH_DB"), DbConnection::kDefaultBusyTimeoutMs, DbConnection::Access::ReadOnly);
  return *dm;
}

// The school of the first person: about 500 children.
school::Choice oneSchool() {
  const QList<QVariantList> rows =
      database().select(QStringLiteral("SELECT Szkola, SzkolaNr, Kod FROM person ORDER BY Id LIMIT 1"));
  school::Choice c;
  c.szkola = rows.value(0).value(0).toString();
  c.szkolaNr = rows.value(0).value(1).toInt();
  c.kod = rows.value(0).value(2).toString();
  return c;
}

void StatisticsWholeDatabase(benchmark::State& state) {
  for (auto _ : state) {
    const school::Statistics s =
        school::computeStatistics(database(), {}, static_cast<school::GroupBy>(state.range(0)));
    benchmark::DoNotOptimize(s.total.children);
  }
}
BENCHMARK(StatisticsWholeDatabase)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);

void StatisticsOneSchool(benchmark::State& state) {
  const school::Choice c = oneSchool();
  for (auto _ : state) {
    const school::Statistics s = school::computeStatistics(database(), c, school::GroupBy::Sex);
    benchmark::DoNotOptimize(s.total.children);
  }
}
BENCHMARK(StatisticsOneSchool)->Unit(benchmark::kMillisecond);

// The yardsticks below are hand-written queries for the same answers, run on
// the program's own connection (prepared once, values bound).

// One school's sums by sex, from the group counts.
void StatisticsOneSchool_HandWritten(benchmark::State& state) {
  const school::Choice c = oneSchool();
  for (auto _ : state) {
    benchmark::DoNotOptimize(database().select(
        QStringLiteral("SELECT Plec, SUM(Dzieci), SUM(AudimoZbadane), SUM(AudimoProblem), SUM(AudimoNieczytelne), "
                       "SUM(VisimoZbadane), SUM(VisimoProblem), SUM(VisimoNieczytelne), SUM(FonimoZbadane), "
                       "SUM(FonimoProblem), SUM(FonimoNieczytelne) FROM group_counts "
                       "WHERE Szkola = ? AND SzkolaNr = ? AND Kod = ? GROUP BY Plec"),
        {c.szkola, c.szkolaNr.value_or(0), c.kod}));
  }
}
BENCHMARK(StatisticsOneSchool_HandWritten)->Unit(benchmark::kMillisecond);

void ReferralsOneSchool(benchmark::State& state) {
  const school::Choice c = oneSchool();
  for (auto _ : state) benchmark::DoNotOptimize(school::findReferrals(database(), c).size());
}
BENCHMARK(ReferralsOneSchool)->Unit(benchmark::kMillisecond);

// The school's children with a finding or an unreadable latest result, each
// with that result's row: one statement per system.
void ReferralsOneSchool_HandWritten(benchmark::State& state) {
  const school::Choice c = oneSchool();
  for (auto _ : state) {
    qsizetype rows = 0;
    for (const char* system : {"Audimo", "Visimo", "Fonimo"}) {
      rows +=
          database()
              .select(QStringLiteral("SELECT p.*, r.* FROM person p JOIN %1 r ON r.Id = p.Id "
                                     "AND r.Nr = (SELECT MAX(Nr) FROM %1 WHERE Id = p.Id) "
                                     "WHERE p.Szkola = ? AND p.SzkolaNr = ? AND p.Kod = ? AND p.%2Wniosek IN (1, 2)")
                          .arg(QString::fromLatin1(system).toLower(), QLatin1String(system)),
                      {c.szkola, c.szkolaNr.value_or(0), c.kod})
              .size();
    }
    benchmark::DoNotOptimize(rows);
  }
}
BENCHMARK(ReferralsOneSchool_HandWritten)->Unit(benchmark::kMillisecond);

// The first 600 children by Id, chosen one by one: about 500 of them have results.
school::Choice firstChildren() {
  school::Choice c;
  c.bySelection = true;
  const QList<QVariantList> rows = database().select(QStringLiteral("SELECT Id FROM person ORDER BY Id LIMIT 600"));
  for (const QVariantList& r : rows) c.ids << r.value(0).toString();
  return c;
}

// 500 report pages: the first children's results, filled and written as one PDF.
void FiveHundredPagesToPdf(benchmark::State& state) {
  const school::Choice c = firstChildren();
  for (auto _ : state) {
    school::Batch batch = school::buildBatch(database(), c, {});
    batch.pages.resize(std::min<qsizetype>(batch.pages.size(), 500));
    const QByteArray pdf = reports::renderPdf(batch.pages, QStringLiteral("Wyniki badań"));
    state.counters["pages"] = static_cast<double>(batch.pages.size());
    state.counters["MB"] = pdf.size() / 1e6;
  }
}
BENCHMARK(FiveHundredPagesToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

// One school's letters to the parents: its referrals found, a letter each
// filled and the whole written as one PDF, as "Listy do rodziców..." saves them.
void LettersOneSchoolToPdf(benchmark::State& state) {
  const school::Choice c = oneSchool();
  for (auto _ : state) {
    school::LetterPages letters(school::findReferrals(database(), c), settings::defaultLetterSettings());
    const QByteArray pdf = reports::renderPdf(letters.pageCount(), QStringLiteral("Listy do rodziców"),
                                              [&](int i, QPainter& p) { reports::paintPage(letters.page(i), p); });
    state.counters["letters"] = letters.pageCount();
    state.counters["MB"] = pdf.size() / 1e6;
  }
}
BENCHMARK(LettersOneSchoolToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same pages read and filled, not written: the part of the above that
// reads the database, beside its yardstick below.
void FiveHundredPagesFilled(benchmark::State& state) {
  const school::Choice c = firstChildren();
  for (auto _ : state) benchmark::DoNotOptimize(school::buildBatch(database(), c, {}).pages.size());
}
BENCHMARK(FiveHundredPagesFilled)->Unit(benchmark::kMillisecond);

// Reading what those pages show by hand: the 600 children and all their
// results, one statement per table.
void FiveHundredPagesRead_HandWritten(benchmark::State& state) {
  const QList<QVariantList> rows = database().select(QStringLiteral("SELECT Id FROM person ORDER BY Id LIMIT 600"));
  const QVariant first = rows.value(0).value(0);
  const QVariant last = rows.value(rows.size() - 1).value(0);
  for (auto _ : state) {
    qsizetype n = 0;
    for (const char* table : {"person", "audimo", "visimo", "fonimo"})
      n += database()
               .select(QStringLiteral("SELECT * FROM %1 WHERE Id >= ? AND Id <= ?").arg(QLatin1String(table)),
                       {first, last})
               .size();
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(FiveHundredPagesRead_HandWritten)->Unit(benchmark::kMillisecond);

// A whole hearing result: its codes read, a test showing a problem.
void sampleHearing(TPerson& p, TAudimo& a) {
  p.Imie = QStringLiteral("Zofia");
  p.Nazwisko = QStringLiteral("Kowalska");
  p.PESEL = QStringLiteral("92031512345");
  p.Wojewodztwo = QStringLiteral("W");
  p.Plec = QStringLiteral("K");
  p.Szkola = QStringLiteral("P");
  p.SzkolaNr = 12;
  p.Kod = QStringLiteral("00-950");
  p.Zamieszkanie = QStringLiteral("2");
  p.Ocena = QStringLiteral("4");
  p.Powtarza = QStringLiteral("N");
  a.Pyt1 = a.Pyt2 = a.Pyt4 = a.Pyt6 = QStringLiteral("A");
  a.Pyt3 = QStringLiteral("B");
  a.Pyt5 = QStringLiteral("C");
  a.Kalib = a.TonalL = a.TonalR = a.BID_Y = a.BID_Z = QStringLiteral("1");
  a.BID_X = QStringLiteral("2");
  a.TestWord = 80;
  a.TestIlustr = 75;
  a.DataBad = QStringLiteral("2026-05-04");
}

// One result judged from its stored codes: what storing the finding with
// each imported result costs.
void JudgeOneResult(benchmark::State& state) {
  TPerson p;
  TAudimo a;
  sampleHearing(p, a);
  for (auto _ : state) benchmark::DoNotOptimize(findings::judge(p, a));
}
BENCHMARK(JudgeOneResult)->Unit(benchmark::kMicrosecond);

// One result's finding in the words of its filled report form: what each
// referral costs.
void FindingWordsOfOneResult(benchmark::State& state) {
  reports::FindingReader reader;
  TPerson p;
  TAudimo a;
  sampleHearing(p, a);
  for (auto _ : state) benchmark::DoNotOptimize(reader.hearing(p, a).state);
}
BENCHMARK(FindingWordsOfOneResult)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);  // fonts for painting the pages
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
