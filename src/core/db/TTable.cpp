#include "db/TTable.h"

#include <cmath>
#include <limits>

#include "db/DbConnection.h"
#include "db/DbError.h"
#include "results/FloatText.h"

namespace {

const QString kLink = QStringLiteral("Id");  // the field joining a result table to the person table
constexpr int kReadAhead = 64;

bool isEmptyValue(const QVariant& v) {
  return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

}  // namespace

TTable::TTable(DbConnection& db, const TableDef& def, TTable* master) : db_(db), def_(def), master_(master) {
  listenerId_ = db_.addListener([this] { Q_EMIT changed(); });
  if (master_ != nullptr) {
    // The master moved: this table's range is another one now.
    connect(master_, &TTable::currentChanged, this, &TTable::changed);
  }
}

TTable::~TTable() { db_.removeListener(listenerId_); }

// ---- keeping the cursor in step with the data and the master ----

std::optional<QString> TTable::masterId() {
  master_->sync();
  if (master_->state_ == State::Insert || !master_->cur_) return std::nullopt;
  return master_->cur_->value(0).toString();
}

void TTable::resetPosition() {
  ahead_.clear();
  aheadFrom_.reset();
  cur_.reset();
  positioned_ = false;
  moveUnannounced_ = true;
  recNo_ = -1;
  count_ = -1;
  rowLoaded_ = false;
}

void TTable::announceMove() {
  // A grid answering changed() has usually placed the table on its new first
  // row already, and said so; saying it twice would make every detail table
  // read its rows twice.
  if (!moveUnannounced_) return;
  moveUnannounced_ = false;
  Q_EMIT currentChanged();
}

void TTable::syncRange() {
  if (master_ == nullptr) return;
  const std::optional<QString> id = masterId();
  if (!rangeKnown_ || id != rangeId_) {
    rangeKnown_ = true;
    rangeId_ = id;
    endEditing();
    resetPosition();
  }
}

void TTable::sync() {
  syncRange();
  if (seenVersion_ != db_.version()) {
    seenVersion_ = db_.version();
    count_ = -1;
    recNo_ = -1;
    rowLoaded_ = false;
    if (positioned_ && cur_ && !isVisible(*cur_)) {
      // The current row went away: the row after it takes its place, or else the one before.
      const Key gone = *cur_;
      std::optional<Key> k = keyNear(gone, false);
      if (!k) k = keyNear(gone, true);
      endEditing();
      moveToKey(k, -1);
    }
  }
  if (!positioned_) {
    positioned_ = true;
    const std::optional<Key> k = keyNear(std::nullopt, false);
    moveToKey(k, k ? 1 : -1);
  }
}

bool TTable::hasRange() const { return master_ == nullptr || rangeId_.has_value(); }

// ---- building the statements ----

QString TTable::field(const QString& name) const {
  const QString f = def_.canonicalField(name);
  if (f.isEmpty()) throw DbError(QStringLiteral("Tabela %1 nie ma pola \"%2\".").arg(def_.name, name));
  return f;
}

void TTable::planFilter() const {
  // Each condition's matches are counted up to a cap through its index; the
  // fewest drive every statement, so that a rare condition is never checked
  // row by row behind a common one. When every condition reaches the cap the
  // database chooses.
  constexpr int kProbeCap = 5000;
  drivingCondition_ = kAnyCondition;
  int fewest = kProbeCap;
  for (qsizetype i = 0; i < conditions_.size(); ++i) {
    const FilterCondition& c = conditions_[i];
    const QString column = def_.foldColumns.value(c.field);
    const QString value = schema::fold(c.value);
    QString where = column + (c.prefix ? QStringLiteral(" >= ?") : QStringLiteral(" = ?"));
    QVariantList values{value};
    const QString bound = c.prefix ? prefixSuccessor(value) : QString();
    if (!bound.isEmpty()) {
      where += QStringLiteral(" AND ") + column + QStringLiteral(" < ?");
      values << bound;
    }
    values << kProbeCap;
    const int n = db_.selectValue(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM %1 WHERE %2 LIMIT ?) AS probe")
                                      .arg(def_.name, where),
                                  values)
                      .toInt();
    if (n < fewest) {
      fewest = n;
      drivingCondition_ = static_cast<int>(i);
    }
  }
}

TTable::Where TTable::visible(const QString& extra, const QVariantList& extraValues, Walk walk) const {
  QStringList conditions;
  Where w;
  if (master_ != nullptr) {
    conditions << kLink + QStringLiteral(" = ?");
    w.values << rangeId_.value_or(QString());
  }
  if (filtered_) addFilter(conditions, w.values, walk);
  if (!extra.isEmpty()) {
    conditions << extra;
    w.values += extraValues;
  }
  if (!conditions.isEmpty()) w.sql = QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
  return w;
}

