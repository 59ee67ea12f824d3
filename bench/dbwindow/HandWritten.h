#pragma once

#include <sqlite3.h>

#include <QString>
#include <QStringList>
#include <vector>

// The same answers as the database window gives, by hand-written indexed
// queries on a connection of their own: the yardstick of the benchmarks.
// Each statement is reset once read, so that it holds no read transaction
// open between the answers (one kept open would spare it the file locks and
// hide other writers' rows); a search reads in one transaction, as the window
// does (ReadTogether).
class HandWritten {
 public:
  explicit HandWritten(const QString& path);
  ~HandWritten();
  HandWritten(const HandWritten&) = delete;
  HandWritten& operator=(const HandWritten&) = delete;

  // Number of persons and the first `rows` of them by Id, optionally narrowed
  // to those whose folded PESEL, first name and surname begin with the given
  // (folded) texts; empty texts narrow nothing. Answers the first person's Id.
  // `count` may be null: no counting.
  QString personList(const QString& pesel, const QString& imie, const QString& nazwisko, int rows, int* count);
  // The last `rows` persons by Id.
  QString lastPersons(int rows);
  // The results of one person in the three tables: count and dates.
  int resultsOf(const QString& id);

  // One read transaction around the statements between them.
  void begin();
  void end();

 private:
  sqlite3_stmt* statement(const QString& sql);
  void exec(const char* sql);
  sqlite3* db_ = nullptr;
  std::vector<std::pair<QString, sqlite3_stmt*>> statements_;
};
