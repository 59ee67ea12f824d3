#include "import/SingleFileImport.h"

#include <QFile>

#include "catalogue/Catalogue.h"
#include "db/DbError.h"
#include "db/TDM.h"
#include "import/ImportOneFile.h"
#include "results/ResultFile.h"
#include "shell/Dialogs.h"

bool importChosenFile(TDM& dm, const QString& path) {
  if (dm.inTransaction()) throw DbError(QStringLiteral("Trwa import wsadowy; poczekaj na jego koniec."));
  const std::optional<ResultFileStart> start = readResultFileStart(path);
  if (!start) {
    showError(catalogue::message(catalogue::Message::FileReadError));
    return false;
  }
  if (importOneFile(dm, *start, path) != ImportResult::Imported) return false;
  // Outside a transaction the store is committed before it answers.
  QFile::remove(path);
  return true;
}
