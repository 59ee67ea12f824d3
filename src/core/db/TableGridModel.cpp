#include "db/TableGridModel.h"

#include <QTimer>
#include <algorithm>

#include "db/DbError.h"

namespace {

// Sets a flag for the length of a scope: the table's signals that arrive
// while the model itself works the table are its own doing.
class Busy {
 public:
  explicit Busy(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
  ~Busy() { flag_ = was_; }
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;

 private:
  bool& flag_;
  bool was_;
};

}  // namespace

TableGridModel::TableGridModel(TTable& table, QList<GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), table_(table), columns_(std::move(columns)) {
  for (const GridColumn& c : columns_) fields_ << c.field;
  table_.setGridHead(fields_, pageSize_);
  connect(&table_, &TTable::changed, this, &TableGridModel::tableChanged);
  connect(&table_, &TTable::currentChanged, this, &TableGridModel::tableCurrentChanged);
}

void TableGridModel::setPageSize(int rows) {
  rows = std::max(1, rows);
  if (rows == pageSize_) return;
  pages_.clear();
  pageSize_ = rows;
  table_.setGridHead(fields_, pageSize_);
}

// ---- following the table ----

void TableGridModel::tableChanged() {
  if (holds_ > 0) {
    changedWhileHeld_ = true;
    return;
  }
  refresh();
}

void TableGridModel::tableCurrentChanged() {
  if (busy_) {
    // Moved by this model's own read (the table finding its first row as the
    // grid reads its first page): marked once that read is over.
    if (!markPending_) {
      markPending_ = true;
      QMetaObject::invokeMethod(
          this,
          [this] {
            markPending_ = false;
            tableCurrentChanged();
          },
          Qt::QueuedConnection);
    }
    return;
  }
  if (holds_ > 0) {
    movedWhileHeld_ = true;
    return;
  }
  markCurrent(currentRow());
  Q_EMIT currentRowMoved(marked_);
}

void TableGridModel::refresh() {
  const bool wasFailed = failed_;
  resetting_ = true;
  beginResetModel();
  pages_.clear();
  firstRows_ = {};
  count_ = -1;
  shown_ = -1;
  ++generation_;
  marked_ = -1;
  failed_ = false;
  lastError_.clear();
  endResetModel();
  resetting_ = false;
  markCurrent(currentRow());
  Q_EMIT currentRowMoved(marked_);
  // A read of the new rows that failed has told already.
  if (wasFailed && !failed_) Q_EMIT readFailureChanged();
}

void TableGridModel::retry() {
  if (failed_) refresh();
}

void TableGridModel::noteFailure(const QString& reason) const {
  const bool told = failed_ && lastError_ == reason;
  failed_ = true;
  lastError_ = reason;
  if (!told) Q_EMIT const_cast<TableGridModel*>(this)->readFailureChanged();
}

void TableGridModel::markCurrent(int row) {
  if (row == marked_) return;
  const int before = marked_;
  marked_ = row;
  if (before >= 0 && before < rowCount()) Q_EMIT headerDataChanged(Qt::Vertical, before, before);
  if (row >= 0) Q_EMIT headerDataChanged(Qt::Vertical, row, row);
}

void TableGridModel::hold() { ++holds_; }

void TableGridModel::release() {
  if (holds_ == 0 || --holds_ > 0) return;
  const bool changed = changedWhileHeld_;
  const bool moved = movedWhileHeld_;
  changedWhileHeld_ = movedWhileHeld_ = false;
  if (changed) {
    refresh();
  } else if (moved) {
    markCurrent(currentRow());
    Q_EMIT currentRowMoved(marked_);
  }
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
    if (table_.countsElsewhere()) {
      // A search on a server: counted on another connection while the window
      // stays free; a view that needs the count sooner counts for itself.
      Busy busy(busy_);
      try {
        table_.countElsewhere(self, [self, generation = generation_](int counted) {
          if (generation != self->generation_) return;
          if (counted < 0) {
            self->learnCount();
          } else {
            self->takeCount(counted);
          }
        });
        return shown_;
      } catch (const DbError& e) {
        noteFailure(e.message());
      }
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
  {
    Busy busy(busy_);
    try {
      n = std::max(0, table_.recordCount());
    } catch (const DbError& e) {
      noteFailure(e.message());
    }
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
    return section == marked_ ? QStringLiteral("\u25B6") : QString();
  return {};
}

QVariant TableGridModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()) return {};
  const Page* p = page(index.row() / pageSize_);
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
  Busy busy(busy_);
  try {
    if (rowCount() == 0) return -1;
    const TBookmark mark = table_.bookmark();
    if (!mark.isValid()) return -1;
    // A row on a page already read needs no counting.
    for (auto it = pages_.cbegin(); it != pages_.cend(); ++it) {
      const qsizetype at =
          std::find_if(it->keys.cbegin(), it->keys.cend(), [&](const TBookmark& k) { return k.key == mark.key; }) -
          it->keys.cbegin();
      if (at < it->keys.size()) return it.key() * pageSize_ + static_cast<int>(at);
    }
    const int row = table_.recNo() - 1;
    if (row >= rowCount()) learnCount();
    return row;
  } catch (const DbError& e) {
    noteFailure(e.message());
    return -1;
  }
}

bool TableGridModel::setCurrentRow(int row) {
  const TBookmark mark = bookmarkAt(row);
  if (!mark.isValid()) return false;
  Busy busy(busy_);
  try {
    if (!table_.gotoBookmark(mark, row + 1)) return false;
    markCurrent(row);
    return true;
  } catch (const DbError& e) {
    noteFailure(e.message());
    return false;
  }
}

// ---- pages ----

const TableGridModel::Page* TableGridModel::page(int index) const {
  auto it = pages_.find(index);
  if (it == pages_.end()) {
    Page p = readPage(index);
    if (p.keys.isEmpty()) return nullptr;
    evictPages();
    it = pages_.insert(index, std::move(p));
  }
  it->lastUse = ++useClock_;
  return &*it;
}

TableGridModel::Page TableGridModel::readPage(int index) const {
  // Before the count arrives only the start of the table is a known place.
  const int count = count_;
  const int first = index * pageSize_;
  const int last = (count >= 0 ? std::min(first + pageSize_, count) : first + pageSize_) - 1;
  if (first < 0 || first > last) return {};
  // A grid that learns its height after the first rows were read takes them from what was read.
  if (index == 0 && last < firstRows_.keys.size()) {
    Page p;
    p.keys = firstRows_.keys.mid(0, last + 1);
    p.texts = firstRows_.texts.mid(0, last + 1);
    return p;
  }

  // Read from whichever known row is nearest: either end of the table or the
  // edge of a page already read. Near rows cost little however deep they lie.
  TBookmark anchor;
  KeysetPageReader::Direction direction = KeysetPageReader::Direction::Forward;
  int skip = first;
  if (count >= 0 && count - 1 - last < skip) {
    direction = KeysetPageReader::Direction::Backward;
    skip = count - 1 - last;
  }
  for (auto it = pages_.cbegin(); it != pages_.cend(); ++it) {
    if (it->keys.isEmpty()) continue;
    const int pFirst = it.key() * pageSize_;
    const int pLast = pFirst + static_cast<int>(it->keys.size()) - 1;
    if (pLast < first && first - pLast - 1 < skip) {
      anchor = it->keys.last();
      direction = KeysetPageReader::Direction::Forward;
      skip = first - pLast - 1;
    } else if (pFirst > last && pFirst - last - 1 < skip) {
      anchor = it->keys.first();
      direction = KeysetPageReader::Direction::Backward;
      skip = pFirst - last - 1;
    }
  }

  Page p;
  Busy busy(busy_);
  try {
    QList<QVariantList> rows = table_.pages().rowsNear(anchor, direction, skip, last - first + 1, fields_);
    if (direction == KeysetPageReader::Direction::Backward) std::reverse(rows.begin(), rows.end());
    rowsRead_ += rows.size();
    const qsizetype keyCount = table_.definition().keyFields.size();
    for (const QVariantList& row : rows) {
      p.keys << TBookmark{row.mid(0, keyCount)};
      QStringList texts;
      for (qsizetype c = keyCount; c < row.size(); ++c) texts << (row[c].isNull() ? QString() : row[c].toString());
      p.texts << texts;
    }
  } catch (const DbError& e) {
    noteFailure(e.message());
    return {};
  }
  return p;
}

void TableGridModel::evictPages() const {
  while (pages_.size() >= kMaxPages) {
    auto oldest = pages_.begin();
    for (auto it = pages_.begin(); it != pages_.end(); ++it)
      if (it->lastUse < oldest->lastUse) oldest = it;
    pages_.erase(oldest);
  }
}
