// Result lines parsed per second for each format (items_per_second), with
// fresh records for every line as the import creates them.
#include <benchmark/benchmark.h>

#include <QLocale>
#include <cstdio>
#include <cstdlib>

#include "SyntheticLines.h"
#include "results/Parsers.h"

namespace {

constexpr int kLineCount = 1024;

// A benchmark of rejected lines would measure the wrong path: every line must
// be well formed before any is timed.
template <class Result>
QStringList checked(const QStringList& lines, bool (*parse)(TPerson&, Result&, const QString&)) {
  for (const QString& line : lines) {
    TPerson person;
    Result result;
    if (!parse(person, result, line)) {
      std::fprintf(stderr, "synthetic line refused: %s\n", qPrintable(line));
      std::abort();
    }
  }
  return lines;
}

template <class Result>
void parseLines(benchmark::State& state, const QStringList& lines, bool (*parse)(TPerson&, Result&, const QString&)) {
  qsizetype i = 0;
  for (auto _ : state) {
    TPerson person;
    Result result;
    benchmark::DoNotOptimize(parse(person, result, lines[i]));
    benchmark::DoNotOptimize(person);
    benchmark::DoNotOptimize(result);
    i = (i + 1) % lines.size();
  }
  state.SetItemsProcessed(state.iterations());
}

// The hearing parser reads its scores in the system's regional settings, so
// the lines are written with that decimal separator.
void BM_ParseAudimoLine(benchmark::State& state) {
  static const QStringList lines =
      checked<TAudimo>(syntheticAudimoLines(kLineCount, QLocale::system().decimalPoint()), ParseAudimoLine);
  parseLines<TAudimo>(state, lines, ParseAudimoLine);
}

void BM_ParseVisimoLine(benchmark::State& state) {
  static const QStringList lines = checked<TVisimo>(syntheticVisimoLines(kLineCount), ParseVisimoLine);
  parseLines<TVisimo>(state, lines, ParseVisimoLine);
}

void BM_ParseFonimoLine(benchmark::State& state) {
  static const QStringList lines = checked<TFonimo>(syntheticFonimoLines(kLineCount), ParseFonimoLine);
  parseLines<TFonimo>(state, lines, ParseFonimoLine);
}

BENCHMARK(BM_ParseAudimoLine);
BENCHMARK(BM_ParseVisimoLine);
BENCHMARK(BM_ParseFonimoLine);

}  // namespace

BENCHMARK_MAIN();
