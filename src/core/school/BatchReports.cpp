/*
 * Turns a choice of children into report pages in two phases: the results are first collected by
 * system and child, then each is filled through PageFiller. Collecting everything first gives the
 * total that progress needs. A result that raises ReportFillError becomes a BatchFailure and the
 * batch goes on; any other exception ends it.
 */
#include "school/BatchReports.h"

#include <QHash>

#include "db/DbConnection.h"
#include "reports/ReportFillError.h"
#include "reports/TAudimoRaport.h"
#include "reports/TFonimoRaport.h"
#include "reports/TVisimoRaport.h"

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

Batch buildBatch(DbConnection& db, const Choice& choice, const BatchOptions& options,
                 const std::function<void(int, int)>& progress) {
  // Each system's results by child, then the children in the grid's order.
  QStringList order;
  QHash<QString, QList<Examination>> bySystem[3];
  int total = 0;
  {
    // The systems see one state of the tables.
    DbConnection::ReadTogether together(db);
    const Choice chosen = chosenOnce(db, choice);
    for (const System s : options.systems) {
      forEachResult(db, chosen, s, !options.allResults, [&](const Examination& e) {
        QList<Examination>& list = bySystem[static_cast<int>(s)][e.person.Id];
        // A child is added once per system with results, so one with hearing and vision results
        // stands here twice until the duplicates are erased.
        if (list.isEmpty()) order << e.person.Id;
        list << e;
        ++total;
      });
    }
  }
  // std::unique removes only neighbouring equals, so sorting must come first. Ids compare as text:
  // "10" comes before "9".
  std::sort(order.begin(), order.end());
  order.erase(std::unique(order.begin(), order.end()), order.end());

  Batch batch;
  PageFiller filler;
  int done = 0;
  for (const QString& id : order) {
    for (const System s : options.systems) {
      for (const Examination& e : bySystem[static_cast<int>(s)].value(id)) {
        QString error;
        if (std::optional<reports::ReportPage> page = filler.fill(e, &error))
          batch.pages << std::move(*page);
        else
          batch.failures << BatchFailure{id, e.person.Imie + QLatin1Char(' ') + e.person.Nazwisko, s, e.nr(), error};
        // Failures count as well: with three results and one failure the last call is still (3,
        // 3).
        if (progress) progress(++done, total);
      }
    }
  }
  return batch;
}

}  // namespace school
