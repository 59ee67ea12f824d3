/*
 * Decides whether a path may be written, going from refusals that need only the name to a look at
 * the file's first bytes. The answer is the refusal text itself, so an empty string is permission.
 * After the database check the tests look at the file a link leads to, while the messages keep
 * naming the path as the operator gave it.
 */
#include "reports/OutputTarget.h"

#include <QFile>
#include <QFileInfo>

#include "results/DatabaseFile.h"
#include "results/FileStamp.h"

namespace reports {

namespace {

// The signature's length also sets how many bytes are compared: five for a PDF, three for a CSV,
// four for a spreadsheet.
QByteArray signatureOf(DocumentKind kind) {
  switch (kind) {
    case DocumentKind::Pdf:
      return QByteArrayLiteral("%PDF-");
    case DocumentKind::Csv:
      return QByteArrayLiteral("\xEF\xBB\xBF");
    case DocumentKind::Xlsx:
      return QByteArrayLiteral("PK\x03\x04");
  }
  return {};
}

// The kind in the operator's words, for "is not a ... file".
QString kindWords(DocumentKind kind) {
  switch (kind) {
    case DocumentKind::Pdf:
      return QStringLiteral("plikiem PDF");
    case DocumentKind::Csv:
      return QStringLiteral("plikiem CSV zapisanym przez program");
    case DocumentKind::Xlsx:
      return QStringLiteral("arkuszem XLSX");
  }
  return {};
}

QString quoted(const QString& path) { return QStringLiteral("„%1”").arg(path); }

}  // namespace

QString outputRefusal(const OutputTarget& target) {
  const QString& path = target.path;
  if (path.isEmpty()) return QStringLiteral("Nie podano nazwy pliku.");
  if (isDatabaseFile(path, target.databasePath))
    return QStringLiteral("Plik %1 należy do bazy danych programu; zapis w nim zniszczyłby bazę, więc go nie wykonano.")
        .arg(quoted(path));
  // A writer replaces the file a link leads to, so that file is the one looked at.
  const QString real = linkTarget(path);
  if (real.isEmpty()) return QStringLiteral("Dowiązania %1 prowadzą w koło do siebie.").arg(quoted(path));
  const QFileInfo info(real);
  if (!info.exists()) return {};
  if (info.isDir()) return QStringLiteral("%1 to folder, a nie plik.").arg(quoted(path));
  if (!info.isFile())
    return QStringLiteral("%1 nie jest zwykłym plikiem (to urządzenie, potok lub gniazdo); nie zapisano w nim.")
        .arg(quoted(path));

  QFile file;
  QString error;
  // A file that cannot be opened is refused, since its contents might be worth keeping.
  if (!openRegularFile(file, real, &error))
    return QStringLiteral("Nie można sprawdzić, co zawiera istniejący plik %1, więc go nie zastąpiono.")
        .arg(quoted(path));
  if (file.size() == 0) return {};  // an empty file holds nothing to lose
  const QByteArray signature = signatureOf(target.kind);
  // A file shorter than the signature yields fewer bytes and is refused: one holding just "%PD"
  // does not equal "%PDF-".
  if (file.read(signature.size()) == signature) return {};
  return QStringLiteral("Plik %1 już istnieje i nie jest %2; nie zastąpiono go, by nie utracić jego zawartości.")
      .arg(quoted(path), kindWords(target.kind));
}

}  // namespace reports
