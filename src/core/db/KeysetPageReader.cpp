#include "db/KeysetPageReader.h"

#include <algorithm>

#include "db/DbConnection.h"
#include "db/DbError.h"

namespace {

const QString kLink = QStringLiteral("Id");  // the field joining a result table to the person table

constexpr int kMemoRows = 128;  // keys kept of the last ordered answer
// Rows a bounded walk of the key order looks at: about a millisecond of reading.
constexpr int kWalkRows = 4096;
// Distinct values of a condition that are each read through the index in key order.
constexpr int kMaxValues = 32;
// Rows of the key order a count tests one by one rather than through an index.
constexpr int kStretchRows = 20000;

}  // namespace

KeysetPageReader::KeysetPageReader(DbConnection& db, const TableDef& def, bool detail)
    : db_(db), def_(def), detail_(detail) {}

QString KeysetPageReader::column(const QString& name) const {
  const QString f = def_.canonicalField(name);
  if (f.isEmpty()) throw DbError(QStringLiteral("Tabela %1 nie ma pola \"%2\".").arg(def_.name, name));
  return f;
}

void KeysetPageReader::setRange(std::optional<QString> masterId) { range_ = std::move(masterId); }

KeysetPageReader::ReadState KeysetPageReader::readState() const { return {db_.version(), filterGeneration_, range_}; }

void KeysetPageReader::setConditions(QList<FilterCondition> conditions) {
  conditions_ = std::move(conditions);
  drivingCondition_ = kUnplanned;
  ++filterGeneration_;
}

void KeysetPageReader::setFilterText(const QString& text) {
  QList<FilterCondition> checked;
  for (FilterCondition c : parseFilter(text)) {
    c.field = column(c.field);
    // Only folded fields can be searched without regard to letter case through an index.
    if (!def_.foldColumns.contains(c.field))
      throw DbError(QStringLiteral("Nie można wyszukiwać według pola %1 tabeli %2.").arg(c.field, def_.name));
    checked << c;
  }
  filterText_ = text;
  setConditions(std::move(checked));
}

void KeysetPageReader::setFiltered(bool on) {
  if (on == filtered_) return;
  filtered_ = on;
  ++filterGeneration_;
}

// ---- building the statements ----

void KeysetPageReader::planFilter() const {
  // Each condition's matches are counted up to a cap through its index; the
  // fewest drive every statement, so that a rare condition is never checked
  // row by row behind a common one. When every condition reaches the cap the
  // database chooses.
  constexpr int kProbeCap = 5000;
  drivingCondition_ = kAnyCondition;
  if (conditions_.isEmpty()) return;
  // All the probes in one statement: on a server, one round trip.
  QStringList probes;
  QVariantList values;
  for (qsizetype i = 0; i < conditions_.size(); ++i) {
    const FilterCondition& c = conditions_[i];
    const QString column = def_.foldColumns.value(c.field);
    const QString value = schema::fold(c.value);
    QString where = column + (c.prefix ? QStringLiteral(" >= ?") : QStringLiteral(" = ?"));
    values << value;
    const QString bound = c.prefix ? prefixSuccessor(value) : QString();
    if (!bound.isEmpty()) {
      where += QStringLiteral(" AND ") + column + QStringLiteral(" < ?");
      values << bound;
    }
    values << kProbeCap;
    probes << QStringLiteral("(SELECT COUNT(*) FROM (SELECT 1 FROM %1 WHERE %2 LIMIT ?) AS probe%3)")
                  .arg(def_.name, where)
                  .arg(i);
  }
  const QList<QVariantList> rows = db_.select(QStringLiteral("SELECT ") + probes.join(QStringLiteral(", ")), values);
  const QVariantList counts = rows.value(0);
  int fewest = kProbeCap;
  for (qsizetype i = 0; i < conditions_.size(); ++i) {
    const int n = counts.value(i).toInt();
    if (n < fewest) {
      fewest = n;
      drivingCondition_ = static_cast<int>(i);
    }
  }
}

