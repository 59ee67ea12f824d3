#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/TableGridModel.h"

#include <utility>

// The pages of a grid read on a thread of their own (TableGridModel::readPagesElsewhere).

void TableGridModel::readPagesElsewhere(const QString& databasePath) {
  pagesPath_ = databasePath;
  pageWork_ = std::make_unique<tasks::BackgroundWork<QList<QVariantList>>>();
  pageWork_->onFinished([this] { pageArrived(); });
}

void TableGridModel::readElsewhere(int index) const {
  if (index == readingPage_ && readingGeneration_ == generation_) return;
  if (pageWork_->isRunning()) {
    // After the one under way; of many asked for while scrolling, the latest.
    constexpr qsizetype kWanted = 4;
    if (wantedPages_.contains(index)) return;
    wantedPages_ << index;
    if (wantedPages_.size() > kWanted) droppedPages_ << wantedPages_.takeFirst();
    return;
  }
  const std::optional<PagePlan> plan = planPage(index);
  if (!plan || plan->fromFirstRows) return;
  readingPage_ = index;
  readingGeneration_ = generation_;
  readingPlan_ = *plan;
  // Everything the work needs is copied: the model may change while it runs.
  pageWork_->start([path = pagesPath_, def = &definition(), detail = detail_, range = reader_.range(),
                    conditions = reader_.conditions(), filtered = reader_.filtered(), plan = *plan,
                    fields = fields_](tasks::WorkControl&) {
    DbConnection db(path, DbConnection::kDefaultBusyTimeoutMs, DbConnection::Access::ReadOnly);
    KeysetPageReader reader(db, *def, detail);
    reader.setRange(range);
    reader.setConditions(conditions);
    reader.setFiltered(filtered);
    return reader.rowsNear(plan.anchor, plan.direction, plan.skip, plan.count, fields);
  });
}

void TableGridModel::pageArrived() {
  const int index = readingPage_;
  readingPage_ = -1;
  // Read before a write or another filter: the rows shown now are others.
  const bool current = readingGeneration_ == generation_ && !pages_.contains(index);
  if (current && pageWork_->failed()) {
    noteFailure(pageWork_->error());
  } else if (current && pageWork_->hasOutcome()) {
    Page p = pageOfRows(pageWork_->takeOutcome(), readingPlan_.direction);
    if (!p.keys.isEmpty()) {
      const int first = index * pageSize_;
      const int last = std::min(first + static_cast<int>(p.keys.size()), rowCount()) - 1;
      evictPages();
      pages_.insert(index, std::move(p));
      if (first <= last) Q_EMIT dataChanged(this->index(first, 0), this->index(last, columnCount() - 1));
    }
  }
  // Rows given up on ask again where a view still shows them.
  for (const int dropped : std::exchange(droppedPages_, {})) {
    const int first = dropped * pageSize_;
    const int last = std::min(first + pageSize_, rowCount()) - 1;
    if (first <= last) Q_EMIT dataChanged(this->index(first, 0), this->index(last, columnCount() - 1));
  }
  while (!wantedPages_.isEmpty()) {
    const int next = wantedPages_.takeFirst();
    if (pages_.contains(next)) continue;
    readElsewhere(next);
    break;
  }
}
