#pragma once

#include <QString>
#include <QStringList>

#include "findings/Judge.h"

class DbConnection;

// Every stored result keeps its finding, judged from its stored codes when it
// is stored (column Wniosek), and every person row keeps, per system, how many
// results the child has and the finding of the latest one (columns
// AudimoWyniki, AudimoWniosek, ...), so that statistics read counts instead of
// judging millions of results. Triggers on the result tables keep the person's
// columns true whoever adds or deletes a result.
namespace findings {

// The stored codes (findings::Code) and the judge over a person and a result
// record (findings::judge) are the findings library's own (findings/Judge.h).

// The three result tables, in the order of the systems.
QStringList resultTables();
// A column named after a result table: ("audimo", "Wyniki") -> "AudimoWyniki".
QString systemColumn(const QString& resultTable, const char* what);
// The person row's columns of a result table: "AudimoWyniki", "AudimoWniosek".
QString countColumn(const QString& resultTable);
QString latestColumn(const QString& resultTable);
// The columns this adds to a table ("person" or a result table); none for others.
QStringList columnsAdded(const QString& table);

// Judges every stored result again, for results whose stored fields were
// changed outside the program and for the schema's data pass after an
// upgrade (SchemaSteps.h); the triggers carry each changed finding into the
// person rows' columns and on.
void judgeStoredResults(DbConnection& db);

}  // namespace findings
