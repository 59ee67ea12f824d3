#include "db/BackgroundPageReader.h"
#include "db/DbConnection.h"
#include "db/TableGridModel.h"

#include <utility>

// The pages of a grid read on a thread of their own (TableGridModel::readPagesElsewhere).

void TableGridModel::readPagesElsewhere(const QString& databasePath) {
  // A reader replaced drops the page it was reading (its answer never comes).
  pageReader_.reset();
  readingPage_ = -1;
  droppedPages_ << std::exchange(wantedPages_, {});
  pageReader_ = std::make_unique<BackgroundPageReader>(
      databasePath, DbConnection::kDefaultBusyTimeoutMs,
      [this](QList<QVariantList> rows, const QString& error) { pageArrived(std::move(rows), error); });
}

void TableGridModel::readElsewhere(int index) const {
  if (index == readingPage_ && readingGeneration_ == generation_) return;
  if (readingPage_ >= 0) {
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
  PageRequest request{&definition(), detail_,         reader_.range(), reader_.conditions(), reader_.filtered(),
                      plan->anchor,  plan->direction, plan->skip,      plan->count,          fields_};
  pageReader_->read(std::move(request));
}

void TableGridModel::pageArrived(QList<QVariantList> rows, const QString& error) {
  const int index = readingPage_;
  readingPage_ = -1;
  // Read before a write or another filter: the rows shown now are others.
  const bool current = readingGeneration_ == generation_ && !pages_.contains(index);
  if (current && !error.isEmpty()) {
    noteFailure(error);
  } else if (current) {
    Page p = pageOfRows(std::move(rows), readingPlan_.direction);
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
