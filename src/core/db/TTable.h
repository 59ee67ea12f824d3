#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

#include "db/Filter.h"
#include "db/KeysetPageReader.h"
#include "db/Schema.h"

class BackgroundCounter;
class DbConnection;

// A table object: the current row of one table among the rows that the
// filter and the master row let through, in key order. Only the current
// row's key is held; counting and moving are indexed queries, so a table of a
// million rows costs no more to open than an empty one. The rows themselves
// are read a page at a time through pages(). Every failure throws DbError.
//
// A detail table (a result table) shows only the rows whose Id equals the Id
// of its master's current row and returns to its first row whenever the
// master moves; with no master row current it shows nothing.
class TTable : public QObject {
  Q_OBJECT

 public:
  enum class State { Browse, Edit };

  TTable(DbConnection& db, const TableDef& def, TTable* master = nullptr);
  ~TTable() override;

  const TableDef& definition() const { return def_; }
  const QString& tableName() const { return def_.name; }

  // The reader of the rows this table shows, brought in step with the master
  // and with writes first. For grids and exports; it does not move the table.
  KeysetPageReader& pages();
  // The fields and number of rows a grid reads first, read along when the
  // table finds its first row.
  void setGridHead(const QStringList& fields, int rows) { reader_.setHead(fields, rows); }

  // Rows visible within the filter and the master range.
  int recordCount();
  // Counts the rows of a search elsewhere (a server's database): set by the data module.
  void setBackgroundCounter(BackgroundCounter* counter) { counter_ = counter; }
  // True when recordCount() would count the matches of a search and the
  // count can be made on another connection instead.
  bool countsElsewhere() const;
  // Counts the visible rows on the background counter and hands the count
  // (-1 when it failed) to `done` on `context`'s thread, later; the table
  // keeps it when nothing changed meanwhile.
  void countElsewhere(QObject* context, std::function<void(int)> done);
  // 1 for the first visible row in key order; 0 when no row is current.
  int recNo();
  // Makes current the first visible row whose `field` equals `value` exactly
  // (case-sensitive); false and no move when there is none.
  bool locate(const QString& field, const QVariant& value);

  // Puts the current row into editing for reading it back whole; moving ends
  // it without writing anything. Throws when no row is current.
  void edit();
  State state() const { return state_; }
  void deleteRecord();  // the next row (or else the previous one) becomes current

  // The current row's field.
  // The current row's value as the database gave it (see DbConnection.h for the types).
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
  bool filtered() const { return reader_.filtered(); }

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
  using Key = KeysetPageReader::Key;

  void sync();
  void syncRange();
  void resetPosition();
  // Tells of a new current row unless moving onto it already did.
  void announceMove();
  std::optional<QString> masterId();
  void moveToKey(const std::optional<Key>& key, int recNo);
  void endEditing() { state_ = State::Browse; }
  QString field(const QString& name) const { return reader_.column(name); }  // canonical name or throw
  void loadRow();

  DbConnection& db_;
  const TableDef& def_;
  TTable* master_;
  KeysetPageReader reader_;
  int listenerId_ = 0;

  std::optional<Key> cur_;
  bool positioned_ = false;       // false: go to the first row when next used
  bool moveUnannounced_ = false;  // the position was reset and currentChanged not yet emitted
  int recNo_ = -1;                // -1: not known yet
  int count_ = -1;                // -1: not known yet
  quint64 resets_ = 0;            // raised whenever the count is forgotten
  BackgroundCounter* counter_ = nullptr;
  quint64 seenVersion_ = 0;
  bool rangeKnown_ = false;  // the master Id the reader's range was taken for is known

  QVariantList row_;  // values of the current row, by field index
  bool rowLoaded_ = false;

  State state_ = State::Browse;
  QString filterText_;
};
