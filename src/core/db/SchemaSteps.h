#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>
#include <span>

#include "db/Dialect.h"

// The history of the schema: the statements each version ran to make its
// tables, kept as they were written then, per engine where the engines
// differ. They call none of today's code, so adding a field later changes no
// earlier step, and a database of any version is brought up to date by the
// very statements a new database runs. A new version adds a step at the end
// (and raises schema::kVersion); a step once released is never edited.
namespace schema {

// Work on the stored rows that statements alone cannot do. It runs with
// today's code, once, after the statements of every step, whichever of the
// steps run asked for it, so it always meets the current tables.
enum class DataPass {
  None,
  JudgeEveryResult,  // every stored result judged by today's rules (findings::judgeStoredResults)
};

struct Step {
  int version;                                        // the version the step makes
  QStringList (*statements)(dialect::Engine engine);  // run in order in the caller's transaction
  DataPass pass;                                      // asked for once the statements have run
};

// Every step in order; the first makes the tables of version 1 in an empty database.
std::span<const Step> steps();

// The statements of each version (SchemaVersion1.cpp ...).
namespace frozen {

QStringList version1(dialect::Engine engine);
QStringList version2(dialect::Engine engine);
QStringList version3(dialect::Engine engine);
QStringList version10(dialect::Engine engine);
QStringList version11(dialect::Engine engine);
QStringList version12(dialect::Engine engine);

template <std::size_t N>
QStringList listOf(const char* const (&statements)[N]) {
  QStringList out;
  out.reserve(static_cast<qsizetype>(N));
  for (const char* s : statements) out << QString::fromUtf8(s);
  return out;
}

}  // namespace frozen
}  // namespace schema