KeysetPageReader::Where KeysetPageReader::visible(const QString& extra, const QVariantList& extraValues,
                                                  Walk walk) const {
  QStringList conditions;
  Where w;
  if (detail_) {
    conditions << kLink + QStringLiteral(" = ?");
    w.values << range_.value_or(QString());
  }
  if (filtered_) addFilter(conditions, w.values, walk);
  if (!extra.isEmpty()) {
    conditions << extra;
    w.values += extraValues;
  }
  if (!conditions.isEmpty()) w.sql = QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
  return w;
}

void KeysetPageReader::addFilter(QStringList& conditions, QVariantList& values, Walk walk) const {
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

QString KeysetPageReader::keyList() const { return def_.keyFields.join(QStringLiteral(", ")); }

QString KeysetPageReader::keyCompare(const char* op) const {
  QStringList marks;
  for (qsizetype i = 0; i < def_.keyFields.size(); ++i) marks << QStringLiteral("?");
  if (def_.keyFields.size() == 1)
    return def_.keyFields.first() + QLatin1Char(' ') + QLatin1String(op) + QStringLiteral(" ?");
  return QStringLiteral("(%1) %2 (%3)").arg(keyList(), QLatin1String(op), marks.join(QStringLiteral(", ")));
}

QString KeysetPageReader::keyEquals() const {
  QStringList parts;
  for (const QString& k : def_.keyFields) parts << k + QStringLiteral(" = ?");
  return parts.join(QStringLiteral(" AND "));
}

QString KeysetPageReader::orderBy(bool descending) const {
  QStringList parts;
  for (const QString& k : def_.keyFields) parts << (descending ? k + QStringLiteral(" DESC") : k);
  return QStringLiteral(" ORDER BY ") + parts.join(QStringLiteral(", "));
}

std::optional<KeysetPageReader::Key> KeysetPageReader::fetchKey(const QString& extra, const QVariantList& values,
                                                                bool descending, int offset) {
  if (!hasRange()) return std::nullopt;
  Where w = visible(extra, values);
  w.values << offset;
  const QList<QVariantList> rows = db_.select(
      QStringLiteral("SELECT %1 FROM %2%3%4 LIMIT 1 OFFSET ?").arg(keyList(), def_.name, w.sql, orderBy(descending)),
      w.values);
  if (rows.isEmpty()) return std::nullopt;
  return rows.first();
}

// ---- single rows and counts ----

bool KeysetPageReader::contains(const Key& key) {
  if (!hasRange()) return false;
  const Where w = visible(keyEquals(), key, Walk::Lookup);
  return db_.select(QStringLiteral("SELECT 1 FROM %1%2").arg(def_.name, w.sql), w.values).size() == 1;
}

std::optional<KeysetPageReader::Key> KeysetPageReader::keyNear(const std::optional<Key>& anchor, bool descending,
                                                               int offset) {
  if (readsKeysFirst() && offset < kMemoRows) {
    const QList<Key> keys = orderedKeys(anchor, descending, offset, 1);
    if (keys.isEmpty()) return std::nullopt;
    return keys.first();
  }
  if (anchor) return fetchKey(keyCompare(descending ? "<" : ">"), *anchor, descending, offset);
  if (!descending && offset == 0 && headCount_ > 0) {
    // Reads the grid's first page along: the page read next is answered from it.
    const QList<QVariantList> rows = rowsNear({}, Direction::Forward, 0, headCount_, headFields_);
    head_ = HeadMemo{readState(), rows, headCount_, headFields_, true};
    if (rows.isEmpty()) return std::nullopt;
    return rows.first().mid(0, def_.keyFields.size());
  }
  return fetchKey({}, {}, descending, offset);
}

std::optional<KeysetPageReader::Key> KeysetPageReader::firstWhere(const QString& field, const QVariant& value) {
  return fetchKey(column(field) + QStringLiteral(" = ?"), {value}, false);
}

int KeysetPageReader::count() {
  if (!hasRange()) return 0;
  if (const std::optional<int> n = keptCount()) return *n;
  if (const std::optional<int> n = countInStretch()) return *n;
  const Where w = visible({}, {}, Walk::Count);
  return db_.selectValue(QStringLiteral("SELECT COUNT(*) FROM %1%2").arg(def_.name, w.sql), w.values).toInt();
}

int KeysetPageReader::rowsBefore(const Key& key) {
  if (!hasRange()) return 0;
  if (const std::optional<int> total = keptCount()) {
    // Near the end of a large table (the last row, after Ctrl+End) the rows
    // from the key on are few: counting them costs little, all those before
    // it a scan of the table.
    const int after = db_.selectValue(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM %1 WHERE %2 LIMIT ?) AS tail")
                                          .arg(def_.name, keyCompare(">=")),
                                      key + QVariantList{kStretchRows})
                          .toInt();
    if (after < kStretchRows) return std::max(0, *total - after);
  }
  const Where w = visible(keyCompare("<"), key, Walk::Count);
  return db_.selectValue(QStringLiteral("SELECT COUNT(*) FROM %1%2").arg(def_.name, w.sql), w.values).toInt();
}