void TTable::addFilter(QStringList& conditions, QVariantList& values, Walk walk) const {
  if (drivingCondition_ == kUnplanned) planFilter();
  for (qsizetype i = 0; i < conditions_.size(); ++i) {
    const FilterCondition& c = conditions_[i];
    // An expression on a column keeps the database from using its index:
    // only the driving condition's index is used, and none for a lookup by key.
    const bool indexed = walk != Walk::Lookup && (drivingCondition_ == kAnyCondition || i == drivingCondition_);
    const QString folded = def_.foldColumns.value(c.field);
    const QString column = indexed ? folded : QStringLiteral("(%1 || '')").arg(folded);
    addMatch(column, schema::fold(c.value), c.prefix, conditions, values);
  }
}

QString TTable::keyList() const { return def_.keyFields.join(QStringLiteral(", ")); }

QString TTable::keyCompare(const char* op) const {
  QStringList marks;
  for (qsizetype i = 0; i < def_.keyFields.size(); ++i) marks << QStringLiteral("?");
  if (def_.keyFields.size() == 1)
    return def_.keyFields.first() + QLatin1Char(' ') + QLatin1String(op) + QStringLiteral(" ?");
  return QStringLiteral("(%1) %2 (%3)").arg(keyList(), QLatin1String(op), marks.join(QStringLiteral(", ")));
}

QString TTable::keyEquals() const {
  QStringList parts;
  for (const QString& k : def_.keyFields) parts << k + QStringLiteral(" = ?");
  return parts.join(QStringLiteral(" AND "));
}

QString TTable::orderBy(bool descending) const {
  QStringList parts;
  for (const QString& k : def_.keyFields) parts << (descending ? k + QStringLiteral(" DESC") : k);
  return QStringLiteral(" ORDER BY ") + parts.join(QStringLiteral(", "));
}

std::optional<TTable::Key> TTable::fetchKey(const QString& extra, const QVariantList& values, bool descending,
                                            int offset) {
  if (!hasRange()) return std::nullopt;
  Where w = visible(extra, values);
  w.values << offset;
  const QList<QVariantList> rows = db_.select(
      QStringLiteral("SELECT %1 FROM %2%3%4 LIMIT 1 OFFSET ?").arg(keyList(), def_.name, w.sql, orderBy(descending)),
      w.values);
  if (rows.isEmpty()) return std::nullopt;
  return rows.first();
}

bool TTable::isVisible(const Key& key) {
  if (!hasRange()) return false;
  const Where w = visible(keyEquals(), key, Walk::Lookup);
  return db_.select(QStringLiteral("SELECT 1 FROM %1%2").arg(def_.name, w.sql), w.values).size() == 1;
}

void TTable::moveToKey(const std::optional<Key>& key, int recNo) {
  recNo_ = key ? recNo : -1;
  if (key == cur_) return;
  cur_ = key;
  rowLoaded_ = false;
  moveUnannounced_ = false;
  Q_EMIT currentChanged();
}

void TTable::endEditing() {
  if (state_ != State::Browse) cancel();
}

void TTable::loadRow() {
  if (rowLoaded_) return;
  const QList<QVariantList> rows = db_.select(
      QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(def_.fields.join(QStringLiteral(", ")), def_.name, keyEquals()),
      *cur_);
  if (rows.isEmpty()) throw DbError(QStringLiteral("Bieżący wiersz tabeli %1 już nie istnieje.").arg(def_.name));
  row_ = rows.first();
  rowLoaded_ = true;
}

// ---- reading a filtered table in key order ----

namespace {

constexpr int kMemoRows = 128;  // keys kept of the last ordered answer
// Rows a bounded walk of the key order looks at: about a millisecond of reading.
constexpr int kWalkRows = 4096;
// Distinct values of a condition that are each read through the index in key order.
constexpr int kMaxValues = 32;
// Rows of the key order a count tests one by one rather than through an index.
constexpr int kStretchRows = 20000;

}  // namespace

