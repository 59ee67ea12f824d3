#pragma once

#include <QString>
#include <QStringList>

#include "results/Records.h"

class DbConnection;

// Every stored result keeps its finding, judged by its report page when it is
// stored (column Wniosek), and every person row keeps, per system, how many
// results the child has and the finding of the latest one (columns
// AudimoWyniki, AudimoWniosek, ...), so that statistics read counts instead of
// judging millions of pages. Triggers on the result tables keep the person's
// columns true whoever adds or deletes a result.
namespace findings {

// The stored codes.
enum Code : int {
  kNone = 0,        // the page shows nothing wrong
  kFound = 1,       // at least one test shows a problem
  kUnreadable = 2,  // the page cannot be filled; also a result stored without being judged
};

// Judged with the stored person's fields, as the report page shows them.
Code judge(const TPerson& person, const TAudimo& result);
Code judge(const TPerson& person, const TVisimo& result);
Code judge(const TPerson& person, const TFonimo& result);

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
