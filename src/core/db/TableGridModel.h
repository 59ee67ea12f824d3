#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "db/KeysetPageReader.h"

class BackgroundCounter;
class BackgroundPageReader;
class DbConnection;

// One column of a grid: the table field it shows and its title.
struct GridColumn {
  QString field;
  QString title;
};

// A read-only item model of one table for a grid, and the grid's current
// row: the only place that row is kept (its key and, once known, its number).
// The model owns the reader of its rows: rows are read a page at a time as
// the view asks for them, each page next to one already read (or to either
// end), so showing any part of a table of a million rows reads only about a
// screenful. Writes made through the connection refresh it (its listener):
// a current row that went away gives its place to the row after it, or else
// the one before.
//
// A detail model (a result table) shows only the rows of one person Id, set
// by its window with setRange(); with none set it shows nothing, and a new
// range starts at its first row.
//
// The first screenful is shown before the rows are counted: until the count
// arrives (on the next turn of the event loop; a search on a server is
// counted on the background counter's connection meanwhile; or at once when
// a view asks for more rows, moves to the end or a row beyond the first
// screenful becomes current) the model holds the rows of its first page; then
// the rest are inserted after them.
//
// A failure of the database while reading leaves the rows read so far (none
// when the first page failed, the first page when only the count failed) and
// is no answer about the table: readFailed() says so and lastError() why,
// until the model is refreshed (the table changed, or retry()).
class TableGridModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  using Key = KeysetPageReader::Key;

  TableGridModel(DbConnection& db, const TableDef& def, bool detail, QList<GridColumn> columns,
                 QObject* parent = nullptr);
  ~TableGridModel() override;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  // True while the rows are not counted yet; fetchMore() counts them.
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  // Row titles mark the current row (the grid's indicator) and are otherwise empty.
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  const TableDef& definition() const { return reader_.definition(); }
  DbConnection& connection() const { return db_; }
  const QList<GridColumn>& columns() const { return columns_; }
  // The reader of the rows shown (for exports); reading does not move the current row.
  KeysetPageReader& reader() { return reader_; }

  // Rows read per page; a view sets it to about the rows it shows at once.
  void setPageSize(int rows);
  int pageSize() const { return pageSize_; }

  // ---- the current row ----
  // Its key; empty when no row is current.
  TBookmark current() const { return TBookmark{current_.value_or(Key())}; }
  // Its place among the rows shown, -1 when there is none.
  int currentRow() const;
  // Makes `row` current; false when it cannot.
  bool setCurrentRow(int row);
  // Returns to a row; false (and no move) when it is gone or filtered out.
  bool gotoBookmark(const TBookmark& mark);
  // Makes current the first row whose `field` equals `value` exactly; false and no move when none does.
  bool locate(const QString& field, const QVariant& value);
  // Places the current row on a row written elsewhere through the same
  // connection; stays where it was when the row is not shown.
  // `knownToExist` spares the look-up when nothing hides the row.
  void placeOn(const QVariantList& key, bool knownToExist = false);

  // ---- what is shown ----
  // The rows shown, counted now when not known; throws DbError.
  int recordCount();
  // The filter text (see KeysetPageReader::setFilterText); a malformed text
  // throws and leaves the filter as it was. Applied when the filter is on.
  void setFilterText(const QString& text);
  QString filterText() const { return reader_.filterText(); }
  // Switching the filter on starts at the first row shown; off keeps the current row.
  void setFiltered(bool on);
  bool filtered() const { return reader_.filtered(); }
  // A detail model's person Id; none: no rows. A new one starts at its first row.
  void setRange(std::optional<QString> masterId);
  const std::optional<QString>& range() const { return reader_.range(); }
  // Counts a search on a server elsewhere while the first rows show; not owned.
  void setBackgroundCounter(BackgroundCounter* counter) { counter_ = counter; }
  // The pages a view scrolls to are read on a thread of their own, on one
  // connection of the model's own to `databasePath` kept from page to page
  // (a server: the window waits for no round trip), and shown when they
  // arrive; a page asked for meanwhile is read next, and one read before a
  // refresh is dropped. The first page and the rows an action asks for
  // (bookmarkAt) are still read at once.
  void readPagesElsewhere(const QString& databasePath);

  // The position of a row (empty when out of range), read with its page if needed.
  TBookmark bookmarkAt(int row) const;
  // The positions of the given rows, in the order given; rows out of range are left out.
  QList<TBookmark> bookmarksAt(const QList<int>& rows) const;

  // While held (it nests), writes and new ranges are only noted; the last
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
  // The current row is now `row` (-1: none) by the model's own doing (a
  // write, a new filter or range, a placement), not by setCurrentRow().
  void currentRowMoved(int row);
  // Another row (or none) became current, by whatever means.
  void currentChanged();
  // A read failed (readFailed() became true), or a refresh cleared a failure.
  void readFailureChanged();

 private:
  struct Page {
    QList<TBookmark> keys;
    QList<QStringList> texts;  // by row, then column
    quint64 lastUse = 0;
  };

  // Where the current row is after a refresh: kept (or, gone, its neighbour),
  // back at the first row, or kept without asking (a row just written).
  enum class Place { Keep, First, Known };

  void databaseChanged();
  void refresh(Place place);
  // Brings the current row in step with the rows now shown; answers whether it moved.
  bool placeCurrent(Place place);
  void moveTo(const std::optional<Key>& key, int row);
  bool countsElsewhere() const;
  // Where a page is read from and how many rows.
  struct PagePlan {
    TBookmark anchor;
    KeysetPageReader::Direction direction = KeysetPageReader::Direction::Forward;
    int skip = 0;
    int count = 0;
    bool fromFirstRows = false;  // the rows read before the count hold it
  };
  // `wait`: read now when not read yet; otherwise a page read elsewhere may come later.
  const Page* page(int index, bool wait = true) const;
  std::optional<PagePlan> planPage(int index) const;
  Page pageOfRows(QList<QVariantList> rows, KeysetPageReader::Direction direction) const;
  Page readPage(int index) const;
  void readElsewhere(int index) const;
  void pageArrived(QList<QVariantList> rows, const QString& error);
  void evictPages() const;
  void learnCount() const;
  // The rows are `n` now (the count arrived): inserts or removes those beyond the first page.
  void takeCount(int n);
  void markCurrent(int row) const;
  void noteFailure(const QString& reason) const;

  DbConnection& db_;
  mutable KeysetPageReader reader_;
  const bool detail_;
  int listenerId_ = 0;
  BackgroundCounter* counter_ = nullptr;
  QList<GridColumn> columns_;
  QStringList fields_;
  int pageSize_ = 16;
  static constexpr int kMaxPages = 64;

  // The current row: its key and its place (-1: not known yet).
  std::optional<Key> current_;
  mutable int currentPlace_ = -1;

  quint64 seenVersion_ = 0;  // the database's version the rows were read at
  mutable int count_ = -1;   // -1: not counted since the last change
  mutable int shown_ = -1;   // rows held until the count arrives; -1: the first page is not read yet
  quint64 generation_ = 0;   // raised at every refresh; a count asked for earlier is dropped
  mutable QHash<int, Page> pages_;
  mutable Page firstRows_;  // the first rows as read before the count, whatever the page size now
  mutable quint64 useClock_ = 0;
  mutable qint64 rowsRead_ = 0;
  mutable QString lastError_;
  mutable bool failed_ = false;

  // Reading pages elsewhere: the reader, the page it reads (-1: none), the ones wanted next.
  std::unique_ptr<BackgroundPageReader> pageReader_;
  mutable int readingPage_ = -1;
  mutable quint64 readingGeneration_ = 0;
  mutable PagePlan readingPlan_;
  mutable QList<int> wantedPages_;   // the latest few, read one after another
  mutable QList<int> droppedPages_;  // asked for and given up: their rows are told to ask again

  int holds_ = 0;
  bool changedWhileHeld_ = false;
  bool toFirstWhenReleased_ = false;
  bool resetting_ = false;  // from the start of a reset until everyone has been told of its end
};
