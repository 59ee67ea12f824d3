#pragma once

#include <QString>
#include <variant>

#include "db/Storing.h"
#include "results/Records.h"
#include "results/ScreeningSystem.h"

// One result of the station: its system and key.
struct StationResult {
  screening::System system;
  QString id;
  int nr = 0;
};

// A station's result as it goes to the server: its record, its person as
// the station keeps it, and the file it came from.
struct OutgoingResult {
  StationResult station;
  TPerson person;  // the station's person row
  std::variant<TAudimo, TVisimo, TFonimo> record;
  FileOrigin origin;
};

// What became of one result on the server.
struct ResultOutcome {
  enum class Kind { Sent, AlreadyThere, Refused };
  Kind kind = Kind::Refused;
  QString serverId;  // Sent, AlreadyThere: where the server keeps it
  int serverNr = 0;
  QString reason;  // Refused: why
  // AlreadyThere on the server: the journal row that names it, and whether
  // that row names this very file (its name in its folder).
  qint64 journalRow = 0;
  bool samePath = false;
  // Sent: how the names of the result's person differ from those the
  // server keeps (empty when they agree or the person is new).
  QString mixup = {};
  // AlreadyThere: stored by this very group, from another result of it.
  bool inGroup = false;
};
