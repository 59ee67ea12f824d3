// The database window over a large database (ORBANTA_BENCH_DB), each
// measurement beside hand-written indexed queries for the same answer.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QThread>
#include <cstdio>
#include <memory>

#include "ClickableLineEdit.h"
#include "DataGrid.h"
#include "HandWritten.h"
#include "TFDataBase.h"
#include "db/Schema.h"
#include "db/TDM.h"
#include "db/TableGridModel.h"

namespace {

constexpr int kScreenful = 12;  // rows the person grid shows at once

QString databasePath() { return qEnvironmentVariable("ORBANTA_BENCH_DB"); }

// Peak resident memory of the process so far, in megabytes.
double peakMegabytes() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
  return 0;
}

// Lays the window out and paints it whole, as showing it on a screen would:
// every grid reads the rows it shows.
void paint(QWidget* window) {
  QCoreApplication::processEvents();
  benchmark::DoNotOptimize(window->grab());
}

// Statements the window's own connection ran so far: on a server, each is a
// round trip (a statement met the first time is prepared in one more).
quint64 statementsOf(TDM& dm) { return dm.connection().statementsRun(); }

struct OpenWindow {
  std::unique_ptr<TDM> dm;
  std::unique_ptr<TFDataBase> window;

  OpenWindow() {
    dm = std::make_unique<TDM>(databasePath());
    window = std::make_unique<TFDataBase>(dm->connection());
    window->show();
    paint(window.get());
  }
  qint64 rowsRead() const {
    qint64 n = 0;
    for (DataGrid* g : {window->PersonGrid, window->AudimoGrid, window->VisimoGrid, window->FonimoGrid})
      n += g->gridModel()->rowsRead();
    return n;
  }
};

// Lets the count of the person grid arrive (on a server it is made on
// another connection) before the next step.
void waitForCountOf(TFDataBase& window) {
  QAbstractItemModel* m = window.PersonGrid->model();
  QElapsedTimer waited;
  waited.start();
  while (m->canFetchMore(QModelIndex()) && waited.elapsed() < 60000) {
    QCoreApplication::processEvents();
    QThread::usleep(100);
  }
  QCoreApplication::processEvents();
}

void waitForCount(OpenWindow& w) { waitForCountOf(*w.window); }

std::unique_ptr<OpenWindow> sharedWindow;  // ended before the application

OpenWindow& shared() {
  if (!sharedWindow) sharedWindow = std::make_unique<OpenWindow>();
  return *sharedWindow;
}

// Reads what each grid shows at the top, as painting it would, without painting.
void readVisibleRows(OpenWindow& w) {
  for (DataGrid* g : {w.window->PersonGrid, w.window->AudimoGrid, w.window->VisimoGrid, w.window->FonimoGrid}) {
    QAbstractItemModel* m = g->model();
    const int rows = std::min(m->rowCount(), kScreenful + 2);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < m->columnCount(); ++c) benchmark::DoNotOptimize(m->data(m->index(r, c)));
  }
}

struct SearchCase {
  const char* name;
  const char* pesel;
  const char* imie;
  const char* nazwisko;
};

const SearchCase kSearches[] = {
    {"pesel 920315", "920315", "", ""},  {"imie Zofia", "", "Zofia", ""}, {"nazwisko Kowalsk", "", "", "Kowalsk"},
    {"nazwisko ł (broad)", "", "", "ł"}, {"all three", "9", "ł", "w"},
};

