#pragma once

#include <QList>
#include <functional>

#include "db/TTable.h"

class TDM;

// What one step of a deletion could not do; each is reported by itself and
// the work goes on with the next person or row.
enum class DeleteFailure {
  AudimoResults,  // the person's hearing results
  FonimoResults,  // the person's speech results
  VisimoResults,  // the person's vision results
  Person,         // the person row
};

// Deletes each person, in the order given: all the person's results of the
// three systems through the data module's statement object (the Id bound as
// its parameter), then the person row, all in one unit of work. When a step
// fails, `failed` hears of it once that unit is undone: nothing of that
// person is deleted (no result is left without its person) and the next
// person is handled. A person whose row is gone already is passed over.
// Result counters of other persons are untouched.
void deletePersons(TDM& dm, const QList<TBookmark>& persons, const std::function<void(DeleteFailure)>& failed);

// Deletes each of the given rows of `table`, in order; `failed` hears of each
// row that could not be deleted. Rows already gone are passed over.
void deleteRows(TTable& table, const QList<TBookmark>& rows, const std::function<void()>& failed);
