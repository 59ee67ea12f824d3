#pragma once

#include <QString>

#include "results/Records.h"

class DbConnection;

// A person and one of its results read back for a report, by key: nothing
// is kept anywhere but in the value answered, so two actions that load at
// once cannot take each other's records.
template <class Record>
struct LoadedResult {
  enum class Failure {
    None,
    NoPerson,    // no person has the Id
    NoResult,    // the person has no result of that number
    Unreadable,  // a field is of the wrong kind, or the database failed
  };
  TPerson person;
  Record result;
  Failure failure = Failure::None;
  QString reason;  // why it failed, in Polish; empty when loaded
  bool loaded() const { return failure == Failure::None; }
};

// Reads the person `id` and its result `nr` of one system. Only the fields a
// report uses are read: the person's Id, the counters of the other systems
// and the result's PID (and the speech test parts) keep the records'
// defaults. The person stage comes first, then the result stage; a field
// missing or of the wrong kind ends the load with the records filled up to
// that field and `reason` saying why.
LoadedResult<TAudimo> loadAudimoResult(DbConnection& db, const QString& id, int nr);
LoadedResult<TVisimo> loadVisimoResult(DbConnection& db, const QString& id, int nr);
LoadedResult<TFonimo> loadFonimoResult(DbConnection& db, const QString& id, int nr);

// The same, chosen by the record's type.
template <class Record>
LoadedResult<Record> loadResult(DbConnection& db, const QString& id, int nr);
template <>
inline LoadedResult<TAudimo> loadResult<TAudimo>(DbConnection& db, const QString& id, int nr) {
  return loadAudimoResult(db, id, nr);
}
template <>
inline LoadedResult<TVisimo> loadResult<TVisimo>(DbConnection& db, const QString& id, int nr) {
  return loadVisimoResult(db, id, nr);
}
template <>
inline LoadedResult<TFonimo> loadResult<TFonimo>(DbConnection& db, const QString& id, int nr) {
  return loadFonimoResult(db, id, nr);
}