// Opening the window on the program's connection, up to its first screenful
// painted and its rows counted. The program builds the window when it starts
// (on the connection it opens then) and shows it when asked: the building is
// not timed, only the showing.
void BM_OpenWindow(benchmark::State& state) {
  qint64 rows = 0;
  quint64 statements = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto dm = std::make_unique<TDM>(databasePath());
    auto window = std::make_unique<TFDataBase>(dm->connection());
    const quint64 before = statementsOf(*dm);
    state.ResumeTiming();
    window->show();
    paint(window.get());
    waitForCountOf(*window);
    state.PauseTiming();
    rows = 0;
    for (DataGrid* g : {window->PersonGrid, window->AudimoGrid, window->VisimoGrid, window->FonimoGrid})
      rows += g->gridModel()->rowsRead();
    statements = statementsOf(*dm) - before;
    window.reset();
    dm.reset();
    state.ResumeTiming();
  }
  state.counters["rows_read"] = static_cast<double>(rows);
  state.counters["statements"] = static_cast<double>(statements);
  state.counters["peak_MB"] = peakMegabytes();
}

// Opening the window again, as the program does every time after the first:
// the same window shown again, its statements prepared already.
void BM_OpenWindowAgain(benchmark::State& state) {
  TDM dm(databasePath());
  TFDataBase window(dm.connection());
  window.show();
  paint(&window);
  waitForCountOf(window);
  quint64 statements = 0;
  for (auto _ : state) {
    state.PauseTiming();
    window.hide();
    QCoreApplication::processEvents();
    const quint64 before = statementsOf(dm);
    state.ResumeTiming();
    window.show();
    paint(&window);
    waitForCountOf(window);
    statements = statementsOf(dm) - before;
  }
  state.counters["statements"] = static_cast<double>(statements);
}

// Building the window on a fresh connection, as the program does when it
// starts (not timed above): its tables find their first rows, reading the
// grids' first pages along.
void BM_BuildWindow(benchmark::State& state) {
  quint64 statements = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto dm = std::make_unique<TDM>(databasePath());
    const quint64 before = statementsOf(*dm);
    state.ResumeTiming();
    auto window = std::make_unique<TFDataBase>(dm->connection());
    state.PauseTiming();
    statements = statementsOf(*dm) - before;
    window.reset();
    dm.reset();
    state.ResumeTiming();
  }
  state.counters["statements"] = static_cast<double>(statements);
}

// Connecting to the database as the program does when it starts.
void BM_Connect(benchmark::State& state) {
  quint64 statements = 0;
  for (auto _ : state) {
    TDM dm(databasePath());
    statements = statementsOf(dm);
  }
  state.counters["statements"] = static_cast<double>(statements);
}

void BM_OpenWindow_HandWritten(benchmark::State& state) {
  long trips = 0;
  for (auto _ : state) {
    auto hw = HandWritten::open(databasePath());
    int count = 0;
    const QString first = hw->personList({}, {}, {}, kScreenful, &count);
    benchmark::DoNotOptimize(hw->resultsOf(first));
    trips = hw->roundTrips();
  }
  state.counters["round_trips"] = static_cast<double>(trips);
}

void setSearch(OpenWindow& w, const SearchCase& c) {
  w.window->ClearBtnClick();
  w.window->PESELEdit->setText(QString::fromUtf8(c.pesel));
  w.window->ImieEdit->setText(QString::fromUtf8(c.imie));
  w.window->NazwiskoEdit->setText(QString::fromUtf8(c.nazwisko));
  paint(w.window.get());
}

// The shared window with the edits of the benchmark's search case filled in.
OpenWindow& searchSet(benchmark::State& state) {
  const SearchCase& c = kSearches[state.range(0)];
  OpenWindow& w = shared();
  state.SetLabel(QString::fromUtf8(c.name).toStdString());
  setSearch(w, c);
  return w;
}

