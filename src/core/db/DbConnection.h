#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "db/Dialect.h"
#include "db/EngineConnection.h"
#include "db/OpenedFiles.h"

class DbError;

// One open connection to the results database: prepared statements with
// bound values, the transaction nesting, and a change counter the table
// objects use to know when what they hold may be stale.
//
// Each engine runs statements one way: a file through SQLite's own
// interface (SqliteConnection), a server through Qt's PostgreSQL driver
// (ServerConnection). Both hand back a value by what it holds, in the same
// types, so no reader asks which engine answered:
//   - a whole number (INTEGER, BIGINT, COUNT, SUM of integers): qlonglong;
//   - a real (REAL, DOUBLE PRECISION, AVG, the server's NUMERIC): double;
//   - text: QString;
//   - bytes (BLOB, bytea): QByteArray;
//   - NULL: a null QVariant holding QString (isNull(); toString() is empty),
//     whatever the column's type; a value that is no row at all (selectValue
//     of an empty result) is an invalid QVariant instead.
// A file's column holds what it was given, so an INTEGER column written by
// another program may hand back a real or text; wholeNumber() reads one.
class DbConnection {
 public:
  // How long a write waits for another program to release the database.
  static constexpr int kDefaultBusyTimeoutMs = 2000;
  // How long a command-line import and a sending wait for another program's
  // commit on a file: a batch or another station's work takes longer than a
  // moment, and nobody waits at a box meanwhile.
  static constexpr int kWriterWaitMs = 30000;

  enum class Access {
    ReadWrite,  // created with every table when missing, upgraded when older
    ReadOnly,   // must exist; never created, upgraded or written
  };

  // Opens an existing database or (ReadWrite) creates a new one with every
  // table, its file and new folders readable by the owner alone. `path` is a
  // file, or a "postgresql://" address of a server database; any other name
  // (":memory:", "file:..." URIs) is refused. A reader reads a database
  // whose folder cannot be written as long as the file holds all of it.
  // Throws DbError with a readable message, leaving the disk as it was, when
  // the file cannot be opened, is not a database of this program, is corrupt
  // or is locked, or when the server cannot be reached or refuses.
  DbConnection(const QString& path, int busyTimeoutMs, Access access = Access::ReadWrite);
  ~DbConnection();
  DbConnection(const DbConnection&) = delete;
  DbConnection& operator=(const DbConnection&) = delete;

  const QString& path() const { return path_; }
  // The schema version the tables are of: schema::kVersion, or an older one
  // when opened ReadOnly (an older version is read as it is).
  int schemaVersion() const { return schemaVersion_; }
  dialect::Engine engine() const { return engine_; }

  // Where the password for a server comes from when libpq's own password
  // file does not give one (the program's private settings file). Never
  // shown, logged or put on a command line.
  static void setServerPasswordSource(std::function<QString()> source);

  // Whether the file this connection writes is still the file under its
  // path, its write-ahead log and index still the ones beside it: false
  // once any was deleted, renamed or replaced by another file since the
  // connection opened. Always true for a server.
  bool stillAtItsPath() const { return opened_.stillThere(); }
  // A file's full name as it was opened (the path may be relative to a
  // folder the program has left since); empty for a server.
  const QString& openedFile() const { return opened_.file(); }
  // For a file no longer at its path, outside a transaction: what its
  // write-ahead log holds is written into the file this connection holds
  // and the log is emptied, so a file now under the name does not take the
  // old file's log for its own. Answers whether the log is empty.
  bool emptyLogOfMovedFile();

  // Runs a query and answers its rows. Every value is bound, never pasted by
  // hand (a server's driver writes bound values in with its own escaping).
  QList<QVariantList> select(const QString& sql, const QVariantList& values = {});
  // The first value of the first row, or an invalid QVariant when there is none.
  QVariant selectValue(const QString& sql, const QVariantList& values = {});
  // Runs a query and hands its rows over one at a time, holding none of
  // them: for reading whole tables.
  void forEachRow(const QString& sql, const QVariantList& values, const std::function<void(const QVariantList&)>& row);
  // Runs a statement that answers no rows; answers the number of rows changed.
  int execute(const QString& sql, const QVariantList& values = {});
  // Whether copyRows() can write: a server reached with its client library.
  bool canCopyRows() const;
  // Writes many rows into `columns` of `table` in one statement of the
  // server's own for it (COPY): no text of values to parse or plan. Throws
  // DbError as execute() does, or when the connection cannot copy.
  void copyRows(const QString& table, const QStringList& columns, const std::vector<QVariantList>& rows);

