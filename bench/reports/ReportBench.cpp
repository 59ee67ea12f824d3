/*
 * Times the making of report pages from fixed records, with no database involved. Three benchmarks
 * run the path from filling a form to a finished PDF, one for each screening system, while Fill
 * and PageImage150Dpi look at single steps: filling alone, and painting a page that is already
 * filled. Forms are created inside the benchmark bodies, so they come after the QGuiApplication
 * that main sets up first.
 */
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "reports/PagePainter.h"
#include "reports/TAudimoRaport.h"
#include "reports/TFonimoRaport.h"
#include "reports/TVisimoRaport.h"

namespace {

// The names mix in Polish letters, so the report text goes beyond ASCII.
TPerson person() {
  TPerson p;
  p.Imie = QStringLiteral("Małgorzata");
  p.Nazwisko = QStringLiteral("Śliwińska-Żółć");
  p.PESEL = QStringLiteral("95061512345");
  p.Wojewodztwo = QStringLiteral("D");
  p.Plec = QStringLiteral("K");
  p.Szkola = QStringLiteral("P");
  p.SzkolaNr = 12;
  p.Kod = QStringLiteral("50-123");
  p.Zamieszkanie = QStringLiteral("0");
  p.Ocena = QStringLiteral("5");
  p.Powtarza = QStringLiteral("T");
  p.S = p.W = p.M = 1;
  return p;
}

TAudimo hearing() {
  TAudimo a;
  a.Nr = 1;
  a.SID = QStringLiteral("3");
  a.Pyt1 = a.Pyt2 = a.Pyt3 = a.Pyt4 = a.Pyt5 = a.Pyt6 = QStringLiteral("B");
  a.TestWord = 82.5F;
  a.TestIlustr = 66.7F;
  a.BID_X = QStringLiteral("0");
  a.BID_Y = QStringLiteral("1");
  a.BID_Z = QStringLiteral("3");
  a.Kalib = QStringLiteral("1");
  a.DataBad = QStringLiteral("2005-03-07");
  return a;
}

TVisimo vision() {
  TVisimo v;
  v.Nr = 1;
  v.Pyt1 = v.Pyt2 = v.Pyt3 = v.Pyt4 = v.Pyt5 = v.Pyt6 = QStringLiteral("A");
  v.Kontrast = QStringLiteral("57435743");
  v.Dalton = QStringLiteral("x91");
  v.Anaglif = QStringLiteral("5");
  return v;
}

TFonimo speech() {
  TFonimo f;
  f.Nr = 1;
  f.Pyt1 = f.Pyt2 = f.Pyt3 = f.Pyt4 = f.Pyt5 = f.Pyt6 = f.Pyt7 = f.Pyt8 = f.Pyt9 = f.Pyt10 = QStringLiteral("1");
  f.Wyniki = QStringLiteral("01221100");
  return f;
}

// One report as the preview and orbanta-cli report make it: fill, then the whole page as PDF.
template <typename Form, typename Result>
void FillAndPdf(benchmark::State& state, Result (*make)()) {
  // The form is built once and refilled in each round, so its construction stays out of the time;
  // FillReport comes first so that the PDF shows this round's values.
  Form form;
  const TPerson p = person();
  const Result r = make();
  for (auto _ : state) {
    form.FillReport(&p, &r);
    benchmark::DoNotOptimize(reports::renderPdf(form.page(), form.title()));
  }
}

void Fill(benchmark::State& state) {
  TFonimoRaport form;
  const TPerson p = person();
  const TFonimo r = speech();
  for (auto _ : state) benchmark::DoNotOptimize(form.FillReport(&p, &r));
}

void PageImage150Dpi(benchmark::State& state) {
  TVisimoRaport form;
  const TPerson p = person();
  const TVisimo r = vision();
  // Filled once before the loop, so only the painting is timed.
  form.FillReport(&p, &r);
  for (auto _ : state) benchmark::DoNotOptimize(reports::renderPage(form.page(), 150));
}

void HearingToPdf(benchmark::State& state) { FillAndPdf<TAudimoRaport, TAudimo>(state, hearing); }
void VisionToPdf(benchmark::State& state) { FillAndPdf<TVisimoRaport, TVisimo>(state, vision); }
void SpeechToPdf(benchmark::State& state) { FillAndPdf<TFonimoRaport, TFonimo>(state, speech); }

}  // namespace

BENCHMARK(HearingToPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(VisionToPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(SpeechToPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(Fill)->Unit(benchmark::kMicrosecond);
BENCHMARK(PageImage150Dpi)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  // Qt picks its platform plugin while QGuiApplication is constructed, so this must come first; a
  // value already set by the caller is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  // Initialize takes the flags it knows out of argv, so an argument left after the program name is
  // an unknown option and ends the run.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
