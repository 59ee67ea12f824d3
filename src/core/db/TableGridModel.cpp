#include "db/TableGridModel.h"

#include <QTimer>
#include <algorithm>

#include "db/BackgroundCounter.h"
#include "db/BackgroundPageReader.h"
#include "db/DbConnection.h"
#include "db/DbError.h"

TableGridModel::TableGridModel(DbConnection& db, const TableDef& def, bool detail, QList<GridColumn> columns,
                               QObject* parent)
    : QAbstractTableModel(parent), db_(db), reader_(db, def, detail), detail_(detail), columns_(std::move(columns)) {
  for (const GridColumn& c : columns_) fields_ << c.field;
  reader_.setHead(fields_, pageSize_);
  listenerId_ = db_.addListener([this] { databaseChanged(); });
  seenVersion_ = db_.version();
  // The first row becomes current at once, reading the first page along.
  try {
    placeCurrent(Place::First);
  } catch (const DbError& e) {
    noteFailure(e.message());
  }
}

TableGridModel::~TableGridModel() { db_.removeListener(listenerId_); }

void TableGridModel::setPageSize(int rows) {
  rows = std::max(1, rows);
  if (rows == pageSize_) return;
  pages_.clear();
  pageSize_ = rows;
  reader_.setHead(fields_, pageSize_);
}

// ---- following the database ----

void TableGridModel::databaseChanged() {
  if (holds_ > 0) {
    changedWhileHeld_ = true;
    return;
  }
  // Rows read at this version already (a placement refreshed before the writer told).
  if (db_.version() == seenVersion_ && !failed_) return;
  refresh(Place::Keep);
}

void TableGridModel::refresh(Place place) {
  const bool wasFailed = failed_;
  const std::optional<Key> before = current_;
  resetting_ = true;
  beginResetModel();
  pages_.clear();
  firstRows_ = {};
  count_ = -1;
  shown_ = -1;
  ++generation_;
  failed_ = false;
  lastError_.clear();
  seenVersion_ = db_.version();
  currentPlace_ = -1;
  wantedPages_.clear();
  droppedPages_.clear();
  QString failure;
  try {
    placeCurrent(place);
  } catch (const DbError& e) {
    failure = e.message();
  }
  endResetModel();
  resetting_ = false;
  if (!failure.isEmpty()) noteFailure(failure);
  rowCount();  // the first page, as a view would read it at once
  const int row = currentRow();
  if (row >= 0) Q_EMIT headerDataChanged(Qt::Vertical, row, row);
  Q_EMIT currentRowMoved(row);
  if (current_ != before) Q_EMIT currentChanged();
  // A read of the new rows that failed has told already.
  if (wasFailed && !failed_) Q_EMIT readFailureChanged();
}

bool TableGridModel::placeCurrent(Place place) {
  const std::optional<Key> before = current_;
  if (place == Place::Known && current_) return false;
  if (place != Place::First && current_) {
    if (reader_.contains(*current_)) return false;
    // The current row went away: the row after it takes its place, or else the one before.
    const Key gone = *current_;
    current_ = reader_.keyNear(gone, false);
    if (!current_) current_ = reader_.keyNear(gone, true);
  } else {
    current_ = reader_.keyNear(std::nullopt, false);
    if (current_) currentPlace_ = 0;
  }
  return current_ != before;
}

void TableGridModel::retry() {
  if (failed_) refresh(Place::Keep);
}

void TableGridModel::noteFailure(const QString& reason) const {
  const bool told = failed_ && lastError_ == reason;
  failed_ = true;
  lastError_ = reason;
  if (!told) Q_EMIT const_cast<TableGridModel*>(this)->readFailureChanged();
}

void TableGridModel::markCurrent(int row) const {
  if (row == currentPlace_) return;
  const int before = currentPlace_;
  currentPlace_ = row;
  auto* self = const_cast<TableGridModel*>(this);
  if (before >= 0 && before < rowCount()) Q_EMIT self->headerDataChanged(Qt::Vertical, before, before);
  if (row >= 0) Q_EMIT self->headerDataChanged(Qt::Vertical, row, row);
}

