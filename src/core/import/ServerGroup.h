#pragma once

#include <QString>
#include <map>
#include <optional>
#include <vector>

#include "db/Storing.h"
#include "import/ImportOneFile.h"
#include "results/ResultFile.h"
#include "sync/OutgoingResult.h"

class DbConnection;

// A batch's files on a server stored as one group, through the sending's
// group merge (sync/GroupMerge.h): the group's persons locked in key order,
// the journal's look-ups by key for the whole group, one COPY per table, the
// persons counted once. The batch reads and parses each file into the
// group, and merges the group as it commits.
class ServerGroup {
 public:
  // A file of the group: its place in the batch, as read, and its result.
  struct File {
    int index;
    ResultFileStart start;
    OutgoingResult result;
  };
  // What became of a file: its import's outcome and its store's receipt.
  struct Stored {
    int index;
    ResultFileStart start;
    ImportResult result;
    StoreReceipt receipt;
  };

  // A server's groups: long ones, for few round trips, as a group holds
  // its persons only from its merge to its commit; of at most 400 files,
  // as each child's lock takes a place in the server's lock table until the
  // commit (64 per connection by default, shared by all: sixteen stations'
  // groups fill it, and the server then refuses every lock).
  static constexpr int kFiles = 400;
  static constexpr int kMilliseconds = 250;
  // How often a file is left for the next group, its person tried, before
  // a group waits for its person.
  static constexpr int kTriesBeforeWaiting = 4;

  // Whether batches on `db` store their files this way: a server reached
  // with its client library (COPY).
  static bool applies(const DbConnection& db);

  // Parses the file's first line into the group. Answers the import's
  // outcome when the file goes no further (WrongFormat, NoMemory: `message`
  // receives the error box's text), nothing when it joins the group.
  std::optional<ImportResult> add(int index, const ResultFileStart& start, const QString& path, RecordMaker* maker,
                                  QString* message);

  bool empty() const { return files_.empty(); }
  qsizetype size() const { return qsizetype(files_.size()); }
  // The places of the group's files, emptying it (the group is done again).
  std::vector<int> takeIndexes();

  // Inside the batch's open transaction: locks the group's persons, takes
  // out the files a store must judge one by one (`single`: their places),
  // and those the merge refuses (no PESEL: the store tells why), and merges
  // the rest, answering each one's outcome in the group's order.
  // The store's own look-up alone knows a file stored while it was
  // shorter, so a file whose person's journal holds its first line, or
  // that earlier versions knew by another digest, goes to the store.
  // The persons are only tried: a file whose person another station holds
  // is left for the next group (`deferred`), which waits for the persons of
  // such files, in key order, when `mayWait` (the transaction holds no
  // person yet), and tries the others.
  // Throws DbError when a statement fails; the group is then undone.
  std::vector<Stored> merge(DbConnection& db, bool mayWait, std::vector<int>& single, std::vector<int>& deferred);

 private:
  std::vector<File> files_;
  // Files left for the next group by a merge: that group waits for its persons.
  std::map<int, int> deferred_;  // place -> how often left
};
