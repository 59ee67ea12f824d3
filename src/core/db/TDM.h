#pragma once

#include <QString>
#include <memory>

#include "results/Records.h"

// The data module: the only owner of everything that reaches the results
// database (reached through the alias "ORBANTA"), the login flag and the
// record slots of the import or report in progress.
class TDM {
 public:
  // Opens (and on first use creates) the database at `databasePath`.
  // Throws std::runtime_error with a readable message when it cannot.
  explicit TDM(const QString& databasePath);
  ~TDM();
  TDM(const TDM&) = delete;
  TDM& operator=(const TDM&) = delete;

  bool loginFlag = false;

  // Record slots; the action that fills a slot replaces what it finds there.
  std::unique_ptr<TPerson> currentPerson;
  std::unique_ptr<TAudimo> currentAudimo;
  std::unique_ptr<TVisimo> currentVisimo;
  std::unique_ptr<TFonimo> currentFonimo;
};