QList<TTable::Key> TTable::orderedKeys(const std::optional<Key>& anchor, bool descending, int offset, int limit) {
  if (!hasRange() || limit <= 0 || offset < 0) return {};
  const bool memoFits = memo_.valid && memo_.anchor == anchor && memo_.descending == descending &&
                        memo_.version == db_.version() && memo_.filterGeneration == filterGeneration_ &&
                        memo_.range == rangeId_ && (memo_.complete || offset + limit <= memo_.keys.size());
  if (memoFits) return memo_.keys.mid(offset, limit);
  const int wanted = offset + limit;
  if (wanted > kMemoRows) return keysThroughIndex(anchor, descending, offset, limit);

  if (drivingCondition_ == kUnplanned) planFilter();
  QList<Key> keys;
  // A filter that lets many rows through would cost in proportion to them if
  // its matches were sorted by key for a screenful. Instead: one condition of
  // few values is read value by value in key order; otherwise the key order
  // is walked and each row tested, from where the conditions of few values
  // first agree. The walk is bounded, and the matches it finds are the first
  // ones whatever lies beyond it; when they are too few, the index gives the
  // rest. A filter that lets few rows through uses its rarest index at once.
  bool exact = false;
  if (drivingCondition_ == kAnyCondition) {
    if (std::optional<QList<Key>> byValue = keysByValue(anchor, descending, kMemoRows)) {
      keys = std::move(*byValue);
      exact = true;
    }
  }
  if (drivingCondition_ == kAnyCondition && !exact) {
    // Conditions of few values tell where the first match can be at the
    // earliest; the walk starts there.
    std::optional<Key> start = anchor;
    bool inclusive = false;
    bool none = false;
    if (std::optional<Key> bound = firstPossibleKey(anchor, descending, &none)) {
      start = std::move(bound);
      inclusive = true;
    }
    if (none) {
      exact = true;
    } else {
      keys = keysInWindow(start, inclusive, descending, kMemoRows, kWalkRows, &exact);
    }
  }
  if (!exact && keys.size() < wanted) {
    keys = keysThroughIndex(anchor, descending, 0, kMemoRows);
    exact = true;
  }
  memo_ = KeyMemo{anchor, descending, db_.version(), filterGeneration_, rangeId_, keys, false, true};
  memo_.complete = exact && keys.size() < kMemoRows;
  return keys.mid(offset, limit);
}

std::optional<QStringList> TTable::conditionValues(qsizetype index) const {
  const FilterCondition& c = conditions_[index];
  const QString value = schema::fold(c.value);
  if (!c.prefix) return QStringList{value};
  const auto known = valuesMemo_.constFind(index);
  if (known != valuesMemo_.cend() && known->version == db_.version() && known->filterGeneration == filterGeneration_)
    return known->values;
  const QString column = def_.foldColumns.value(c.field);
  const QString bound = prefixSuccessor(value);
  const QString upper = bound.isEmpty() ? QString() : QStringLiteral(" AND %1 < ?").arg(column);
  // One step through the index per distinct value, never a read of their rows.
  std::optional<QStringList> values = QStringList();
  QVariantList args{value};
  if (!bound.isEmpty()) args << bound;
  QString op = QStringLiteral(">=");
  for (;;) {
    const QVariant next = db_.selectValue(
        QStringLiteral("SELECT %1 FROM %2 WHERE %1 %3 ?%4 ORDER BY %1 LIMIT 1").arg(column, def_.name, op, upper),
        args);
    if (!next.isValid() || next.isNull()) break;
    if (values->size() == kMaxValues) {
      values.reset();
      break;
    }
    *values << next.toString();
    args[0] = next;
    op = QStringLiteral(">");
  }
  valuesMemo_.insert(index, ValuesMemo{db_.version(), filterGeneration_, values});
  return values;
}

std::optional<QList<TTable::Key>> TTable::keysByValue(const std::optional<Key>& anchor, bool descending,
                                                      int limit) const {
  // The index of one condition holds the rows of each of its values in key
  // order (the key closes every index entry), so each value gives its first
  // keys without a sort, and the database merges a few short lists.
  if (master_ != nullptr || conditions_.size() != 1 || def_.keyFields.size() != 1) return std::nullopt;
  const std::optional<QStringList> values = conditionValues(0);
  if (!values) return std::nullopt;
  if (values->isEmpty()) return QList<Key>();
  const QString column = def_.foldColumns.value(conditions_.first().field);
  const QString anchorTerm = anchor ? QStringLiteral(" AND ") + keyCompare(descending ? "<" : ">") : QString();
  QStringList arms;
  QVariantList args;
  for (qsizetype i = 0; i < values->size(); ++i) {
    arms << QStringLiteral("SELECT %1 FROM (SELECT %1 FROM %2 WHERE %3 = ?%4%5 LIMIT ?) AS value%6")
                .arg(keyList(), def_.name, column, anchorTerm, orderBy(descending))
                .arg(i);
    args << values->at(i);
    if (anchor) args += *anchor;
    args << limit;
  }
  args << limit;
  return db_.select(arms.join(QStringLiteral(" UNION ALL ")) + orderBy(descending) + QStringLiteral(" LIMIT ?"), args);
}

