#pragma once

#include <vector>

#include "sync/OutgoingResult.h"

class DbConnection;

// Stores a group of a station's results on the server in a few statements
// (look-ups, then one COPY per table) instead of a store's round trips per
// result, with the store's
// own rules: a result whose examination the server's journal knows (size,
// content and day, or a copy's modification time) is not stored again; the
// person is found by its Id or added; the result is numbered past the
// person's counter and past every Nr stored under the Id; its finding is
// judged against the person as the server keeps it; its journal row keeps
// the station's file, computer and time. Results of one group that are the
// same examination are stored once.
//
// Runs inside the caller's transaction, which holds the server's write lock
// alone (nobody else writes meanwhile) or shared beside other stations'
// batches: then the group's persons are locked first, in the order of their
// keys (groupmerge::lockPersons), and nothing is begun before. Answers an outcome per result,
// in their order; a result is refused here only for what a store refuses
// before writing (no PESEL, an unreadable counter). Throws DbError when a
// statement fails or the connection has no COPY; the caller then rolls the
// transaction back.
std::vector<ResultOutcome> mergeGroup(DbConnection& server, const std::vector<OutgoingResult>& group);
