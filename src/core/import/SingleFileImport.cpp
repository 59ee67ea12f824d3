#include "import/SingleFileImport.h"

#include "catalogue/Catalogue.h"
#include "db/DbError.h"
#include "db/TDM.h"
#include "import/FileDisposal.h"
#include "import/ImportNotices.h"
#include "import/ImportOneFile.h"
#include "import/NamedDatabase.h"
#include "results/ResultFile.h"

namespace {

QString sentence(const QString& text) { return text.left(1).toUpper() + text.mid(1) + QLatin1Char('.'); }

}  // namespace

bool importChosenFile(TDM& dm, const QString& path, ImportBoxes& boxes) {
  if (dm.inTransaction()) throw DbError(QStringLiteral("Trwa import wsadowy; poczekaj na jego koniec."));
  if (isDatabaseFile(path, dm.databasePath())) {
    boxes.append({BoxKind::Error, databaseFileMessage()});
    return false;
  }
  const std::optional<ResultFileStart> start = readResultFileStart(path);
  if (!start) {
    boxes.append({BoxKind::Error, catalogue::message(catalogue::Message::FileReadError)});
    return false;
  }
  // The file goes only while its result is in the database under its name:
  // one deleted or replaced since it was opened would take the result along.
  NamedDatabase named(dm.connection());
  if (!named.stillNamed()) {
    boxes.append({BoxKind::Error, named.stopText(1)});
    return false;
  }
  StoreReceipt receipt;
  QString message;
  const ImportResult result = importOneFile(dm, *start, path, nullptr, nullptr, &receipt, &message);
  if (!message.isEmpty()) boxes.append({BoxKind::Error, message});
  if (result != ImportResult::Imported && result != ImportResult::AlreadyStored) return false;
  if (!named.stillNamed()) {
    named.letGo();
    boxes.append({BoxKind::Error, named.stopText(1)});
    return false;
  }
  // Outside a transaction the store is committed before it answers.
  const Disposal removed = removeIfUnchanged(path, start->stamp);
  if (result == ImportResult::AlreadyStored) {
    boxes.append(
        {BoxKind::Information, sentence(notices::alreadyStored(receipt)) +
                                   (removed == Disposal::Done ? QStringLiteral(" Plik usunięto.") : QString())});
  }
  if (removed == Disposal::Failed) boxes.append({BoxKind::Warning, sentence(notices::notDeleted())});
  return true;
}