std::optional<TTable::Key> TTable::firstPossibleKey(const std::optional<Key>& anchor, bool descending,
                                                    bool* none) const {
  *none = false;
  if (master_ != nullptr || def_.keyFields.size() != 1) return std::nullopt;
  struct Stream {
    QString column;
    QStringList values;
  };
  QList<Stream> streams;
  for (qsizetype i = 0; i < conditions_.size(); ++i) {
    std::optional<QStringList> values = conditionValues(i);
    if (!values) continue;
    if (values->isEmpty()) {
      *none = true;  // a condition no row meets
      return std::nullopt;
    }
    streams << Stream{def_.foldColumns.value(conditions_[i].field), *values};
  }
  if (streams.isEmpty()) return std::nullopt;
  // Each condition's rows, value by value, are in key order in its index: the
  // first key at or after a place that meets one condition is one step per
  // value. Stepping through the conditions in turn until all agree (a
  // leapfrog) finds the first key meeting them all; any key it stops at is a
  // bound nothing before meets them.
  const QString key = def_.keyFields.first();
  std::optional<QVariant> at = anchor ? std::optional<QVariant>(anchor->first()) : std::nullopt;
  bool strict = true;  // the anchor itself is not wanted
  int agreeing = 0;
  constexpr int kMaxSteps = 24;
  for (int step = 0; step < kMaxSteps && agreeing < streams.size(); ++step) {
    const Stream& stream = streams[step % streams.size()];
    QString term;
    if (at) {
      const char* op = descending ? (strict ? "<" : "<=") : (strict ? ">" : ">=");
      term = QStringLiteral(" AND %1 %2 ?").arg(key, QLatin1String(op));
    }
    QStringList arms;
    QVariantList args;
    for (qsizetype i = 0; i < stream.values.size(); ++i) {
      arms << QStringLiteral("SELECT %1 FROM (SELECT %1 FROM %2 WHERE %3 = ?%4%5 LIMIT 1) AS value%6")
                  .arg(key, def_.name, stream.column, term, orderBy(descending))
                  .arg(i);
      args << stream.values[i];
      if (at) args << *at;
    }
    const QVariant next = db_.selectValue(QStringLiteral("SELECT %1(%2) FROM (%3) AS steps")
                                              .arg(descending ? QStringLiteral("MAX") : QStringLiteral("MIN"), key,
                                                   arms.join(QStringLiteral(" UNION ALL "))),
                                          args);
    if (!next.isValid() || next.isNull()) {
      *none = true;
      return std::nullopt;
    }
    agreeing = at && !strict && next == *at ? agreeing + 1 : 1;
    at = next;
    strict = false;
  }
  if (!at) return std::nullopt;
  return Key{*at};
}

QList<TTable::Key> TTable::keysInWindow(const std::optional<Key>& anchor, bool inclusive, bool descending, int limit,
                                        int windowRows, bool* exact) const {
  QStringList range;
  QVariantList rangeValues;
  if (master_ != nullptr) {
    range << kLink + QStringLiteral(" = ?");
    rangeValues << rangeId_.value_or(QString());
  }
  if (anchor) {
    range << keyCompare(descending ? (inclusive ? "<=" : "<") : (inclusive ? ">=" : ">"));
    rangeValues += *anchor;
  }
  // The last key of the window first, so that the walk is a plain range of
  // the key order that the database reads in order and stops early.
  QVariantList values = rangeValues;
  values << windowRows - 1;
  const QString rangeWhere =
      range.isEmpty() ? QString() : QStringLiteral(" WHERE ") + range.join(QStringLiteral(" AND "));
  const QList<QVariantList> edge = db_.select(QStringLiteral("SELECT %1 FROM %2%3%4 LIMIT 1 OFFSET ?")
                                                  .arg(keyList(), def_.name, rangeWhere, orderBy(descending)),
                                              values);
  // With fewer rows left than the window holds, the walk reaches the end.
  *exact = edge.isEmpty();
  QStringList conditions = range;
  values = rangeValues;
  if (!edge.isEmpty()) {
    conditions << keyCompare(descending ? ">=" : "<=");
    values += edge.first();
  }
  addFilter(conditions, values, Walk::Lookup);
  values << limit;
  return db_.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3%4 LIMIT ?")
                        .arg(keyList(), def_.name, conditions.join(QStringLiteral(" AND ")), orderBy(descending)),
                    values);
}

QList<TTable::Key> TTable::keysThroughIndex(const std::optional<Key>& anchor, bool descending, int offset,
                                            int limit) const {
  Where w = anchor ? visible(keyCompare(descending ? "<" : ">"), *anchor) : visible();
  w.values << limit << offset;
  // Only the keys: with an index that holds them, the matches are sorted
  // without reading their rows.
  return db_.select(
      QStringLiteral("SELECT %1 FROM %2%3%4 LIMIT ? OFFSET ?").arg(keyList(), def_.name, w.sql, orderBy(descending)),
      w.values);
}

