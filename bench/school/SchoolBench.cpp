// Statistics, referrals and many report pages at a million persons.
// ORBANTA_BENCH_DB names a database made by make-school-db.sh.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <memory>

#include "db/TDM.h"
#include "findings/Judge.h"
#include "reports/Findings.h"
#include "reports/PagePainter.h"
#include "school/BatchReports.h"
#include "school/Referrals.h"
#include "school/Statistics.h"

namespace {

TDM& database() {
  static std::unique_ptr<TDM> dm = std::make_unique<TDM>(qEnvironmentVariable("ORBANTA_BENCH_DB"),
                                                         TDM::kDefaultBusyTimeoutMs, DbConnection::Access::ReadOnly);
  return *dm;
}

// The school of the first person: about 500 children.
school::Choice oneSchool() {
  const QList<QVariantList> rows =
      database().connection().select(QStringLiteral("SELECT Szkola, SzkolaNr, Kod FROM person ORDER BY Id LIMIT 1"));
  school::Choice c;
  c.szkola = rows.value(0).value(0).toString();
  c.szkolaNr = rows.value(0).value(1).toInt();
  c.kod = rows.value(0).value(2).toString();
  return c;
}

void StatisticsWholeDatabase(benchmark::State& state) {
  for (auto _ : state) {
    const school::Statistics s =
        school::computeStatistics(database().connection(), {}, static_cast<school::GroupBy>(state.range(0)));
    benchmark::DoNotOptimize(s.total.children);
  }
}
BENCHMARK(StatisticsWholeDatabase)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);

void StatisticsOneSchool(benchmark::State& state) {
  const school::Choice c = oneSchool();
  for (auto _ : state) {
    const school::Statistics s = school::computeStatistics(database().connection(), c, school::GroupBy::Sex);
    benchmark::DoNotOptimize(s.total.children);
  }
}
BENCHMARK(StatisticsOneSchool)->Unit(benchmark::kMillisecond);

void ReferralsOneSchool(benchmark::State& state) {
  const school::Choice c = oneSchool();
  for (auto _ : state) benchmark::DoNotOptimize(school::findReferrals(database().connection(), c).size());
}
BENCHMARK(ReferralsOneSchool)->Unit(benchmark::kMillisecond);

// 500 report pages: the first children's results, filled and written as one PDF.
void FiveHundredPagesToPdf(benchmark::State& state) {
  school::Choice c;
  c.bySelection = true;
  const QList<QVariantList> rows =
      database().connection().select(QStringLiteral("SELECT Id FROM person ORDER BY Id LIMIT 600"));
  for (const QVariantList& r : rows) c.ids << r.value(0).toString();
  for (auto _ : state) {
    school::Batch batch = school::buildBatch(database().connection(), c, {});
    batch.pages.resize(std::min<qsizetype>(batch.pages.size(), 500));
    const QByteArray pdf = reports::renderPdf(batch.pages, QStringLiteral("Wyniki badań"));
    state.counters["pages"] = static_cast<double>(batch.pages.size());
    state.counters["MB"] = pdf.size() / 1e6;
  }
}
BENCHMARK(FiveHundredPagesToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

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
