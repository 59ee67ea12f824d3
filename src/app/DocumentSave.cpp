#include "DocumentSave.h"

#include <QBuffer>

#include "catalogue/Catalogue.h"
#include "reports/PagePainter.h"
#include "settings/Settings.h"
#include "sheets/Workbook.h"
#include "shell/Dialogs.h"

namespace {

// The database the window works on, else the one the settings name.
QString orNamed(const QString& databaseInUse) {
  return databaseInUse.isEmpty() ? settings::databasePath() : databaseInUse;
}

}  // namespace

bool showDocumentWriteError(const QString& reason) {
  QString text = catalogue::message(catalogue::Message::FileWriteError).trimmed();
  if (!reason.isEmpty()) text += QLatin1Char('\n') + reason;
  showError(text);
  return false;
}

reports::OutputTarget documentTarget(const QString& path, reports::DocumentKind kind, const QString& databaseInUse) {
  return {path, kind, orNamed(databaseInUse)};
}

bool saveDocument(const QByteArray& document, const QString& path, reports::DocumentKind kind,
                  const QString& databaseInUse) {
  QString error;
  if (reports::writeDocumentFile(document, documentTarget(path, kind, databaseInUse), &error)) return true;
  return showDocumentWriteError(error);
}

QString tableFileFilter() { return QStringLiteral("Arkusz Excel (*.xlsx);;Pliki CSV (*.csv)"); }

bool saveTable(const QString& path, const QString& databaseInUse, const std::function<bool(QIODevice&)>& csv,
               const std::function<bool(sheets::Workbook&)>& sheet) {
  if (!path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive)) {
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    if (!csv(out)) return showDocumentWriteError({});
    return saveDocument(bytes, path, reports::DocumentKind::Csv, databaseInUse);
  }
  const reports::OutputTarget target = documentTarget(path, reports::DocumentKind::Xlsx, databaseInUse);
  // Refused before the workbook is made, as a PDF or CSV is.
  if (const QString refusal = reports::outputRefusal(target); !refusal.isEmpty())
    return showDocumentWriteError(refusal);
  // A window's table is in memory already: so are its rows, and a chart carries its figures.
  sheets::Workbook book(sheets::Workbook::Rows::Held);
  QString error;
  if (!sheet(book)) return showDocumentWriteError(book.error());
  if (!book.save(target, &error)) return showDocumentWriteError(error);
  return true;
}
