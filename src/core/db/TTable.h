#pragma once

#include <QList>
#include <QObject>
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

// A table object: a cursor over the rows of one table that the filter and
// the master row let through, in key order. Only the current row's key is
// held; counting and moving are indexed queries, so a table of a million rows
// costs no more to open than an empty one. Every failure throws DbError.
//
// A detail table (a result table) shows only the rows whose Id equals the Id
// of its master's current row and returns to its first row whenever the
// master moves; with no master row current it shows nothing.
class TTable : public QObject {
  Q_OBJECT

 public:
  enum class State { Browse, Edit, Insert };

  TTable(DbConnection& db, const TableDef& def, TTable* master = nullptr);
  ~TTable() override;

  const TableDef& definition() const { return def_; }
  const QString& tableName() const { return def_.name; }
  // The table's fields in order (the hidden search columns are not fields).
  const QStringList& fieldNames() const { return def_.fields; }

  // Rows visible within the filter and the master range.
  int recordCount();
  bool isEmpty() { return recordCount() == 0; }
  // 1 for the first visible row in key order; 0 when no row is current.
  int recNo();

  // Moving ends an unposted edit or append without writing it.
  bool first();
  bool last();
  bool next();             // false at the last row (which stays current)
  bool prior();            // false at the first row
  bool moveTo(int recNo);  // false (and no move) when out of range
  // Makes current the first visible row whose `field` equals `value` exactly
  // (case-sensitive); false and no move when there is none.
  bool locate(const QString& field, const QVariant& value);

  State state() const { return state_; }
  void append();  // a detail table's new row gets the master's Id unless set
  void edit();
  void setField(const QString& field, const QVariant& value);
  void post();
  void cancel();
  void deleteRecord();  // the next row (or else the previous one) becomes current

  // The current row's field (or the value set while editing).
  QVariant fieldValue(const QString& field);
  QString fieldText(const QString& field);  // empty for an empty field
  int fieldInt(const QString& field);       // 0 for an empty field; throws when not a whole number
  double fieldFloat(const QString& field);  // 0 for an empty field; throws when not a number

  TBookmark bookmark();
  // Returns to the row; false (and no move) when it is gone or filtered out.
  bool gotoBookmark(const TBookmark& mark);
  // The same for a caller that knows the row's record number (a grid that
  // read it a moment ago), which spares counting the rows before it.
  bool gotoBookmark(const TBookmark& mark, int knownRecNo);

  // The filter text (see parseFilter); a malformed text throws and leaves the
  // filter as it was. A value is matched without regard to letter case, and
  // only fields with a case-folded copy can be filtered on.
  void setFilterText(const QString& text);
  QString filterText() const { return filterText_; }
  void setFiltered(bool on);
  bool filtered() const { return filtered_; }

  // `count` visible rows from `firstRecNo` on (1-based), the given fields of
  // each; the current row does not move. For grids over large tables.
  QList<QVariantList> rows(int firstRecNo, int count, const QStringList& fields);
  // `count` visible rows next to a known row, each holding the key fields
  // first and then `fields`; the current row does not move. Forward: the rows
  // after `anchor` in key order, the first `skip` of them passed over.
  // Backward: the rows before it, nearest first. An empty anchor stands before
  // the first row (forward) or after the last (backward). Unlike an offset
  // from the first row, a grid paging near rows it has read costs the same
  // anywhere in a large table.
  enum class Direction { Forward, Backward };
  QList<QVariantList> rowsNear(const TBookmark& anchor, Direction direction, int skip, int count,
                               const QStringList& fields);

  // Places the cursor on a row known to exist (after a write made elsewhere
  // through the same connection); when the row is not visible the table
  // stays where it was.
  // `knownToExist` spares the look-up when nothing hides the row.
  void placeOn(const QVariantList& key, bool knownToExist = false);

 Q_SIGNALS:
  // The visible rows or their values may have changed (writes, filter, master moved).
  void changed();
  // Another row became current.
  void currentChanged();

 private:
  struct Where {
    QString sql;  // conditions joined by AND, starting with " WHERE " or empty
    QVariantList values;
  };
  using Key = QVariantList;