QList<QVariantList> TTable::rowsOfKeys(const QList<Key>& keys, const QStringList& columns) const {
  if (keys.isEmpty()) return {};
  // The list is padded to a power of two (repeating the last key), so that
  // few distinct statements are prepared.
  qsizetype slots = 1;
  while (slots < keys.size()) slots *= 2;
  QStringList matches;
  QVariantList values;
  for (qsizetype i = 0; i < slots; ++i) {
    const Key& k = keys[std::min(i, keys.size() - 1)];
    if (def_.keyFields.size() == 1) {
      matches << QStringLiteral("?");
    } else {
      matches << QLatin1Char('(') + keyEquals() + QLatin1Char(')');
    }
    values += k;
  }
  const QString where = def_.keyFields.size() == 1 ? def_.keyFields.first() + QStringLiteral(" IN (") +
                                                         matches.join(QStringLiteral(", ")) + QLatin1Char(')')
                                                   : matches.join(QStringLiteral(" OR "));
  QStringList selected = def_.keyFields;
  selected += columns;
  const QList<QVariantList> found = db_.select(
      QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(selected.join(QStringLiteral(", ")), def_.name, where), values);
  const qsizetype keyCount = def_.keyFields.size();
  QHash<QString, qsizetype> at;
  auto keyText = [](const QVariantList& k, qsizetype n) {
    QStringList parts;
    for (qsizetype i = 0; i < n; ++i) parts << k.value(i).toString();
    return parts.join(QChar(0));
  };
  for (qsizetype i = 0; i < found.size(); ++i) at.insert(keyText(found[i], keyCount), i);
  QList<QVariantList> out;
  for (const Key& k : keys) {
    const auto it = at.constFind(keyText(k, keyCount));
    if (it != at.cend()) out << found[*it].mid(keyCount);
  }
  return out;
}

std::optional<TTable::Key> TTable::keyNear(const std::optional<Key>& anchor, bool descending, int offset) {
  if (readsKeysFirst() && offset < kMemoRows) {
    const QList<Key> keys = orderedKeys(anchor, descending, offset, 1);
    if (keys.isEmpty()) return std::nullopt;
    return keys.first();
  }
  if (anchor) return fetchKey(keyCompare(descending ? "<" : ">"), *anchor, descending, offset);
  return fetchKey({}, {}, descending, offset);
}

// ---- counting and moving ----

int TTable::recordCount() {
  sync();
  if (count_ < 0) {
    if (!hasRange()) {
      count_ = 0;
    } else if (const std::optional<int> n = countInStretch()) {
      count_ = *n;
    } else {
      const Where w = visible({}, {}, Walk::Count);
      count_ = db_.selectValue(QStringLiteral("SELECT COUNT(*) FROM %1%2").arg(def_.name, w.sql), w.values).toInt();
    }
  }
  return count_;
}

std::optional<int> TTable::countInStretch() {
  // One condition is counted within its own index, without reading rows.
  if (!readsKeysFirst() || conditions_.size() < 2) return std::nullopt;
  if (drivingCondition_ == kUnplanned) planFilter();
  if (drivingCondition_ != kAnyCondition) return std::nullopt;
  // The conditions of few values bound the stretch of the key order where
  // matches can be; when it is short, testing its rows is cheaper than
  // counting behind an index that lets many rows through.
  bool none = false;
  const std::optional<Key> low = firstPossibleKey(std::nullopt, false, &none);
  if (none) return 0;
  if (!low) return std::nullopt;
  const std::optional<Key> high = firstPossibleKey(std::nullopt, true, &none);
  if (none) return 0;
  if (!high) return std::nullopt;
  QStringList conditions{keyCompare(">="), keyCompare("<=")};
  QVariantList values = *low;
  values += *high;
  const QString stretch = conditions.join(QStringLiteral(" AND "));
  QVariantList probe = values;
  probe << kStretchRows;
  const int rows = db_.selectValue(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM %1 WHERE %2 LIMIT ?) AS stretch")
                                       .arg(def_.name, stretch),
                                   probe)
                       .toInt();
  if (rows >= kStretchRows) return std::nullopt;
  addFilter(conditions, values, Walk::Lookup);
  return db_
      .selectValue(
          QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(def_.name, conditions.join(QStringLiteral(" AND "))),
          values)
      .toInt();
}

int TTable::recNo() {
  sync();
  if (!cur_) return 0;
  if (recNo_ < 0) {
    const Where w = visible(keyCompare("<"), *cur_, Walk::Count);
    recNo_ = db_.selectValue(QStringLiteral("SELECT COUNT(*) FROM %1%2").arg(def_.name, w.sql), w.values).toInt() + 1;
  }
  return recNo_;
}