void TableGridModel::hold() { ++holds_; }

void TableGridModel::release() {
  if (holds_ == 0 || --holds_ > 0) return;
  const bool changed = changedWhileHeld_;
  const Place place = toFirstWhenReleased_ ? Place::First : Place::Keep;
  changedWhileHeld_ = toFirstWhenReleased_ = false;
  if (changed) refresh(place);
}

// ---- moving the current row ----

void TableGridModel::moveTo(const std::optional<Key>& key, int row) {
  if (key == current_) {
    if (row >= 0) markCurrent(row);
    return;
  }
  current_ = key;
  if (row < 0) {
    // Not known yet: found on the pages read or counted when asked for.
    const int before = currentPlace_;
    currentPlace_ = -1;
    if (before >= 0 && before < rowCount()) Q_EMIT headerDataChanged(Qt::Vertical, before, before);
    row = currentRow();
  } else {
    markCurrent(row);
  }
  Q_EMIT currentRowMoved(row);
  Q_EMIT currentChanged();
}

bool TableGridModel::gotoBookmark(const TBookmark& mark) {
  if (!mark.isValid() || mark.key.size() != definition().keyFields.size()) return false;
  // The current row is known to exist since the last write noticed.
  if (mark.key != current_ && !reader_.contains(mark.key)) return false;
  moveTo(mark.key, -1);
  return true;
}

bool TableGridModel::locate(const QString& field, const QVariant& value) {
  const std::optional<Key> k = reader_.firstWhere(field, value);
  if (!k) return false;
  moveTo(k, -1);
  return true;
}

void TableGridModel::placeOn(const QVariantList& key, bool knownToExist) {
  if (detail_ && (!range() || key.value(0).toString() != *range())) return;
  const bool mustLook = !knownToExist || filtered();
  if (mustLook && key != current_ && !reader_.contains(key)) return;
  if (db_.version() == seenVersion_) {
    moveTo(key, -1);
    return;
  }
  // Written and not yet told: read afresh at once, on the row written.
  const std::optional<Key> before = current_;
  current_ = key;
  if (holds_ > 0) {
    changedWhileHeld_ = true;
  } else {
    refresh(Place::Known);
  }
  if (before != current_) Q_EMIT currentChanged();
}

bool TableGridModel::countsElsewhere() const {
  return counter_ != nullptr && !detail_ && reader_.filtered() && !reader_.conditions().isEmpty();
}

int TableGridModel::recordCount() {
  // Written and not told yet (inside a transaction): counted as the database is now.
  if (db_.version() != seenVersion_) return reader_.count();
  if (!failed_ && count_ >= 0) return count_;
  const int n = reader_.count();
  if (!failed_ && shown_ >= 0) takeCount(n);
  return n;
}

void TableGridModel::setFilterText(const QString& text) {
  reader_.setFilterText(text);
  if (reader_.filtered()) refresh(Place::First);
}

void TableGridModel::setFiltered(bool on) {
  if (on == reader_.filtered()) return;
  reader_.setFiltered(on);
  refresh(on ? Place::First : Place::Keep);
}

void TableGridModel::setRange(std::optional<QString> masterId) {
  if (masterId == reader_.range()) return;
  reader_.setRange(std::move(masterId));
  if (holds_ > 0) {
    changedWhileHeld_ = toFirstWhenReleased_ = true;
    return;
  }
  refresh(Place::First);
}

// ---- the model ----

int TableGridModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  if (count_ >= 0) return count_;
  if (shown_ < 0) {
    // The first page alone: when it is not full it holds every row, and no
    // count is needed; otherwise the count comes after the first screenful.
    shown_ = 0;
    const Page* first = page(0);
    const int n = first == nullptr ? 0 : static_cast<int>(first->keys.size());
    if (first != nullptr) firstRows_ = *first;
    if (n < pageSize_) {
      count_ = n;
      return count_;
    }
    shown_ = n;
    auto* self = const_cast<TableGridModel*>(this);
    if (countsElsewhere()) {
      // A search on a server: counted on another connection while the window
      // stays free; a view that needs the count sooner counts for itself.
      CountRequest request{&definition(), detail_, reader_.range(), reader_.conditions(), reader_.filtered()};
      counter_->count(std::move(request), self, [self, generation = generation_](int counted) {
        if (generation != self->generation_) return;
        if (counted < 0) {
          self->learnCount();
        } else {
          self->takeCount(counted);
        }
      });
      return shown_;
    }
    QTimer::singleShot(0, self, [self, generation = generation_] {
      if (generation == self->generation_) self->learnCount();
    });
  }
  return shown_;
}