std::optional<int> KeysetPageReader::keptCount() {
  if (detail_ || readsKeysFirst() || def_.keptCountSql.isEmpty() || db_.schemaVersion() < def_.keptCountSince)
    return std::nullopt;
  return db_.selectValue(def_.keptCountSql).toInt();
}

std::optional<int> KeysetPageReader::countInStretch() {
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

// ---- pages ----

QList<QVariantList> KeysetPageReader::rowsNear(const TBookmark& anchor, Direction direction, int skip, int count,
                                               const QStringList& fields) {
  if (!hasRange() || count <= 0 || skip < 0) return {};
  if (anchor.isValid() && anchor.key.size() != def_.keyFields.size()) return {};
  QStringList columns;
  for (const QString& f : fields) columns << column(f);
  const bool backward = direction == Direction::Backward;
  if (head_.valid && !anchor.isValid() && !backward && skip == 0 && count == head_.count && fields == head_.fields) {
    head_.valid = false;  // answered once: the next read is the database's again
    if (head_.state == readState()) return head_.rows;
  }
  if (readsKeysFirst() && skip + count <= kMemoRows) {
    const std::optional<Key> from = anchor.isValid() ? std::optional<Key>(anchor.key) : std::nullopt;
    return rowsOfKeys(orderedKeys(from, backward, skip, count), columns);
  }
  Where w = anchor.isValid() ? visible(keyCompare(backward ? "<" : ">"), anchor.key) : visible();
  w.values << count << skip;
  const QStringList selected = def_.keyFields + columns;
  return db_.select(QStringLiteral("SELECT %1 FROM %2%3%4 LIMIT ? OFFSET ?")
                        .arg(selected.join(QStringLiteral(", ")), def_.name, w.sql, orderBy(backward)),
                    w.values);
}

QList<QVariantList> KeysetPageReader::rowsOfKeys(const QList<Key>& keys, const QStringList& columns) const {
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
    if (it != at.cend()) out << found[*it];
  }
  return out;
}

// ---- reading a filtered table's keys in key order ----

