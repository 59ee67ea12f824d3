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
};
