#include "import/SingleFileImport.h"

#include "catalogue/Catalogue.h"
#include "db/DbError.h"
#include "db/TDM.h"
#include "import/FileDisposal.h"
#include "import/ImportNotices.h"
#include "import/ImportOneFile.h"
#include "results/ResultFile.h"
#include "shell/Dialogs.h"

namespace {

QString sentence(const QString& text) { return text.left(1).toUpper() + text.mid(1) + QLatin1Char('.'); }

}  // namespace

bool importChosenFile(TDM& dm, const QString& path) {
  if (dm.inTransaction()) throw DbError(QStringLiteral("Trwa import wsadowy; poczekaj na jego koniec."));
  if (isDatabaseFile(path, dm.databasePath())) {
    showError(databaseFileMessage());
    return false;
  }
  const std::optional<ResultFileStart> start = readResultFileStart(path);
  if (!start) {
    showError(catalogue::message(catalogue::Message::FileReadError));
    return false;
  }
  StoreReceipt receipt;
  const ImportResult result = importOneFile(dm, *start, path, nullptr, nullptr, &receipt);
  if (result != ImportResult::Imported && result != ImportResult::AlreadyStored) return false;
  // Outside a transaction the store is committed before it answers.
  const Disposal removed = removeIfUnchanged(path, start->stamp);
  if (result == ImportResult::AlreadyStored) {
    showInformation(sentence(notices::alreadyStored(receipt)) +
                    (removed == Disposal::Done ? QStringLiteral(" Plik usunięto.") : QString()));
  }
  if (removed == Disposal::Failed) showWarning(sentence(notices::notDeleted()));
  return true;
}