// Those told of the reset may ask for more rows while it is still being told
// (Qt's model tester does); rows inserted then would land inside the reset,
// so the count waits for the next turn of the event loop.
bool TableGridModel::canFetchMore(const QModelIndex& parent) const {
  return !parent.isValid() && count_ < 0 && shown_ >= 0 && !resetting_;
}

void TableGridModel::fetchMore(const QModelIndex& parent) {
  if (!parent.isValid() && !resetting_) learnCount();
}

void TableGridModel::learnCount() const {
  if (count_ >= 0 || shown_ < 0) return;
  auto* self = const_cast<TableGridModel*>(this);
  int n = shown_;
  try {
    n = std::max(0, reader_.count());
  } catch (const DbError& e) {
    noteFailure(e.message());
  }
  self->takeCount(n);
}

void TableGridModel::takeCount(int n) {
  if (count_ >= 0 || shown_ < 0) return;
  if (n > shown_) {
    beginInsertRows(QModelIndex(), shown_, n - 1);
    count_ = n;
    endInsertRows();
  } else if (n < shown_) {
    // Rows went away since the first page was read (another station).
    beginRemoveRows(QModelIndex(), n, shown_ - 1);
    count_ = n;
    pages_.clear();
    endRemoveRows();
  } else {
    count_ = n;
  }
}

int TableGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant TableGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columns_.size())
    return columns_[section].title;
  if (orientation == Qt::Vertical && role == Qt::DisplayRole)
    return current_ && section == currentPlace_ ? QStringLiteral("\u25B6") : QString();
  return {};
}

QVariant TableGridModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()) return {};
  const Page* p = page(index.row() / pageSize_, false);
  const int r = index.row() % pageSize_;
  if (p == nullptr || r >= p->texts.size()) return {};
  return p->texts[r].value(index.column());
}

TBookmark TableGridModel::bookmarkAt(int row) const {
  if (row >= rowCount()) learnCount();
  if (row < 0 || row >= rowCount()) return {};
  const Page* p = page(row / pageSize_);
  const int r = row % pageSize_;
  if (p == nullptr || r >= p->keys.size()) return {};
  return p->keys[r];
}

QList<TBookmark> TableGridModel::bookmarksAt(const QList<int>& rows) const {
  QList<TBookmark> out;
  for (int row : rows) {
    TBookmark mark = bookmarkAt(row);
    if (mark.isValid()) out << mark;
  }
  return out;
}

int TableGridModel::currentRow() const {
  if (!current_) return -1;
  if (currentPlace_ >= 0) return currentPlace_;
  try {
    if (rowCount() == 0) return -1;
    int row = -1;
    // A row on a page already read needs no counting.
    for (auto it = pages_.cbegin(); it != pages_.cend() && row < 0; ++it) {
      const qsizetype at =
          std::find_if(it->keys.cbegin(), it->keys.cend(), [&](const TBookmark& k) { return k.key == *current_; }) -
          it->keys.cbegin();
      if (at < it->keys.size()) row = it.key() * pageSize_ + static_cast<int>(at);
    }
    if (row < 0) row = reader_.rowsBefore(*current_);
    if (row >= rowCount()) learnCount();
    markCurrent(row);
    return row;
  } catch (const DbError& e) {
    noteFailure(e.message());
    return -1;
  }
}

bool TableGridModel::setCurrentRow(int row) {
  const TBookmark mark = bookmarkAt(row);
  if (!mark.isValid()) return false;
  try {
    if (mark.key != current_ && !reader_.contains(mark.key)) return false;
  } catch (const DbError& e) {
    noteFailure(e.message());
    return false;
  }
  const bool moved = mark.key != current_;
  current_ = mark.key;
  markCurrent(row);
  if (moved) Q_EMIT currentChanged();
  return true;
}

