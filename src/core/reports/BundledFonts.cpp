/*
 * Adds the bundled fonts when none of the asked families is installed, with a process-wide flag
 * and a set of lists already looked up, both under one mutex, keeping repeated calls cheap.
 */
#include "reports/BundledFonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QSet>
#include <mutex>

namespace reports {

void loadBundledFontsIfMissing(const QStringList& families) {
  static std::mutex mutex;
  static bool loaded = false;
  // Asked for every text painted: each list of families is looked up once.
  static QSet<QString> checked;
  // Leaves before anything is recorded, so a call made too early does not use up the lookup of its
  // list.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return;
  const std::lock_guard<std::mutex> lock(mutex);
  if (loaded) return;
  const QString key = families.join(QLatin1Char('\n'));
  if (checked.contains(key)) return;
  checked.insert(key);
  const QStringList present = QFontDatabase::families();
  for (const QString& family : families)
    if (present.contains(family, Qt::CaseInsensitive)) return;
  // Set before the folder is read, so a missing or empty folder is not tried again.
  loaded = true;
  const QDir folder(QCoreApplication::applicationDirPath() + QStringLiteral("/fonts"));
  for (const QString& name : folder.entryList({QStringLiteral("*.ttf")}, QDir::Files))
    QFontDatabase::addApplicationFont(folder.filePath(name));
}

}  // namespace reports
