#pragma once

#include <QString>
#include <QStringList>
#include <memory>

// The same answers as the database window gives, by hand-written indexed
// queries on a connection of their own: the yardstick of the benchmarks.
// A file is read through the sqlite3 C API, a server through libpq, each
// statement prepared once. A search reads in one transaction on a file, as
// the window does (ReadTogether); on a server each statement keeps its own
// snapshot, as the window's do, and begin()/end() cost nothing.
class HandWritten {
 public:
  // A file's path or a "postgresql://" address.
  static std::unique_ptr<HandWritten> open(const QString& database);
  virtual ~HandWritten() = default;

  // Number of persons and the first `rows` of them by Id, optionally narrowed
  // to those whose folded PESEL, first name and surname begin with the given
  // (folded) texts; empty texts narrow nothing. Answers the first person's Id.
  // `count` may be null: no counting.
  virtual QString personList(const QString& pesel, const QString& imie, const QString& nazwisko, int rows,
                             int* count) = 0;
  // The last `rows` persons by Id.
  virtual QString lastPersons(int rows) = 0;
  // The results of one person in the three tables: count and dates.
  virtual int resultsOf(const QString& id) = 0;

  // One read transaction around the statements between them.
  virtual void begin() = 0;
  virtual void end() = 0;
  // Round trips to the server so far (0 for a file).
  virtual long roundTrips() const { return 0; }
};

// The conditions of a hand-written person search: "col >= ? AND col < ?" per
// non-empty prefix, with their values; `mark(n)` writes the n-th placeholder.
struct PersonConditions {
  QString where;  // empty or starting with " WHERE "
  QStringList values;
};
PersonConditions personConditions(const QString& pesel, const QString& imie, const QString& nazwisko,
                                  QString (*mark)(int));