// ---- pages ----

const TableGridModel::Page* TableGridModel::page(int index, bool wait) const {
  auto it = pages_.find(index);
  if (it == pages_.end()) {
    // A page the view shows comes when it arrives; the first page and the
    // rows an action needs (its keys) are read at once.
    if (!wait && index > 0 && pageReader_) {
      readElsewhere(index);
      return nullptr;
    }
    Page p = readPage(index);
    if (p.keys.isEmpty()) return nullptr;
    evictPages();
    it = pages_.insert(index, std::move(p));
  }
  it->lastUse = ++useClock_;
  return &*it;
}

std::optional<TableGridModel::PagePlan> TableGridModel::planPage(int index) const {
  // Before the count arrives only the start of the table is a known place.
  const int count = count_;
  const int first = index * pageSize_;
  const int last = (count >= 0 ? std::min(first + pageSize_, count) : first + pageSize_) - 1;
  if (first < 0 || first > last) return std::nullopt;
  PagePlan plan;
  plan.count = last - first + 1;
  // A grid that learns its height after the first rows were read takes them from what was read.
  if (index == 0 && last < firstRows_.keys.size()) {
    plan.fromFirstRows = true;
    return plan;
  }
  // Read from whichever known row is nearest: either end of the table or the
  // edge of a page already read. Near rows cost little however deep they lie.
  plan.skip = first;
  if (count >= 0 && count - 1 - last < plan.skip) {
    plan.direction = KeysetPageReader::Direction::Backward;
    plan.skip = count - 1 - last;
  }
  for (auto it = pages_.cbegin(); it != pages_.cend(); ++it) {
    if (it->keys.isEmpty()) continue;
    const int pFirst = it.key() * pageSize_;
    const int pLast = pFirst + static_cast<int>(it->keys.size()) - 1;
    if (pLast < first && first - pLast - 1 < plan.skip) {
      plan.anchor = it->keys.last();
      plan.direction = KeysetPageReader::Direction::Forward;
      plan.skip = first - pLast - 1;
    } else if (pFirst > last && pFirst - last - 1 < plan.skip) {
      plan.anchor = it->keys.first();
      plan.direction = KeysetPageReader::Direction::Backward;
      plan.skip = pFirst - last - 1;
    }
  }
  return plan;
}

TableGridModel::Page TableGridModel::pageOfRows(QList<QVariantList> rows, KeysetPageReader::Direction direction) const {
  if (direction == KeysetPageReader::Direction::Backward) std::reverse(rows.begin(), rows.end());
  rowsRead_ += rows.size();
  Page p;
  const qsizetype keyCount = definition().keyFields.size();
  for (const QVariantList& row : rows) {
    p.keys << TBookmark{row.mid(0, keyCount)};
    QStringList texts;
    for (qsizetype c = keyCount; c < row.size(); ++c) texts << (row[c].isNull() ? QString() : row[c].toString());
    p.texts << texts;
  }
  return p;
}

TableGridModel::Page TableGridModel::readPage(int index) const {
  const std::optional<PagePlan> plan = planPage(index);
  if (!plan) return {};
  if (plan->fromFirstRows) {
    Page p;
    p.keys = firstRows_.keys.mid(0, plan->count);
    p.texts = firstRows_.texts.mid(0, plan->count);
    return p;
  }
  try {
    return pageOfRows(reader_.rowsNear(plan->anchor, plan->direction, plan->skip, plan->count, fields_),
                      plan->direction);
  } catch (const DbError& e) {
    noteFailure(e.message());
    return {};
  }
}

void TableGridModel::evictPages() const {
  while (pages_.size() >= kMaxPages) {
    auto oldest = pages_.begin();
    for (auto it = pages_.begin(); it != pages_.end(); ++it)
      if (it->lastUse < oldest->lastUse) oldest = it;
    pages_.erase(oldest);
  }
}
