#include "results/DatabaseFile.h"

#include <QDir>
#include <QFileInfo>
#include <optional>

#include "results/FileStamp.h"

namespace {

#ifdef Q_OS_WIN
constexpr Qt::CaseSensitivity kNameCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity kNameCase = Qt::CaseSensitive;
#endif

// The name with its folder's links resolved, for a file that need not exist.
QString resolvedName(const QString& path) {
  const QFileInfo info(path);
  const QString folder = info.absoluteDir().canonicalPath();
  return folder.isEmpty() ? info.absoluteFilePath() : QDir(folder).filePath(info.fileName());
}

}  // namespace

QString linkTarget(const QString& path) {
  QString target = path;
  // As many links as the system itself follows in one name.
  for (int i = 0; i < 40; ++i) {
    const QFileInfo info(target);
    if (!info.isSymLink()) return target;
    target = info.symLinkTarget();
  }
  return {};
}

bool isDatabaseFile(const QString& path, const QString& databasePath) {
  if (databasePath.isEmpty() || path.isEmpty()) return false;
  const std::optional<FileStamp> candidate = stampOf(path);
  // A companion not made yet is known by its name, reached through any link.
  const QString target = linkTarget(path);
  QStringList names{resolvedName(path)};
  if (!target.isEmpty() && target != path) names << resolvedName(target);
  QStringList databases{databasePath};
  if (const QString real = linkTarget(databasePath); !real.isEmpty() && real != databasePath) databases << real;
  for (const QString& database : std::as_const(databases))
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
      const QString companion = database + QLatin1String(suffix);
      // By identity, so a link or another spelling of the name is caught too.
      if (candidate) {
        const std::optional<FileStamp> db = stampOf(companion);
        if (db && db->sameFileAs(*candidate)) return true;
      }
      if (names.contains(resolvedName(companion), kNameCase)) return true;
    }
  return false;
}
