#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

#include "db/Filter.h"
#include "db/Schema.h"

class DbConnection;

// A kept position of a row; valid as long as the row exists.
struct TBookmark {
  QVariantList key;  // empty: no row was current
  bool isValid() const { return !key.isEmpty(); }
};

// Reads the rows of one table that a range and a filter let through, in key
// order, a page at a time: each page next to a known row (or either end), so
// reading any part of a table of a million rows costs about a page. It keeps
// no position; the grids and the table object keep theirs and ask it for the
// rows near them. Every failure throws DbError.
//
// A detail table (a result table) is read within one master Id; with no Id
// given it has no rows. The filter's conditions are planned so that the
// database uses the index of the rarest one, and a filter that lets many rows
// through is never sorted whole: its keys are read first, value by value or
// by a bounded walk of the key order, and the last answer is kept while
// nothing changes, so a grid's first page and the next rows share one query.
class KeysetPageReader {
 public:
  using Key = QVariantList;
  enum class Direction { Forward, Backward };

  KeysetPageReader(DbConnection& db, const TableDef& def, bool detail);

  const TableDef& definition() const { return def_; }
  // The field's name as defined (letter case ignored); throws DbError for an unknown one.
  QString column(const QString& name) const;

  // A detail table's master Id; none: no rows.
  void setRange(std::optional<QString> masterId);
  const std::optional<QString>& range() const { return range_; }
  // False for a detail table without a master Id: nothing can be read.
  bool hasRange() const { return !detail_ || range_.has_value(); }

  // The filter's conditions (their fields canonical and folded) and whether they apply.
  void setConditions(QList<FilterCondition> conditions);
  const QList<FilterCondition>& conditions() const { return conditions_; }
  void setFiltered(bool on);
  bool filtered() const { return filtered_; }
  // The filter as text (see parseFilter): its conditions checked and made
  // canonical. A malformed text, an unknown field or one without a folded
  // copy throws and leaves the filter as it was; a value is matched without
  // regard to letter case.
  void setFilterText(const QString& text);
  const QString& filterText() const { return filterText_; }

  // The rows let through.
  int count();
  // The rows let through that come before `key` in key order.
  int rowsBefore(const Key& key);
  bool contains(const Key& key);
  // The row next to `anchor` in key order (descending: before it), `offset`
  // rows on; without an anchor the first (descending: the last) row.
  std::optional<Key> keyNear(const std::optional<Key>& anchor, bool descending, int offset = 0);
  // The first row, in key order, whose `field` equals `value` exactly.
  std::optional<Key> firstWhere(const QString& field, const QVariant& value);

  // `count` rows next to a known row, each holding the key fields first and
  // then `fields`. Forward: the rows after `anchor` in key order, the first
  // `skip` of them passed over. Backward: the rows before it, nearest first.
  // An empty anchor stands before the first row (forward) or after the last
  // (backward). Unlike an offset from the first row, paging near rows read
  // before costs the same anywhere in a large table.
  QList<QVariantList> rowsNear(const TBookmark& anchor, Direction direction, int skip, int count,
                               const QStringList& fields);

  // The first rows a grid reads: finding the first row (keyNear() without
  // an anchor) then reads them along, and the grid's first page is answered
  // from that, one statement for both.
  void setHead(const QStringList& fields, int count) {
    headFields_ = fields;
    headCount_ = count;
  }

  // Drops the answers kept: the caller changed rows and the database's
  // version does not say so yet.
  void forget() {
    memo_.valid = false;
    head_.valid = false;
  }

