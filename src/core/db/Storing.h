#pragma once

#include <QString>
#include <functional>

#include "results/Records.h"
#include "results/ScreeningSystem.h"

class DbConnection;

// The result file a store comes from, as it was read; kept in the journal.
struct FileOrigin {
  QString name;       // the file's name
  QString folder;     // the folder it lay in, absolute
  qint64 size = 0;    // in bytes
  QString modified;   // modification time, UTC, ISO 8601 with milliseconds
  QString sha256;     // hex SHA-256 of its content
  QString firstLine;  // the decoded first line
  // The digest earlier versions kept for this content, when it differs from
  // sha256 (a file of over 1 MiB, hashed only at its start): a journal row
  // holding it is the same content. Looked up, never written.
  QString earlierSha256;
  // The hex SHA-256 of the first n bytes of the file, empty when it has
  // fewer or cannot be read; null when there is no file to read. A journal
  // row of fewer bytes whose digest is that of the file's start, with the
  // same first line, person and day, is the same examination: the file grew
  // after it was stored (its program was still writing it).
  std::function<QString(qint64 n)> prefixSha256;
  // Where and when it was imported, when it was elsewhere (a station's
  // result sent to the server); empty: now, on this computer.
  QString importedAt;
  QString computer;
};

// What a store wrote, or found written.
struct StoreReceipt {
  QString id;                                             // the person's Id
  screening::System system = screening::System::Hearing;  // the result's system
  int nr = 0;                                             // the result's Nr; 0 when only the person was stored
  // The same examination (size and content, and the examination day or a
  // modification time within a copy's 2 s) was stored before and its result
  // and person are still there: nothing was written.
  bool alreadyStored = false;
  qint64 journalRow = 0;  // when alreadyStored: the Lp of the journal row found
  bool samePath = false;  // when alreadyStored: that row names this very file (name and folder)
  QString mixup;          // set when the stored person's names differ from the file's
};

// How a store ended.
struct StoreOutcome {
  // The rows are in the database (committed, or written inside the caller's
  // transaction), or were found there already (receipt.alreadyStored).
  bool stored = false;
  QString reason;  // when not stored: why, as the operator is told it
  // When not stored: the database engine's code of the failure, 0 for one
  // of the program's own (no PESEL, a counter that is no number).
  int failureCode = 0;
  // What was stored; when the person was held by another station
  // (DbError::kPersonBusy), its id alone.
  StoreReceipt receipt;

  explicit operator bool() const { return stored; }
};

// Writing an imported person and result into the tables. Each store is all
// or nothing: on failure the tables are exactly as before (no person row, no
// raised counter). Inside a transaction of the connection (DbConnection::begin)
// a store is a savepoint of that transaction; outside it, it is committed
// before it answers. A person is looked up among all rows. No window's row
// is moved and nothing is shown to the operator: the outcome says what was
// stored, for the caller to show.

// The first character of Imie (or "X"), of Nazwisko (or "X"), then the whole
// PESEL; empty when PESEL is empty.
QString personId(const TPerson& person);

// Finds the person's row by exact Id or appends it (receipt: the Id, Nr 0).
StoreOutcome findOrAddPerson(DbConnection& db, const TPerson& person);

// Inside a shared writing transaction (a batch beside other stations' on a
// server), waits until no other station holds the person `id`, and then
// holds it to the transaction's end. A store finding the person held fails
// with DbError::kPersonBusy; its batch commits what it holds, begins anew,
// waits here and stores again. Does nothing otherwise. Throws DbError.
void waitForPerson(DbConnection& db, const QString& id);

// Raise the person's counter (S, W or M; a negative one counts from 0) and
// append the result numbered with it; a number some result of the Id holds
// already is passed over. With an origin, the file is first looked up in the
// journal inside the same unit of work: the same examination stored already,
// whose result and person still exist, is not stored again
// (receipt.alreadyStored); otherwise its journal row is written together with
// the result, so the two are committed or undone together.
StoreOutcome storeAudimo(DbConnection& db, const TPerson& person, const TAudimo& result,
                         const FileOrigin* origin = nullptr);
StoreOutcome storeVisimo(DbConnection& db, const TPerson& person, const TVisimo& result,
                         const FileOrigin* origin = nullptr);
StoreOutcome storeFonimo(DbConnection& db, const TPerson& person, const TFonimo& result,
                         const FileOrigin* origin = nullptr);

// The Lp of the journal's last row now: rows written later, by this program
// or another, have greater ones. 0 for an empty journal.
qint64 lastJournalRow(DbConnection& db);
