#include <algorithm>

#include "catalogue/Catalogue.h"
#include "import/BatchImport.h"
#include "import/ImportNotices.h"

// The counts and texts a batch ends with: its summary and the warning about
// files it could not delete.

int BatchCounts::uncounted(int files) const {
  return std::max(0, files - imported - storedBefore - bad - takenByOther);
}

QString importSummaryText(const BatchCounts& counts) {
  using catalogue::Message;
  QString text = catalogue::message(Message::ImportSummaryImported) + QStringLiteral(": ") +
                 QString::number(counts.imported) + QStringLiteral(", ") +
                 catalogue::message(Message::ImportSummaryBad) + QStringLiteral(": ") + QString::number(counts.bad);
  // Lines of their own, only when there is something to tell; the line above stays as it always reads.
  if (counts.storedBefore > 0)
    text +=
        QStringLiteral("\nLiczba plików, których wyniki były już zapisane w bazie danych: %1").arg(counts.storedBefore);
  if (counts.takenByOther > 0)
    text += QStringLiteral("\nLiczba plików przejętych w tym czasie przez inny import: %1").arg(counts.takenByOther);
  return text;
}

QString notDeletedText(const QStringList& paths) {
  if (paths.isEmpty()) return {};
  return QStringLiteral(
             "Wyniki z tych plików zapisano w bazie danych, ale plików nie można usunąć "
             "(liczba: %1). Przy następnym imporcie nie zostaną zapisane ponownie.\n\n%2")
      .arg(paths.size())
      .arg(notices::someFileNames(paths));
}
