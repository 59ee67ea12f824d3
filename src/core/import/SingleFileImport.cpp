/*
 * Imports one chosen file and removes it after its result is stored. The order matters: the
 * transaction and the path are checked before the file is read, and the database's name is checked
 * both before the store and again before the removal. Each early return leaves the file in place
 * and answers nothing.
 */
#include "import/SingleFileImport.h"

#include "catalogue/Catalogue.h"
#include "db/DbConnection.h"
#include "db/DbError.h"
#include "import/FileDisposal.h"
#include "import/ImportNotices.h"
#include "import/ImportOneFile.h"
#include "import/NamedDatabase.h"
#include "results/ResultFile.h"

namespace {

QString sentence(const QString& text) { return text.left(1).toUpper() + text.mid(1) + QLatin1Char('.'); }

}  // namespace

std::optional<StoreReceipt> importChosenFile(DbConnection& db, const QString& path, ImportBoxes& boxes) {
  if (db.inTransaction()) throw DbError(QStringLiteral("Trwa import wsadowy; poczekaj na jego koniec."));
  if (isDatabaseFile(path, db.path())) {
    boxes.append({BoxKind::Error, databaseFileMessage()});
    return std::nullopt;
  }
  const std::optional<ResultFileStart> start = readResultFileStart(path);
  if (!start) {
    boxes.append({BoxKind::Error, catalogue::message(catalogue::Message::FileReadError)});
    return std::nullopt;
  }
  // The file goes only while its result is in the database under its name:
  // one deleted or replaced since it was opened would take the result along.
  NamedDatabase named(db);
  // Checked before the store too, so that nothing is written into a database already known to be
  // lost.
  if (!named.stillNamed()) {
    boxes.append({BoxKind::Error, named.stopText(1)});
    return std::nullopt;
  }
  StoreOutcome store;
  QString message;
  const ImportResult result = importOneFile(db, *start, path, nullptr, nullptr, &store, &message);
  if (!message.isEmpty()) boxes.append({BoxKind::Error, message});
  // AlreadyStored goes on like Imported: the result is in the database, so the file may go.
  if (result != ImportResult::Imported && result != ImportResult::AlreadyStored) return std::nullopt;
  // The name may be lost during the store; the result then lies in the old database, and the file
  // stays.
  if (!named.stillNamed()) {
    named.letGo();
    boxes.append({BoxKind::Error, named.stopText(1)});
    return std::nullopt;
  }
  // Outside a transaction the store is committed before it answers.
  const Disposal removed = removeIfUnchanged(path, start->stamp);
  if (result == ImportResult::AlreadyStored) {
    boxes.append(
        {BoxKind::Information, sentence(notices::alreadyStored(store.receipt)) +
                                   (removed == Disposal::Done ? QStringLiteral(" Plik usunięto.") : QString())});
  }
  // A failed removal still answers the receipt, as the store stands.
  if (removed == Disposal::Failed) boxes.append({BoxKind::Warning, sentence(notices::notDeleted())});
  return store.receipt;
}
