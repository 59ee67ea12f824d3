#pragma once

#include <QString>

// What a stored result tells, and the word a report shows for each stored
// code with what that word tells. The report pages and the stored findings
// read the same tables, so a word and its verdict cannot part.
namespace findings {

// The stored codes of a finding (a result's Wniosek, a person row's latest finding).
enum Code : int {
  kNone = 0,        // the page shows nothing wrong
  kFound = 1,       // at least one test shows a problem
  kUnreadable = 2,  // the page cannot be filled or shows a code its tables do not hold;
                    // also a result stored without being judged
};

// One entry of a table: the word a report shows and what it tells (kNone or
// kFound; a code a table holds is never unreadable).
struct Reading {
  const char16_t* word;
  Code verdict;

  QString text() const { return QString::fromUtf16(word); }
  bool found() const { return verdict == kFound; }
};

}  // namespace findings