// From the search to the first screenful painted: what the operator waits
// for. The count arrives afterwards (not measured here, see BM_SearchCounted).
// db_ms and paint_ms split each step: the search and reading the rows the
// grids show, then painting them.
void BM_Search(benchmark::State& state) {
  OpenWindow& w = searchSet(state);
  double dbMs = 0;
  double paintMs = 0;
  quint64 statements = 0;
  QElapsedTimer clock;
  for (auto _ : state) {
    const quint64 before = statementsOf(*w.dm);
    clock.start();
    w.window->SearchBtnClick();
    readVisibleRows(w);
    const qint64 db = clock.nsecsElapsed();
    benchmark::DoNotOptimize(w.window->grab());
    paintMs += static_cast<double>(clock.nsecsElapsed() - db) / 1e6;
    dbMs += static_cast<double>(db) / 1e6;
    state.PauseTiming();
    statements += statementsOf(*w.dm) - before;
    waitForCount(w);  // the count arrives
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["db_ms"] = dbMs / n;
  state.counters["paint_ms"] = paintMs / n;
  state.counters["statements"] = static_cast<double>(statements) / n;
  state.counters["found"] = w.window->PersonGrid->gridModel()->recordCount();
}

// The search answered and the rows the four grids show read, the views
// laid out, in a loop without painting, as the hand-written queries run: the
// part of BM_Search that they stand beside. (Painting between the searches
// leaves the processor's caches cold; BM_Search's db_ms has that cost.) The
// counts are left to the next benchmark's event loop, where they are dropped.
void BM_SearchAnswer(benchmark::State& state) {
  OpenWindow& w = searchSet(state);
  for (auto _ : state) {
    w.window->SearchBtnClick();
    readVisibleRows(w);
    state.PauseTiming();
    waitForCount(w);  // a server's count is not left running into the next search
    state.ResumeTiming();
  }
  state.counters["found"] = w.window->PersonGrid->gridModel()->recordCount();
  paint(w.window.get());
}

// From the search to the count in place and the window painted again.
void BM_SearchCounted(benchmark::State& state) {
  OpenWindow& w = searchSet(state);
  for (auto _ : state) {
    w.window->SearchBtnClick();
    benchmark::DoNotOptimize(w.window->grab());
    waitForCount(w);
    paint(w.window.get());
  }
  state.counters["found"] = w.window->PersonGrid->gridModel()->recordCount();
}

// The first screenful and the first person's results by hand, in one read
// transaction; `count` (may be null) also counts the matches.
void answerByHand(HandWritten* hw, const SearchCase& c, int* count) {
  hw->begin();
  const QString first =
      hw->personList(schema::fold(QString::fromUtf8(c.pesel)), schema::fold(QString::fromUtf8(c.imie)),
                     schema::fold(QString::fromUtf8(c.nazwisko)), kScreenful, count);
  benchmark::DoNotOptimize(hw->resultsOf(first));
  hw->end();
}

// The same first screenful (and the first person's results) by hand.
void BM_Search_HandWritten(benchmark::State& state) {
  const SearchCase& c = kSearches[state.range(0)];
  state.SetLabel(QString::fromUtf8(c.name).toStdString());
  auto hw = HandWritten::open(databasePath());
  for (auto _ : state) {
    answerByHand(hw.get(), c, nullptr);
  }
  state.counters["round_trips"] = static_cast<double>(hw->roundTrips()) / static_cast<double>(state.iterations());
}

// The same, the window painted between the answers (untimed) as in BM_Search:
// the yardstick of its db_ms, with the processor's caches as cold.
void BM_SearchAfterPaint_HandWritten(benchmark::State& state) {
  const SearchCase& c = kSearches[state.range(0)];
  state.SetLabel(QString::fromUtf8(c.name).toStdString());
  OpenWindow& w = shared();
  auto hw = HandWritten::open(databasePath());
  for (auto _ : state) {
    answerByHand(hw.get(), c, nullptr);
    state.PauseTiming();
    benchmark::DoNotOptimize(w.window->grab());
    state.ResumeTiming();
  }
}

// The same with the count.
void BM_SearchCounted_HandWritten(benchmark::State& state) {
  const SearchCase& c = kSearches[state.range(0)];
  state.SetLabel(QString::fromUtf8(c.name).toStdString());
  auto hw = HandWritten::open(databasePath());
  int count = 0;
  for (auto _ : state) {
    answerByHand(hw.get(), c, &count);
  }
  state.counters["found"] = count;
}

// Painting the whole window with nothing to read: the part of each
// measurement above that is drawing, not the database.
void BM_PaintOnly(benchmark::State& state) {
  OpenWindow& w = shared();
  paint(w.window.get());
  for (auto _ : state) paint(w.window.get());
}

void BM_MoveToAnotherPerson(benchmark::State& state) {
  OpenWindow& w = shared();
  w.window->ClearBtnClick();
  paint(w.window.get());
  DataGrid* grid = w.window->PersonGrid;
  int row = 0;
  const qint64 before = w.rowsRead();
  const quint64 statementsBefore = statementsOf(*w.dm);
  for (auto _ : state) {
    row = row == 5 ? 6 : 5;
    grid->setCurrentIndex(grid->model()->index(row, 0));
    paint(w.window.get());
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["rows_read_per_move"] = static_cast<double>(w.rowsRead() - before) / n;
  state.counters["statements"] = static_cast<double>(statementsOf(*w.dm) - statementsBefore) / n;
}

void BM_MoveToAnotherPerson_HandWritten(benchmark::State& state) {
  auto hw = HandWritten::open(databasePath());
  int count = 0;
  hw->personList({}, {}, {}, kScreenful, &count);
  const QString ids[2] = {hw->personList({}, {}, {}, 1, &count), hw->lastPersons(1)};
  int i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(hw->resultsOf(ids[i++ % 2]));
}

void BM_JumpToLastRow(benchmark::State& state) {
  OpenWindow& w = shared();
  w.window->ClearBtnClick();
  DataGrid* grid = w.window->PersonGrid;
  qint64 read = 0;
  quint64 statements = 0;
  for (auto _ : state) {
    state.PauseTiming();
    w.dm->connection().changed();  // every grid forgets what it read
    grid->scrollToTop();
    grid->setCurrentIndex(grid->model()->index(0, 0));
    paint(w.window.get());
    const qint64 before = w.rowsRead();
    const quint64 statementsBefore = statementsOf(*w.dm);
    state.ResumeTiming();
    const int last = grid->model()->rowCount() - 1;
    grid->setCurrentIndex(grid->model()->index(last, 0));
    grid->scrollToBottom();
    paint(w.window.get());
    state.PauseTiming();
    read = w.rowsRead() - before;
    statements = statementsOf(*w.dm) - statementsBefore;
    state.ResumeTiming();
  }
  state.counters["rows_read"] = static_cast<double>(read);
  state.counters["statements"] = static_cast<double>(statements);
}

void BM_JumpToLastRow_HandWritten(benchmark::State& state) {
  auto hw = HandWritten::open(databasePath());
  for (auto _ : state) benchmark::DoNotOptimize(hw->resultsOf(hw->lastPersons(kScreenful)));
}

void searchCases(benchmark::internal::Benchmark* b) {
  for (int i = 0; i < static_cast<int>(std::size(kSearches)); ++i) b->Arg(i);
}

}  // namespace

BENCHMARK(BM_Connect)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenWindow)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenWindowAgain)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BuildWindow)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenWindow_HandWritten)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Search)->Apply(searchCases)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchAnswer)->Apply(searchCases)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Search_HandWritten)->Apply(searchCases)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchAfterPaint_HandWritten)->Apply(searchCases)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchCounted)->Apply(searchCases)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchCounted_HandWritten)->Apply(searchCases)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveToAnotherPerson)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveToAnotherPerson_HandWritten)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JumpToLastRow)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_JumpToLastRow_HandWritten)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const bool server = databasePath().startsWith(QLatin1String("postgresql://"));
  if (databasePath().isEmpty() || (!server && !QFile::exists(databasePath()))) {
    std::fputs("bench_dbwindow: set ORBANTA_BENCH_DB to a database made by orbanta-bench-db\n", stderr);
    return 2;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  sharedWindow.reset();
  return 0;
}