QList<KeysetPageReader::Key> KeysetPageReader::orderedKeys(const std::optional<Key>& anchor, bool descending,
                                                           int offset, int limit) {
  if (!hasRange() || limit <= 0 || offset < 0) return {};
  const bool memoFits = memo_.valid && memo_.anchor == anchor && memo_.descending == descending &&
                        memo_.state == readState() && (memo_.complete || offset + limit <= memo_.keys.size());
  if (memoFits) return memo_.keys.mid(offset, limit);
  const int wanted = offset + limit;
  if (wanted > kMemoRows) return keysThroughIndex(anchor, descending, offset, limit);

  if (drivingCondition_ == kUnplanned) planFilter();
  // A filter that lets many rows through would cost in proportion to them if
  // its matches were sorted by key for a screenful: broadKeys() avoids the
  // sort. When what it finds is too few, the index gives the rest. A filter
  // that lets few rows through uses its rarest index at once.
  bool exact = false;
  QList<Key> keys;
  if (drivingCondition_ == kAnyCondition) keys = broadKeys(anchor, descending, &exact);
  if (!exact && keys.size() < wanted) {
    keys = keysThroughIndex(anchor, descending, 0, kMemoRows);
    exact = true;
  }
  memo_ = KeyMemo{anchor, descending, readState(), keys, false, true};
  memo_.complete = exact && keys.size() < kMemoRows;
  return keys.mid(offset, limit);
}

QList<KeysetPageReader::Key> KeysetPageReader::broadKeys(const std::optional<Key>& anchor, bool descending,
                                                         bool* exact) const {
  // One condition of few values is read value by value in key order;
  // otherwise the key order is walked and each row tested, from where the
  // conditions of few values first agree. The walk is bounded, and the
  // matches it finds are the first ones whatever lies beyond it.
  *exact = false;
  if (std::optional<QList<Key>> byValue = keysByValue(anchor, descending, kMemoRows)) {
    *exact = true;
    return std::move(*byValue);
  }
  std::optional<Key> start = anchor;
  bool inclusive = false;
  bool none = false;
  if (std::optional<Key> bound = firstPossibleKey(anchor, descending, &none)) {
    start = std::move(bound);
    inclusive = true;
  }
  if (none) {
    *exact = true;
    return {};
  }
  return keysInWindow(start, inclusive, descending, kMemoRows, kWalkRows, exact);
}

std::optional<QStringList> KeysetPageReader::conditionValues(qsizetype index) const {
  const FilterCondition& c = conditions_[index];
  if (!c.prefix) return QStringList{schema::fold(c.value)};
  auto known = [this](qsizetype i) {
    const auto it = valuesMemo_.constFind(i);
    return it != valuesMemo_.cend() && it->version == db_.version() && it->filterGeneration == filterGeneration_;
  };
  if (!known(index)) {
    // Every prefix condition's values at once: the steps of the others are
    // wanted next, and one statement is one round trip to a server.
    QList<qsizetype> wanted;
    for (qsizetype i = 0; i < conditions_.size(); ++i)
      if (conditions_[i].prefix && !known(i)) wanted << i;
    readConditionValues(wanted);
  }
  return valuesMemo_.value(index).values;
}

void KeysetPageReader::readConditionValues(const QList<qsizetype>& wanted) const {
  // One step through the index per distinct value, never a read of their
  // rows: the first value, then each next one after the last, one more than
  // may be kept.
  QStringList steps;
  QStringList answers;
  QVariantList args;
  for (qsizetype i : wanted) {
    const QString value = schema::fold(conditions_[i].value);
    const QString column = def_.foldColumns.value(conditions_[i].field);
    const QString bound = prefixSuccessor(value);
    const QString upper = bound.isEmpty() ? QString() : QStringLiteral(" AND %1 < ?").arg(column);
    steps << QStringLiteral(
                 "steps%4(value, n) AS ("
                 "SELECT (SELECT %1 FROM %2 WHERE %1 >= ?%3 ORDER BY %1 LIMIT 1), 1 "
                 "UNION ALL SELECT (SELECT %1 FROM %2 WHERE %1 > steps%4.value%3 ORDER BY %1 LIMIT 1), n + 1 "
                 "FROM steps%4 WHERE steps%4.value IS NOT NULL AND n < ?)")
                 .arg(column, def_.name, upper)
                 .arg(i);
    args << value;
    if (!bound.isEmpty()) args << bound << bound;  // the upper bound of each step
    args << kMaxValues + 1;
    answers << QStringLiteral("SELECT %1 AS condition, value FROM steps%1 WHERE value IS NOT NULL").arg(i);
  }
  QHash<qsizetype, QStringList> found;
  for (const QVariantList& row : db_.select(QStringLiteral("WITH RECURSIVE ") + steps.join(QStringLiteral(", ")) +
                                                QLatin1Char(' ') + answers.join(QStringLiteral(" UNION ALL ")),
                                            args))
    found[row.value(0).toLongLong()] << row.value(1).toString();
  for (qsizetype i : wanted) {
    std::optional<QStringList> values = found.value(i);
    if (values->size() > kMaxValues) values.reset();
    valuesMemo_.insert(i, ValuesMemo{db_.version(), filterGeneration_, values});
  }
}

