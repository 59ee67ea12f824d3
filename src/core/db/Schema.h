#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include "results/RecordField.h"
#include "results/ScreeningSystem.h"

class DbConnection;

// How a field is stored and read back: as its record holds it.
using FieldType = FieldKind;

// One table as the program sees it today: its visible fields in order, the
// fields that order its rows, and the hidden case-folded copies that make
// case-insensitive searches use an index. Queries and inspect() read it; the
// tables themselves are made by the frozen steps (SchemaSteps.h).
struct TableDef {
  QString name;
  QStringList fields;
  QHash<QString, FieldType> types;
  QHash<QString, QString> titles;       // field -> its column title, where it is not the name
  QStringList keyFields;                // unique, and the order of the rows
  QHash<QString, QString> foldColumns;  // field -> hidden column holding its case-folded text
  // A query answering the number of rows from a count the triggers keep (the
  // schema version it needs first), so that no statement counts every row of
  // a large table; empty: the rows are counted.
  QString keptCountSql;
  int keptCountSince = 0;

  FieldType typeOf(const QString& field) const { return types.value(field, FieldType::Text); }
  // The title of the field's column in the windows and the spreadsheets.
  QString titleOf(const QString& field) const { return titles.value(field, field); }
  // The field's name as defined, found without regard to letter case; empty when unknown.
  QString canonicalField(const QString& name) const;
};

namespace schema {

inline constexpr int kVersion = 12;

const TableDef& person();
const TableDef& audimo();
const TableDef& visimo();
const TableDef& fonimo();
// The result table of a system.
const TableDef& results(screening::System system);
const TableDef* byName(const QString& name);  // nullptr when unknown
// The history of imported files: one row per result file stored.
const TableDef& journal();

// Case folding used for the hidden search columns and for search values.
QString fold(const QString& text);

enum class State {
  Empty,    // no tables at all: a fresh database
  Current,  // the tables of this version
  Older,    // the tables of an earlier version, to be upgraded
  Foreign,  // tables that are not ours, or ours incomplete
  Newer,    // a schema version this program does not know
};
// Reads the database's tables and version. Throws DbError when the file cannot be read.
State inspect(DbConnection& db, int* version = nullptr);
// Brings an empty or older database to this version: runs the statements of
// each step it lacks in order (SchemaSteps.h), from the first version's
// tables on, then the data passes those steps asked for. Runs inside the
// caller's transaction, which must hold the write lock, so that exactly one
// of several programs opening the database at once does it and an
// interrupted upgrade leaves the earlier version intact.
void bringUpToDate(DbConnection& db, State state, int version);

}  // namespace schema