  void sync();
  void syncRange();
  void resetPosition();
  // Tells of a new current row unless moving onto it already did.
  void announceMove();
  bool hasRange() const;
  std::optional<QString> masterId();
  // How a statement will walk the rows: counting them, in key order, or
  // looking up one key. The filter's conditions are written so that the
  // database uses the index of the rarest one, and none for a lookup.
  enum class Walk { Count, Ordered, Lookup };
  Where visible(const QString& extra = {}, const QVariantList& extraValues = {}, Walk walk = Walk::Ordered) const;
  void addFilter(QStringList& conditions, QVariantList& values, Walk walk) const;
  void planFilter() const;
  // Keys of the visible rows after (or, descending, before) `anchor` in key
  // order, the first `offset` of them passed over. A filtered table asks for
  // them alone, through an index or a bounded walk of the key order, and
  // keeps the last answer while nothing changes.
  bool readsKeysFirst() const { return filtered_ && !conditions_.isEmpty(); }
  QList<Key> orderedKeys(const std::optional<Key>& anchor, bool descending, int offset, int limit);
  // `exact`: the window reached the last visible row.
  QList<Key> keysInWindow(const std::optional<Key>& anchor, bool inclusive, bool descending, int limit, int windowRows,
                          bool* exact) const;
  // The earliest key (latest, descending) after the anchor that the
  // conditions of few values allow; none when they cannot tell, and `none`
  // set when no row meets them.
  // The count of a broad filter whose matches lie in a short stretch of the key order; none otherwise.
  std::optional<int> countInStretch();
  std::optional<Key> firstPossibleKey(const std::optional<Key>& anchor, bool descending, bool* none) const;
  // The distinct values a condition lets through (a few at most), or none when there are more.
  std::optional<QStringList> conditionValues(qsizetype index) const;
  std::optional<QList<Key>> keysByValue(const std::optional<Key>& anchor, bool descending, int limit) const;
  QList<Key> keysThroughIndex(const std::optional<Key>& anchor, bool descending, int offset, int limit) const;
  // The rows of `keys` with `columns`, in the order of the keys.
  QList<QVariantList> rowsOfKeys(const QList<Key>& keys, const QStringList& columns) const;
  // The visible row next to `anchor` (or at either end), `offset` rows on.
  std::optional<Key> keyNear(const std::optional<Key>& anchor, bool descending, int offset = 0);
  QString keyList() const;
  QString keyCompare(const char* op) const;
  QString keyEquals() const;
  QString orderBy(bool descending) const;
  std::optional<Key> fetchKey(const QString& extra, const QVariantList& values, bool descending, int offset = 0);
  bool isVisible(const Key& key);
  void moveToKey(const std::optional<Key>& key, int recNo);
  void endEditing();
  QString field(const QString& name) const;  // canonical name or throw
  void loadRow();
  QList<FilterCondition> checkConditions(const QList<FilterCondition>& conditions) const;

  DbConnection& db_;
  const TableDef& def_;
  TTable* master_;
  int listenerId_ = 0;

  std::optional<Key> cur_;
  bool positioned_ = false;       // false: go to the first row when next used
  bool moveUnannounced_ = false;  // the position was reset and currentChanged not yet emitted
  int recNo_ = -1;                // -1: not known yet
  int count_ = -1;                // -1: not known yet
  quint64 seenVersion_ = 0;
  std::optional<QString> rangeId_;  // master Id the range was taken for
  bool rangeKnown_ = false;

  // Keys of the rows after the current one, read ahead in one query so a
  // walk through a filtered table does not sort the matches at every step.
  QList<Key> ahead_;
  std::optional<Key> aheadFrom_;
  quint64 aheadVersion_ = 0;

  QVariantList row_;  // values of the current row, by field index
  bool rowLoaded_ = false;

  State state_ = State::Browse;
  QHash<QString, QVariant> buffer_;

  QString filterText_;
  QList<FilterCondition> conditions_;
  bool filtered_ = false;

  // The last answer of orderedKeys(), valid while nothing changed.
  struct KeyMemo {
    std::optional<Key> anchor;
    bool descending = false;
    quint64 version = 0;
    quint64 filterGeneration = 0;
    std::optional<QString> range;
    QList<Key> keys;
    bool complete = false;  // no visible row follows the last key
    bool valid = false;
  };
  KeyMemo memo_;
  struct ValuesMemo {
    quint64 version = 0;
    quint64 filterGeneration = 0;
    std::optional<QStringList> values;
  };
  mutable QHash<qsizetype, ValuesMemo> valuesMemo_;  // by condition
  quint64 filterGeneration_ = 0;                     // raised whenever the filter changes

  // Which condition's index a filtered statement uses.
  static constexpr int kUnplanned = -1;
  static constexpr int kAnyCondition = -2;  // the database's own choice
  mutable int drivingCondition_ = kUnplanned;
};
