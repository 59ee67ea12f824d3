#pragma once

#include <QString>

class DbConnection;

// A batch deletes a stored file only while its result is in the database the
// operator named: the file under that name, not one deleted, renamed or
// replaced meanwhile, into which the engine would go on writing unseen.
class NamedDatabase {
 public:
  explicit NamedDatabase(DbConnection& db) : db_(db) {}

  // Whether the open database is still the file under its name. Once it is
  // not, it never is again for this batch.
  bool stillNamed();
  bool lost() const { return lost_; }
  // Called outside a transaction once lost: what the old file's log holds is
  // moved out of the log, so a file now under the name does not read it as
  // its own.
  void letGo();
  // The one box of the stop: `waiting` files were left where they are.
  QString stopText(int waiting) const;

 private:
  DbConnection& db_;
  bool lost_ = false;
};
