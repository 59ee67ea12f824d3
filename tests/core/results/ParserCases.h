#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <ostream>
#include <span>
#include <vector>

#include "RecordMap.h"
#include "results/Records.h"

// One variation of a format's example line and what parsing it must give.
struct LineCase {
  const char* name;
  // The text of the example replaced by `to`; it must occur exactly once.
  // nullptr: `to` is the whole line (nullptr too: the example itself).
  const char16_t* from;
  const char16_t* to;
  bool ok;
  // Only for a well-formed line: the fields that differ from the example's.
  Fields changes = {};
};

inline QString caseLine(const QString& example, const LineCase& c) {
  if (!c.from) return c.to ? QString::fromUtf16(c.to) : example;
  const QString from = QString::fromUtf16(c.from);
  EXPECT_EQ(example.count(from), 1) << "the case must name a unique part of the example: " << from.toStdString();
  return QString(example).replace(from, QString::fromUtf16(c.to));
}

// Parses one case with fresh records. A well-formed line must fill every
// field of both records exactly as expected, so a field written by mistake
// or left out is caught as well as a wrong value.
template <class Result, class Parse>
void checkCase(Parse parse, const QString& example, const Fields& exampleFields, const LineCase& c) {
  const FieldMap expected = withFields(fieldMap(TPerson{}, Result{}), exampleFields);
  const QString line = caseLine(example, c);
  SCOPED_TRACE(std::string(c.name) + ": " + line.toStdString());
  TPerson person;
  Result result;
  ASSERT_EQ(parse(person, result, line), c.ok);
  if (c.ok) {
    EXPECT_EQ(fieldMap(person, result), withFields(expected, c.changes));
  }
}

// The case's name as a test name: its words run together, capitalised, so
// that a failing case is reported by name and can be run alone
// (--gtest_filter=*/EntryRepeated).
inline std::string lineCaseName(const ::testing::TestParamInfo<LineCase>& info) {
  std::string out;
  bool upper = true;
  for (const char* p = info.param.name; *p != '\0'; ++p) {
    const char ch = *p;
    const bool alnum = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
    if (!alnum) {
      upper = true;
      continue;
    }
    out += upper && ch >= 'a' && ch <= 'z' ? char(ch - 'a' + 'A') : ch;
    upper = false;
  }
  return out;
}

inline void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

// The lengths of the example's prefixes (the empty one included) that parse
// as well formed.
template <class Result, class Parse>
std::vector<qsizetype> wellFormedPrefixLengths(Parse parse, const QString& example) {
  std::vector<qsizetype> lengths;
  for (qsizetype n = 0; n <= example.size(); ++n) {
    TPerson person;
    Result result;
    if (parse(person, result, example.first(n))) lengths.push_back(n);
  }
  return lengths;
}

// The empty line and the lines too short to hold a first token are refused
// without a field being written.
template <class Result, class Parse>
void checkShortLinesRefused(Parse parse, const char16_t* code) {
  const QString c = QString::fromUtf16(code);
  for (const QString& line :
       {QString(), c.first(1), c, c + u'_', c + QStringLiteral("__"), c + QStringLiteral("_12")}) {
    SCOPED_TRACE("line '" + line.toStdString() + "'");
    TPerson person;
    Result result;
    EXPECT_FALSE(parse(person, result, line));
    if (line.size() <= 3) {
      EXPECT_EQ(fieldMap(person, result), fieldMap(TPerson{}, Result{}));
    }
  }
}
