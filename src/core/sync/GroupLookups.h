#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <map>
#include <optional>
#include <vector>

#include "sync/OutgoingResult.h"

class DbConnection;

// The look-ups of a group merge (GroupMerge.h): what the server keeps of a
// group's persons and examinations, each asked for the whole group in a few
// statements by key.
namespace groupmerge {

// The modification times a copy of the file may have: within the slack a
// copy rounds to. Empty when the time cannot be read (the day alone decides).
struct CopyWindow {
  QString earliest, latest;
};
CopyWindow copyWindow(const QString& modified);

// The stored result of a result's examination, as the journal names it.
struct Place {
  QString id;
  int nr = 0;
  qint64 journalRow = 0;  // the journal row's Lp
  bool samePath = false;  // the row names this very file: its name in its folder
};

// A person as the server keeps it, while the group is worked out.
struct ServerPerson {
  bool added = false;     // not on the server before this group
  bool written = false;   // a result of the group is stored under it
  bool recount = false;   // added, but results of a deleted person kept its Id: counted from the tables
  QVariantList counters;  // each system's counter, as stored or as raised by the group
  // Added: each system's results the group stores under it and the finding
  // of the latest, in the order of the systems.
  int stored[std::size(screening::kSystems)] = {};
  QVariant latest[std::size(screening::kSystems)];
  TPerson person;
};

// What the server keeps of a group, looked up before it is worked out.
struct ServerView {
  std::vector<std::optional<Place>> matches;  // per result: the examination stored already
  std::map<QString, ServerPerson> persons;    // by Id: the persons the server has
  QHash<QString, QVariant> highest;           // "table\nId": the highest Nr stored under the Id
};

// A statement's bound values are kept well below what the server takes
// (65,535 parameters) and what its driver writes into one text comfortably.
int rowsPerStatement(qsizetype columns);
// "?, ?, ?": `count` marks.
QString marks(int count);
// "(?, ?), (?, ?)": `rows` rows of `row`.
QString rowsOf(const QString& row, int rows);
QString tableOf(screening::System s);
QStringList allTables();
QString dayOf(const OutgoingResult& r);

// Beside other stations' batches (a shared write), the group's persons are
// its alone from here to the commit: their locks are waited for, all in one
// statement in the order of their keys, so that two groups wanting some of
// the same persons take them one after the other and never each wait for
// the other. Taken before anything else of the transaction. Nothing under
// the write lock held alone, where nobody else writes.
void lockPersons(DbConnection& db, const QStringList& ids);
// The same without waiting: answers the Ids whose locks were taken (each
// of `ids` when the write lock is held alone). A transaction that holds
// persons already may take more this way, never by waiting.
QSet<QString> tryLockPersons(DbConnection& db, const QStringList& ids);

// The server's view of the group (`ids`: each result's person Id, empty
// where it has none; `distinctIds`: each Id once).
ServerView lookUp(DbConnection& db, const std::vector<OutgoingResult>& group, const std::vector<QString>& ids,
                  const std::vector<CopyWindow>& windows, const QStringList& distinctIds);

}  // namespace groupmerge