 private:
  struct Where {
    QString sql;  // conditions joined by AND, starting with " WHERE " or empty
    QVariantList values;
  };
  // How a statement will walk the rows: counting them, in key order, or
  // looking up one key. The filter's conditions are written so that the
  // database uses the index of the rarest one, and none for a lookup.
  enum class Walk { Count, Ordered, Lookup };
  Where visible(const QString& extra = {}, const QVariantList& extraValues = {}, Walk walk = Walk::Ordered) const;
  void addFilter(QStringList& conditions, QVariantList& values, Walk walk) const;
  void planFilter() const;
  bool readsKeysFirst() const { return filtered_ && !conditions_.isEmpty(); }
  // Keys of the rows after (or, descending, before) `anchor` in key order,
  // the first `offset` of them passed over, read alone.
  QList<Key> orderedKeys(const std::optional<Key>& anchor, bool descending, int offset, int limit);
  // The keys of a broad filter, by value or by a bounded walk; `exact`: no other key comes first.
  QList<Key> broadKeys(const std::optional<Key>& anchor, bool descending, bool* exact) const;
  // `exact`: the window reached the last row let through.
  QList<Key> keysInWindow(const std::optional<Key>& anchor, bool inclusive, bool descending, int limit, int windowRows,
                          bool* exact) const;
  // The number of rows of the whole table from the count its triggers keep; none when it has none.
  std::optional<int> keptCount();
  // The count of a broad filter whose matches lie in a short stretch of the key order; none otherwise.
  std::optional<int> countInStretch();
  // The earliest key (latest, descending) after the anchor that the
  // conditions of few values allow; none when they cannot tell, and `none`
  // set when no row meets them.
  std::optional<Key> firstPossibleKey(const std::optional<Key>& anchor, bool descending, bool* none) const;
  // One step of firstPossibleKey: the first key at or after `at` meeting one condition's values.
  QVariant nextKeyOfValues(const QString& column, const QStringList& values, const std::optional<QVariant>& at,
                           bool strict, bool descending) const;
  // The distinct values a condition lets through (a few at most), or none when there are more.
  std::optional<QStringList> conditionValues(qsizetype index) const;
  // Reads the distinct values of the given prefix conditions into valuesMemo_, in one statement.
  void readConditionValues(const QList<qsizetype>& wanted) const;
  std::optional<QList<Key>> keysByValue(const std::optional<Key>& anchor, bool descending, int limit) const;
  QList<Key> keysThroughIndex(const std::optional<Key>& anchor, bool descending, int offset, int limit) const;
  // The rows of `keys` with the key fields and `columns`, in the order of the keys.
  QList<QVariantList> rowsOfKeys(const QList<Key>& keys, const QStringList& columns) const;
  std::optional<Key> fetchKey(const QString& extra, const QVariantList& values, bool descending, int offset = 0);
  QString keyList() const;
  QString keyCompare(const char* op) const;
  QString keyEquals() const;
  QString orderBy(bool descending) const;

  DbConnection& db_;
  const TableDef& def_;
  const bool detail_;
  std::optional<QString> range_;

  QList<FilterCondition> conditions_;
  QString filterText_;
  bool filtered_ = false;
  quint64 filterGeneration_ = 0;  // raised whenever the filter changes

  // The last answer of orderedKeys(), valid while nothing changed.
  // What a kept answer answers: the rows as of one version of the database,
  // through one filter, within one master Id.
  struct ReadState {
    quint64 version = 0;
    quint64 filterGeneration = 0;
    std::optional<QString> range;
    bool operator==(const ReadState&) const = default;
  };
  ReadState readState() const;
  struct KeyMemo {
    std::optional<Key> anchor;
    bool descending = false;
    ReadState state;
    QList<Key> keys;
    bool complete = false;  // no row let through follows the last key
    bool valid = false;
  };
  KeyMemo memo_;
  // The head read along with the first row, kept for the page that follows.
  struct HeadMemo {
    ReadState state;
    QList<QVariantList> rows;
    int count = 0;  // the rows and fields asked for
    QStringList fields;
    bool valid = false;
  };
  HeadMemo head_;
  QStringList headFields_;
  int headCount_ = 0;  // 0: no head is read along
  struct ValuesMemo {
    quint64 version = 0;
    quint64 filterGeneration = 0;
    std::optional<QStringList> values;
  };
  mutable QHash<qsizetype, ValuesMemo> valuesMemo_;  // by condition

  // Which condition's index a filtered statement uses.
  static constexpr int kUnplanned = -1;
  static constexpr int kAnyCondition = -2;  // the database's own choice
  mutable int drivingCondition_ = kUnplanned;
};
