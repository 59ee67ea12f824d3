#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "db/TTable.h"

// One column of a grid: the table field it shows and its title.
struct GridColumn {
  QString field;
  QString title;
};

// A read-only item model over a table object for a grid. It holds no table:
// rows are read a page at a time as the view asks for them, each page next to
// one already read (or to either end), so showing any part of a table of a
// million rows reads only about a screenful. The current row of the table
// object is the model's current row: a view reports its current row through
// setCurrentRow(), and currentRowMoved() tells it when the table moved by
// itself (a delete, a new filter, the master row moved).
//
// The first screenful is shown before the rows are counted: until the count
// arrives (on the next turn of the event loop; a search on a server is
// counted on another connection meanwhile; or at once when a view asks
// for more rows, moves to the end or a row beyond the first screenful
// becomes current) the model holds the rows of its first page; then the rest
// are inserted after them.
//
// A failure of the database while reading leaves the rows read so far (none
// when the first page failed, the first page when only the count failed) and
// is no answer about the table: readFailed() says so and lastError() why,
// until the model is refreshed (the table changed, or retry()).
class TableGridModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  TableGridModel(TTable& table, QList<GridColumn> columns, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  // True while the rows are not counted yet; fetchMore() counts them.
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  // Row titles mark the current row (the grid's indicator) and are otherwise empty.
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  TTable& table() const { return table_; }
  const QList<GridColumn>& columns() const { return columns_; }

  // Rows read per page; a view sets it to about the rows it shows at once.
  void setPageSize(int rows);
  int pageSize() const { return pageSize_; }

  // The position of a row (empty when out of range), read with its page if needed.
  TBookmark bookmarkAt(int row) const;
  // The positions of the given rows, in the order given; rows out of range are left out.
  QList<TBookmark> bookmarksAt(const QList<int>& rows) const;
  // The row that is current in the table object, -1 when there is none.
  int currentRow() const;
  // Makes `row` the table object's current row; false when it cannot.
  bool setCurrentRow(int row);

  // While held (it nests), the table's changes are only noted; the last
  // release refreshes the model once. For actions that write many rows.
  void hold();
  void release();

  // Rows read from the table so far (for measuring how much a view costs).
  qint64 rowsRead() const { return rowsRead_; }
  // True when a read since the last refresh failed: the rows shown are not
  // the table's (no rows is then no answer that the table has none).
  bool readFailed() const { return failed_; }
  // Why the last read failed; empty while none has.
  QString lastError() const { return lastError_; }
  // Reads afresh after a failure (the database may be back); nothing otherwise.
  void retry();

 Q_SIGNALS:
  // The table object's current row is now `row` (-1: none) by the table's own doing.
  void currentRowMoved(int row);
  // A read failed (readFailed() became true), or a refresh cleared a failure.
  void readFailureChanged();

 private:
  struct Page {
    QList<TBookmark> keys;
    QList<QStringList> texts;  // by row, then column
    quint64 lastUse = 0;
  };

  void tableChanged();
  void tableCurrentChanged();
  void refresh();
  const Page* page(int index) const;
  Page readPage(int index) const;
  void evictPages() const;
  void learnCount() const;
  // The rows are `n` now (the count arrived): inserts or removes those beyond the first page.
  void takeCount(int n);
  void markCurrent(int row);
  void noteFailure(const QString& reason) const;

  TTable& table_;
  QList<GridColumn> columns_;
  QStringList fields_;
  int pageSize_ = 16;
  static constexpr int kMaxPages = 64;

  mutable int count_ = -1;  // -1: not counted since the last change
  mutable int shown_ = -1;  // rows held until the count arrives; -1: the first page is not read yet
  quint64 generation_ = 0;  // raised at every refresh; a count asked for earlier is dropped
  mutable QHash<int, Page> pages_;
  mutable Page firstRows_;  // the first rows as read before the count, whatever the page size now
  mutable quint64 useClock_ = 0;
  mutable qint64 rowsRead_ = 0;
  mutable QString lastError_;
  mutable bool failed_ = false;

  int holds_ = 0;
  bool changedWhileHeld_ = false;
  bool movedWhileHeld_ = false;
  mutable bool busy_ = false;
  bool markPending_ = false;  // a move during a read waits to be marked
  bool resetting_ = false;    // from the start of a reset until everyone has been told of its end
  int marked_ = -1;           // the row the indicator shows
};
