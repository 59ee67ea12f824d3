#include "DocumentSave.h"

#include "Globals.h"
#include "catalogue/Catalogue.h"
#include "db/TDM.h"
#include "reports/PagePainter.h"
#include "settings/Settings.h"
#include "shell/Dialogs.h"

bool saveDocument(const QByteArray& document, const QString& path, reports::DocumentKind kind) {
  // The program works on one database: the one opened at start-up, else the one the settings name.
  const QString database = DM != nullptr ? DM->databasePath() : settings::databasePath();
  QString error;
  if (reports::writeDocumentFile(document, {path, kind, database}, &error)) return true;
  showError(catalogue::message(catalogue::Message::FileWriteError).trimmed() + QLatin1Char('\n') + error);
  return false;
}
