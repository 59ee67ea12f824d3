#pragma once

#include <QString>

// Databases as earlier versions of the program left them: made by the
// schema's own frozen steps up to a version, then filled with what a program
// of that version stored: Polish names, a child without a province or school
// number, a child's later result with another finding, results whose codes
// the fifth version judges unreadable where the fourth saw no finding, and a
// result stored and deleted again.
namespace olddb {

// The child whose result of each system carries a code the fifth version judges unreadable.
inline constexpr char kUnknownCodes[] = "ŚĆ98060612345";

// Makes the tables of `version` (steps 1 to `version`) in the empty database `alias`.
void create(const QString& alias, int version);

// How the results' findings are filled in.
enum class Findings {
  AsStoredThen,  // as that version stored them: no column before the third, the fourth's rules after it
  JudgedToday,   // as today's program judges a result when it stores it
};
// Stores what a program of `version` stored: into tables of that version
// (AsStoredThen), or into the current tables, for a database made new and
// filled the same way (JudgedToday).
void fill(const QString& alias, int version, Findings findings);

}  // namespace olddb
