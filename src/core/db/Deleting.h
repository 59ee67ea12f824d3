#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "results/ScreeningSystem.h"

class DbConnection;

// What one step of a deletion could not do; each is reported by itself and
// the work goes on with the next person or row.
enum class DeleteFailure {
  AudimoResults,  // the person's hearing results
  FonimoResults,  // the person's speech results
  VisimoResults,  // the person's vision results
  Person,         // the person row
};

// One result row by its key.
struct ResultKey {
  QString id;
  int nr = 0;
};

// Deletes each person by Id, in the order given: all the person's results of
// the three systems (hearing, speech, vision), then the person row, all in
// one unit of work. When a step fails, `failed` hears of it once that unit is
// undone: nothing of that person is deleted (no result is left without its
// person) and the next person is handled. A person whose row is gone already
// is passed over. Result counters of other persons are untouched. The
// connection's listeners are told once, at the end.
void deletePersons(DbConnection& db, const QStringList& ids, const std::function<void(DeleteFailure)>& failed);

// Deletes each of the given results of one system, in order; `failed` hears
// of each row that could not be deleted. Rows already gone are passed over;
// the persons' counters stay.
void deleteResults(DbConnection& db, screening::System system, const QList<ResultKey>& rows,
                   const std::function<void()>& failed);
