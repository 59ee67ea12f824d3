#include "school/BatchReports.h"

#include <QHash>
#include <algorithm>
#include <numeric>
#include <vector>

#include "db/DbConnection.h"
#include "reports/ReportFillError.h"
#include "reports/TAudimoRaport.h"
#include "reports/TFonimoRaport.h"
#include "reports/TVisimoRaport.h"
#include "school/PageStore.h"

namespace school {

PageFiller::PageFiller()
    : audimo_(std::make_unique<TAudimoRaport>()),
      visimo_(std::make_unique<TVisimoRaport>()),
      fonimo_(std::make_unique<TFonimoRaport>()) {}

PageFiller::~PageFiller() = default;

std::optional<reports::ReportPage> PageFiller::fill(const Examination& e, QString* error) {
  try {
    return withResult(e, [&](const auto& result) {
      // The record's type selects the form. The form serves the next result too, so its page is
      // returned as a separate value.
      auto& form = formOf(result);
      form.FillReport(&e.person, &result);
      return std::optional<reports::ReportPage>(form.page());
    });
  } catch (const ReportFillError& err) {
    *error = err.message();
  }
  return std::nullopt;
}

QString failureText(const BatchFailure& f) {
  return QStringLiteral("%1 (%2), %3 nr %4: %5")
      .arg(f.id, f.name, systemWord(f.system), QString::number(f.nr), f.reason);
}

namespace {

// Raised inside the reading when the caller asks to stop.
struct Stopped {};

// A result read: whose, of which of the systems asked for, and where it is kept.
struct Kept {
  int child;       // in the order met
  int systemRank;  // the system's place in BatchOptions::systems
  qint64 place;
};

// Reads the chosen results into the store, in the order of the pages: child by
// child in the grid's order, then by system as asked, then by number.
std::vector<Kept> readInOrder(DbConnection& db, const Choice& choice, const BatchOptions& options, PageStore& store,
                              const BatchHooks& hooks) {
  QHash<QString, int> children;
  QStringList ids;
  std::vector<Kept> kept;
  {
    // The systems see one state of the tables.
    DbConnection::ReadTogether together(db);
    const Choice chosen = chosenOnce(db, choice);
    for (qsizetype rank = 0; rank < options.systems.size(); ++rank) {
      forEachResult(db, chosen, options.systems[rank], !options.allResults, [&](const Examination& e) {
        if (hooks.stopRequested && hooks.stopRequested()) throw Stopped{};
        auto child = children.constFind(e.person.Id);
        if (child == children.cend()) {
          child = children.insert(e.person.Id, static_cast<int>(ids.size()));
          ids << e.person.Id;
        }
        kept.push_back({*child, static_cast<int>(rank), store.append(e)});
      });
    }
  }
  // Each child's rank in the grid's order (by Id); a system's results come by number.
  std::vector<int> order(ids.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](int a, int b) { return ids[a] < ids[b]; });
  std::vector<int> rankOf(ids.size());
  for (std::size_t i = 0; i < order.size(); ++i) rankOf[order[i]] = static_cast<int>(i);
  std::stable_sort(kept.begin(), kept.end(), [&](const Kept& a, const Kept& b) {
    if (a.child != b.child) return rankOf[a.child] < rankOf[b.child];
    return a.systemRank < b.systemRank;
  });
  return kept;
}

}  // namespace

bool collectBatch(DbConnection& db, const Choice& choice, const BatchOptions& options, PageStore& store,
                  QList<BatchFailure>* failures, const BatchHooks& hooks) {
  try {
    const std::vector<Kept> kept = readInOrder(db, choice, options, store, hooks);
    const int total = static_cast<int>(kept.size());
    QList<qint64> pages;
    PageFiller filler;
    int done = 0;
    for (const Kept& k : kept) {
      if (hooks.stopRequested && hooks.stopRequested()) throw Stopped{};
      const Examination e = store.read(k.place);
      QString error;
      if (std::optional<reports::ReportPage> page = filler.fill(e, &error)) {
        pages << k.place;
        if (hooks.filled) hooks.filled(*page);
      } else {
        *failures << BatchFailure{e.person.Id, e.person.Imie + QLatin1Char(' ') + e.person.Nazwisko, e.system(), e.nr(),
                                  error};
      }
      if (hooks.progress) hooks.progress(++done, total);
    }
    store.setPages(std::move(pages));
  } catch (const Stopped&) {
    store.setPages({});
    return false;
  }
  return true;
}

Batch buildBatch(DbConnection& db, const Choice& choice, const BatchOptions& options,
                 const std::function<void(int, int)>& progress) {
  Batch batch;
  PageStore store(PageStore::Backing::Memory);
  QString error;
  store.open(&error);
  collectBatch(db, choice, options, store, &batch.failures,
               {progress, {}, [&](const reports::ReportPage& page) { batch.pages << page; }});
  return batch;
}

}  // namespace school