bool TTable::first() {
  sync();
  endEditing();
  const std::optional<Key> k = keyNear(std::nullopt, false);
  moveToKey(k, 1);
  return k.has_value();
}

bool TTable::last() {
  sync();
  endEditing();
  const std::optional<Key> k = keyNear(std::nullopt, true);
  moveToKey(k, count_ >= 0 ? count_ : -1);
  return k.has_value();
}

bool TTable::next() {
  sync();
  endEditing();
  if (!cur_) return false;
  if (aheadFrom_ != cur_ || aheadVersion_ != db_.version() || ahead_.isEmpty()) {
    ahead_.clear();
    aheadFrom_.reset();
    if (!hasRange()) return false;
    if (readsKeysFirst()) {
      ahead_ = orderedKeys(*cur_, false, 0, kReadAhead);
    } else {
      Where w = visible(keyCompare(">"), *cur_);
      w.values << kReadAhead;
      ahead_ = db_.select(
          QStringLiteral("SELECT %1 FROM %2%3%4 LIMIT ?").arg(keyList(), def_.name, w.sql, orderBy(false)), w.values);
    }
    aheadVersion_ = db_.version();
  }
  if (ahead_.isEmpty()) return false;
  const Key k = ahead_.takeFirst();
  moveToKey(k, recNo_ >= 0 ? recNo_ + 1 : -1);
  aheadFrom_ = k;
  return true;
}

bool TTable::prior() {
  sync();
  endEditing();
  if (!cur_) return false;
  const std::optional<Key> k = keyNear(*cur_, true);
  if (!k) return false;
  moveToKey(k, recNo_ >= 1 ? recNo_ - 1 : -1);
  return true;
}

bool TTable::moveTo(int target) {
  const int count = recordCount();
  if (target < 1 || target > count) return false;
  endEditing();
  const int here = recNo();
  if (target == here) return true;
  // Skip from whichever known place is nearest: the start, the end or the current row.
  const int fromStart = target - 1;
  const int fromEnd = count - target;
  const int fromHere = std::abs(target - here);
  std::optional<Key> k;
  if (fromHere <= fromStart && fromHere <= fromEnd) {
    k = target > here ? keyNear(*cur_, false, target - here - 1) : keyNear(*cur_, true, here - target - 1);
  } else if (fromStart <= fromEnd) {
    k = keyNear(std::nullopt, false, fromStart);
  } else {
    k = keyNear(std::nullopt, true, fromEnd);
  }
  if (!k) return false;
  moveToKey(k, target);
  return true;
}

bool TTable::locate(const QString& name, const QVariant& value) {
  sync();
  const std::optional<Key> k = fetchKey(field(name) + QStringLiteral(" = ?"), {value}, false);
  if (!k) return false;
  endEditing();
  moveToKey(k, -1);
  return true;
}

// ---- editing ----

void TTable::append() {
  sync();
  endEditing();
  state_ = State::Insert;
  buffer_.clear();
}

void TTable::edit() {
  sync();
  if (state_ != State::Browse) return;
  if (!cur_) throw DbError(QStringLiteral("Tabela %1 nie ma bieżącego wiersza do edycji.").arg(def_.name));
  state_ = State::Edit;
  buffer_.clear();
}