  // One transaction at a time; writes inside it nest as savepoints.
  void begin(dialect::WriteLock lock = dialect::WriteLock::Exclusive);
  // A shared writing transaction is open: each store locks its person.
  bool inSharedWrite() const { return inTransaction_ && shared_; }
  void commit();  // throws when the engine already ended the transaction itself
  void rollback();
  bool inTransaction() const { return inTransaction_; }

  // The engine rolled the whole transaction back on its own (disk full, I/O
  // error): everything since begin() is gone and commit() will say so.
  void markTransactionLost() { transactionLost_ = true; }

  // The reads of one step (a search and the grids it refreshes) in one read
  // transaction of the station's file: they see one state of the tables, and
  // the engine takes and drops its file locks once instead of for every
  // statement. Scopes nest; a write transaction begun inside ends the read
  // one first. On a server each statement keeps its own snapshot.
  class ReadTogether {
   public:
    explicit ReadTogether(DbConnection& db);
    ~ReadTogether();
    ReadTogether(const ReadTogether&) = delete;
    ReadTogether& operator=(const ReadTogether&) = delete;

   private:
    DbConnection& db_;
  };

  // Raised after every write. bump() only counts, so the writer can place its
  // own cursor before notify() tells the listeners; changed() does both.
  // Within a transaction the listeners are told once, when it ends.
  quint64 version() const { return version_; }
  void bump() { ++version_; }
  void notify();
  void changed() {
    bump();
    notify();
  }
  // Tells the listeners, as changed() does, when other programs have written
  // into the database since it was last asked; a window calls it when shown
  // or searching, so it lists what other stations stored. True when it told.
  bool noticeOthersWrites();

  // Statements run so far (on a server, each is one round trip once prepared).
  quint64 statementsRun() const { return statementsRun_; }

  // Answers an id for removeListener().
  int addListener(std::function<void()> listener);
  void removeListener(int id);

 private:
  // Runs a statement on the engine; throws DbError on failure.
  void run(const QString& sql, const QVariantList& values, const EngineConnection::RowSink* row, int* changes);
  void endLostTransaction();
  // `unchanging`: read as a file nobody writes meanwhile (see readableOnlyUnchanging).
  void openFile(int busyTimeoutMs, Access access, bool unchanging);
  // After a reader's open failed with `e`: whether the file can be read only
  // as one nobody writes; throws the reason when it cannot be read at all.
  bool readableOnlyUnchanging(const DbError& e, Access access) const;
  void closeQuietly();
  void rememberFiles();
  void openServer(const QString& given, int busyTimeoutMs);
  void open(Access access);
  void selectWaitingForOthers(const QString& sql);
  void endRead();

  QString path_;
  dialect::Engine engine_;
  int lockWaitMs_ = 0;
  QVariant othersMark_;
  std::unique_ptr<EngineConnection> link_;  // the engine's connection and its prepared statements
  OpenedFiles opened_;                      // a file's, as they were once it was open
  bool inTransaction_ = false;
  bool shared_ = false;  // the open transaction holds the write lock shared
  bool transactionLost_ = false;
  int readScopes_ = 0;     // ReadTogether scopes open
  bool readOpen_ = false;  // the engine's read transaction of those scopes is open
  bool notifyPending_ = false;
  quint64 version_ = 0;
  quint64 statementsRun_ = 0;
  std::vector<std::pair<int, std::function<void()>>> listeners_;
  int schemaVersion_ = 0;
  int nextListenerId_ = 0;
};

// Text values are written as empty text, never as NULL, so searches and
// exports treat a missing value like an empty one.
QVariant textValue(const QString& text);

// The whole number a stored value holds: a whole number, a real without a
// fraction, or a text that reads as one. Nothing for NULL, for a real with a
// fraction (which converting would round) and for any other text.
std::optional<qlonglong> wholeNumber(const QVariant& stored);