std::optional<QList<KeysetPageReader::Key>> KeysetPageReader::keysByValue(const std::optional<Key>& anchor,
                                                                          bool descending, int limit) const {
  // The index of one condition holds the rows of each of its values in key
  // order (the key closes every index entry), so each value gives its first
  // keys without a sort, and the database merges a few short lists.
  if (detail_ || conditions_.size() != 1 || def_.keyFields.size() != 1) return std::nullopt;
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

std::optional<KeysetPageReader::Key> KeysetPageReader::firstPossibleKey(const std::optional<Key>& anchor,
                                                                        bool descending, bool* none) const {
  *none = false;
  if (detail_ || def_.keyFields.size() != 1) return std::nullopt;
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
  std::optional<QVariant> at = anchor ? std::optional<QVariant>(anchor->first()) : std::nullopt;
  bool strict = true;  // the anchor itself is not wanted
  int agreeing = 0;
  constexpr int kMaxSteps = 24;
  for (int step = 0; step < kMaxSteps && agreeing < streams.size(); ++step) {
    const Stream& stream = streams[step % streams.size()];
    const QVariant next = nextKeyOfValues(stream.column, stream.values, at, strict, descending);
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

QVariant KeysetPageReader::nextKeyOfValues(const QString& column, const QStringList& values,
                                           const std::optional<QVariant>& at, bool strict, bool descending) const {
  const QString key = def_.keyFields.first();
  QString term;
  if (at) {
    const char* op = descending ? (strict ? "<" : "<=") : (strict ? ">" : ">=");
    term = QStringLiteral(" AND %1 %2 ?").arg(key, QLatin1String(op));
  }
  QStringList arms;
  QVariantList args;
  for (qsizetype i = 0; i < values.size(); ++i) {
    arms << QStringLiteral("SELECT %1 FROM (SELECT %1 FROM %2 WHERE %3 = ?%4%5 LIMIT 1) AS value%6")
                .arg(key, def_.name, column, term, orderBy(descending))
                .arg(i);
    args << values[i];
    if (at) args << *at;
  }
  return db_.selectValue(QStringLiteral("SELECT %1(%2) FROM (%3) AS steps")
                             .arg(descending ? QStringLiteral("MAX") : QStringLiteral("MIN"), key,
                                  arms.join(QStringLiteral(" UNION ALL "))),
                         args);
}

QList<KeysetPageReader::Key> KeysetPageReader::keysInWindow(const std::optional<Key>& anchor, bool inclusive,
                                                            bool descending, int limit, int windowRows,
                                                            bool* exact) const {
  QStringList range;
  QVariantList rangeValues;
  if (detail_) {
    range << kLink + QStringLiteral(" = ?");
    rangeValues << range_.value_or(QString());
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

QList<KeysetPageReader::Key> KeysetPageReader::keysThroughIndex(const std::optional<Key>& anchor, bool descending,
                                                                int offset, int limit) const {
  Where w = anchor ? visible(keyCompare(descending ? "<" : ">"), *anchor) : visible();
  w.values << limit << offset;
  // Only the keys: with an index that holds them, the matches are sorted
  // without reading their rows.
  return db_.select(
      QStringLiteral("SELECT %1 FROM %2%3%4 LIMIT ? OFFSET ?").arg(keyList(), def_.name, w.sql, orderBy(descending)),
      w.values);
}