void TTable::setField(const QString& name, const QVariant& value) {
  if (state_ == State::Browse) throw DbError(QStringLiteral("Tabela %1 nie jest w trybie edycji.").arg(def_.name));
  const QString f = field(name);
  QVariant stored;
  switch (def_.typeOf(f)) {
    case FieldType::Text:
      stored = textValue(value.isNull() ? QString() : value.toString());
      break;
    case FieldType::Integer: {
      if (isEmptyValue(value)) break;  // an empty number is stored as no value
      bool ok = false;
      const qlonglong n = value.toLongLong(&ok);
      if (!ok || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
        throw DbError(QStringLiteral("Wartość \"%1\" pola %2 nie jest liczbą całkowitą.").arg(value.toString(), f));
      stored = static_cast<int>(n);
      break;
    }
    case FieldType::Float: {
      if (isEmptyValue(value)) break;
      bool ok = false;
      const double d = value.toDouble(&ok);
      if (!ok) throw DbError(QStringLiteral("Wartość \"%1\" pola %2 nie jest liczbą.").arg(value.toString(), f));
      stored = d;
      break;
    }
  }
  buffer_.insert(f, stored);
}

void TTable::cancel() {
  state_ = State::Browse;
  buffer_.clear();
}

void TTable::post() {
  if (state_ == State::Browse) return;
  sync();
  Key key;
  if (state_ == State::Insert) {
    // A new result row belongs to the current person unless told otherwise.
    if (master_ != nullptr && !buffer_.contains(kLink)) {
      if (!rangeId_) throw DbError(QStringLiteral("Brak bieżącej osoby dla nowego wiersza tabeli %1.").arg(def_.name));
      buffer_.insert(kLink, *rangeId_);
    }
    QStringList columns;
    QStringList marks;
    QVariantList values;
    for (const QString& f : def_.fields) {
      if (!buffer_.contains(f)) continue;
      columns << f;
      values << buffer_.value(f);
      if (def_.foldColumns.contains(f)) {
        columns << def_.foldColumns.value(f);
        values << textValue(schema::fold(buffer_.value(f).toString()));
      }
    }
    for (qsizetype i = 0; i < columns.size(); ++i) marks << QStringLiteral("?");
    for (const QString& k : def_.keyFields) key << buffer_.value(k);
    db_.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(def_.name, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                values);
  } else {
    if (buffer_.isEmpty()) {
      cancel();
      return;
    }
    QStringList sets;
    QVariantList values;
    for (const QString& f : def_.fields) {
      if (!buffer_.contains(f)) continue;
      sets << f + QStringLiteral(" = ?");
      values << buffer_.value(f);
      if (def_.foldColumns.contains(f)) {
        sets << def_.foldColumns.value(f) + QStringLiteral(" = ?");
        values << textValue(schema::fold(buffer_.value(f).toString()));
      }
    }
    key = *cur_;
    for (qsizetype i = 0; i < def_.keyFields.size(); ++i)
      if (buffer_.contains(def_.keyFields[i])) key[i] = buffer_.value(def_.keyFields[i]);
    values += *cur_;
    db_.execute(
        QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(def_.name, sets.join(QStringLiteral(", ")), keyEquals()),
        values);
  }
  const Key before = cur_.value_or(Key());
  state_ = State::Browse;
  buffer_.clear();
  db_.bump();
  memo_.valid = false;
  seenVersion_ = db_.version();  // this table takes its own place below
  count_ = -1;
  recNo_ = -1;
  rowLoaded_ = false;
  if (isVisible(key)) {
    moveToKey(key, -1);
  } else if (!before.isEmpty() && !isVisible(before)) {
    std::optional<Key> k = keyNear(before, false);
    if (!k) k = keyNear(before, true);
    moveToKey(k, -1);
  }
  db_.notify();
}

void TTable::deleteRecord() {
  sync();
  if (state_ == State::Insert) {
    cancel();
    return;
  }
  endEditing();
  if (!cur_) throw DbError(QStringLiteral("Tabela %1 nie ma bieżącego wiersza do usunięcia.").arg(def_.name));
  const Key gone = *cur_;
  db_.execute(QStringLiteral("DELETE FROM %1 WHERE %2").arg(def_.name, keyEquals()), gone);
  memo_.valid = false;
  int rec = recNo_;
  std::optional<Key> k = keyNear(gone, false);
  if (!k) {
    k = keyNear(gone, true);
    rec = rec > 1 ? rec - 1 : -1;
  }
  db_.bump();
  seenVersion_ = db_.version();
  count_ = -1;
  rowLoaded_ = false;
  moveToKey(k, rec);
  db_.notify();
}

// ---- reading fields ----

QVariant TTable::fieldValue(const QString& name) {
  sync();
  const QString f = field(name);
  if (state_ != State::Browse && buffer_.contains(f)) return buffer_.value(f);
  if (state_ == State::Insert) return {};
  if (!cur_) throw DbError(QStringLiteral("Tabela %1 nie ma bieżącego wiersza.").arg(def_.name));
  loadRow();
  return row_.value(def_.fields.indexOf(f));
}

QString TTable::fieldText(const QString& name) {
  const QVariant v = fieldValue(name);
  if (v.isNull()) return QString::fromLatin1("");
  if (def_.typeOf(field(name)) == FieldType::Float && v.typeId() != QMetaType::QString)
    return floatText(static_cast<float>(v.toDouble()));
  return v.toString();
}

int TTable::fieldInt(const QString& name) {
  const QVariant v = fieldValue(name);
  if (isEmptyValue(v)) return 0;
  const std::optional<qlonglong> n = wholeNumber(v);
  if (!n || *n < std::numeric_limits<qint32>::min() || *n > std::numeric_limits<qint32>::max())
    throw DbError(QStringLiteral("Pole %1 nie zawiera liczby całkowitej.").arg(field(name)));
  return static_cast<int>(*n);
}

double TTable::fieldFloat(const QString& name) {
  const QVariant v = fieldValue(name);
  if (isEmptyValue(v)) return 0.0;
  bool ok = false;
  const double d = v.toDouble(&ok);
  if (!ok) throw DbError(QStringLiteral("Pole %1 nie zawiera liczby.").arg(field(name)));
  return d;
}

// ---- bookmarks ----

TBookmark TTable::bookmark() {
  sync();
  return TBookmark{cur_.value_or(Key())};
}

bool TTable::gotoBookmark(const TBookmark& mark) {
  sync();
  if (!mark.isValid() || mark.key.size() != def_.keyFields.size() || !isVisible(mark.key)) return false;
  endEditing();
  moveToKey(mark.key, -1);
  return true;
}

bool TTable::gotoBookmark(const TBookmark& mark, int knownRecNo) {
  if (!gotoBookmark(mark)) return false;
  if (knownRecNo >= 1) recNo_ = knownRecNo;
  return true;
}

// ---- filter ----

QList<FilterCondition> TTable::checkConditions(const QList<FilterCondition>& conditions) const {
  QList<FilterCondition> out;
  for (FilterCondition c : conditions) {
    const QString f = def_.canonicalField(c.field);
    if (f.isEmpty()) throw DbError(QStringLiteral("Tabela %1 nie ma pola \"%2\".").arg(def_.name, c.field));
    // Only folded fields can be searched without regard to letter case through an index.
    if (!def_.foldColumns.contains(f))
      throw DbError(QStringLiteral("Nie można wyszukiwać według pola %1 tabeli %2.").arg(f, def_.name));
    c.field = f;
    out << c;
  }
  return out;
}

void TTable::setFilterText(const QString& text) {
  QList<FilterCondition> conditions = checkConditions(parseFilter(text));
  filterText_ = text;
  conditions_ = std::move(conditions);
  drivingCondition_ = kUnplanned;
  ++filterGeneration_;
  if (!filtered_) return;
  endEditing();
  resetPosition();
  Q_EMIT changed();
  announceMove();
}

void TTable::setFiltered(bool on) {
  if (on == filtered_) return;
  sync();
  endEditing();
  const std::optional<Key> keep = cur_;
  filtered_ = on;
  ++filterGeneration_;
  resetPosition();
  // Switching the filter off keeps the current row; switching it on starts at the first row shown.
  if (!on && keep) {
    positioned_ = true;
    cur_ = keep;
  }
  Q_EMIT changed();
  announceMove();
}

// ---- grids and writes made elsewhere ----

QList<QVariantList> TTable::rows(int firstRecNo, int count, const QStringList& fields) {
  sync();
  if (!hasRange() || count <= 0 || firstRecNo < 1) return {};
  QStringList columns;
  for (const QString& f : fields) columns << field(f);
  if (readsKeysFirst() && firstRecNo - 1 + count <= kMemoRows)
    return rowsOfKeys(orderedKeys(std::nullopt, false, firstRecNo - 1, count), columns);
  Where w = visible();
  w.values << count << firstRecNo - 1;
  return db_.select(QStringLiteral("SELECT %1 FROM %2%3%4 LIMIT ? OFFSET ?")
                        .arg(columns.join(QStringLiteral(", ")), def_.name, w.sql, orderBy(false)),
                    w.values);
}

QList<QVariantList> TTable::rowsNear(const TBookmark& anchor, Direction direction, int skip, int count,
                                     const QStringList& fields) {
  sync();
  if (!hasRange() || count <= 0 || skip < 0) return {};
  if (anchor.isValid() && anchor.key.size() != def_.keyFields.size()) return {};
  QStringList columns = def_.keyFields;
  for (const QString& f : fields) columns << field(f);
  const bool backward = direction == Direction::Backward;
  if (readsKeysFirst() && skip + count <= kMemoRows) {
    const std::optional<Key> from = anchor.isValid() ? std::optional<Key>(anchor.key) : std::nullopt;
    return rowsOfKeys(orderedKeys(from, backward, skip, count), columns);
  }
  Where w = anchor.isValid() ? visible(keyCompare(backward ? "<" : ">"), anchor.key) : visible();
  w.values << count << skip;
  return db_.select(QStringLiteral("SELECT %1 FROM %2%3%4 LIMIT ? OFFSET ?")
                        .arg(columns.join(QStringLiteral(", ")), def_.name, w.sql, orderBy(backward)),
                    w.values);
}

void TTable::placeOn(const QVariantList& key, bool knownToExist) {
  syncRange();
  const bool visibleWithoutAsking =
      knownToExist && !filtered_ && (master_ == nullptr || (rangeId_ && key.value(0).toString() == *rangeId_));
  if (visibleWithoutAsking) {
    endEditing();
    seenVersion_ = db_.version();
    count_ = -1;
    rowLoaded_ = false;
    positioned_ = true;
    moveToKey(key, -1);
    return;
  }
  sync();
  if (!isVisible(key)) return;
  endEditing();
  moveToKey(key, -1);
}
