#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class DbConnection;

// Sending the results of a station that works on its own database file to
// the shared server. Each result goes with its person and its journal row,
// stored on the server the way an import stores it: the person found by
// the same Id (the names compared for a mix-up), the result numbered by the
// server's counter, and nothing stored when the server already holds the
// same examination (same size, content and day, wherever it came from).
// The server commits a group first; the station then records which of its
// results the server holds and under which Id and Nr (the table "sent").
// A sync cut between the two finds those results on the server next time
// and records them then: nothing is sent twice.

struct SyncCounts {
  int sent = 0;          // stored on the server by this sync
  int alreadyThere = 0;  // the server held them already (another station, an earlier sync, its own import)
  // Results the server refused, each "<system> <Id>/<Nr>: <reason>"; they
  // stay waiting.
  QStringList refused;
  // Why the sync ended early at the station (its file locked past the wait,
  // unreadable, full), told whole for the operator; empty when it did not.
  // What the counts above name is on the server all the same.
  QString stationFailure;
};

struct SyncHooks {
  std::function<void(int done, int total)> progress;  // after each group
  std::function<bool()> stopRequested;                // asked between groups
};

// How many results of the station wait to be sent.
int resultsWaitingToSend(DbConnection& station);

// Sends every waiting result of `station` to `server` in groups of
// `groupSize`. The station waits for another program's commit as long as
// its connection's busy timeout (DbConnection::kWriterWaitMs for a sync). A station
// that cannot be read or written ends the sync with the reason in
// SyncCounts::stationFailure; results the server took but the station could
// not record are recorded by the next sync. Throws DbError when the server
// fails; what it committed before is recorded at the station by the next sync.
SyncCounts sendStationResults(DbConnection& station, DbConnection& server, const SyncHooks& hooks = {},
                              int groupSize = 500);
