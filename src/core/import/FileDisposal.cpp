#include "import/FileDisposal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

DatabaseFiles::DatabaseFiles(const QString& databasePath) : databasePath_(databasePath) {
  if (databasePath.isEmpty()) return;
  // Opened through a link, the engine keeps its companions beside the file the link leads to.
  QStringList names{databasePath};
  if (const QString real = linkTarget(databasePath); !real.isEmpty() && real != databasePath) names << real;
  for (const QString& name : std::as_const(names))
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
      if (const std::optional<FileStamp> s = stampOf(name + QLatin1String(suffix))) stamps_.push_back(*s);
}

bool DatabaseFiles::contains(const QString& path) const {
  if (databasePath_.isEmpty()) return false;
  const std::optional<FileStamp> candidate = stampOf(path);
  if (!candidate) return false;  // nothing there to read, nor to harm
  for (const FileStamp& s : stamps_)
    if (s.sameFileAs(*candidate)) return true;
  // A companion that did not exist when the batch began.
  const QString name = path.section(QLatin1Char('/'), -1);
  const QString dbName = databasePath_.section(QLatin1Char('/'), -1);
  if (name.startsWith(dbName) || candidate->size == 0) return isDatabaseFile(path, databasePath_);
  return false;
}

bool isGone(const QString& path) {
  const QFileInfo info(path);
  return !info.exists() && !info.isSymLink();
}

Disposal removeIfUnchanged(const QString& path, const FileStamp& stamp) {
  if (!stillSame(path, stamp)) {
    // A link whose file has gone (deleted through another name of the same
    // batch) holds nothing: it goes as well.
    const QFileInfo info(path);
    if (!info.isSymLink() || info.exists()) return Disposal::Changed;
    return QFile::remove(path) ? Disposal::Done : Disposal::Failed;
  }
  // The name is claimed first by moving the file to a name of this process
  // alone: of two imports deleting one file at the same moment, only one can
  // move it, where Windows lets both delete a file both have opened, and
  // each would then count it as its own. The claimed name still ends in
  // ".txt": left by a crash, the next import finds its result stored and
  // deletes it.
  const QString claimed = QStringLiteral("%1.%2.usuwany.txt").arg(path).arg(QCoreApplication::applicationPid());
  if (!QFile::rename(path, claimed)) return isGone(path) ? Disposal::Changed : Disposal::Failed;
  // Replaced between the look and the move: the new content goes back.
  if (!stillSame(claimed, stamp)) return QFile::rename(claimed, path) ? Disposal::Changed : Disposal::Failed;
  if (QFile::remove(claimed)) return Disposal::Done;
  QFile::rename(claimed, path);
  return Disposal::Failed;
}

Disposal moveToRefused(const QString& path, const FileStamp& stamp, QString* movedTo) {
  if (!stillSame(path, stamp)) return Disposal::Changed;
  const QFileInfo info(path);
  QDir folder = info.absoluteDir();
  const QString refused = QString::fromLatin1(kRefusedFolderName);
  if (!folder.mkpath(refused) || !folder.cd(refused)) return Disposal::Failed;
  const QString base = info.completeBaseName();
  const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
  for (int n = 1; n < 10000; ++n) {
    const QString name = n == 1 ? info.fileName() : QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix);
    const QString target = folder.filePath(name);
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) continue;
    // QFile::rename never replaces an existing file.
    if (QFile::rename(path, target)) {
      if (movedTo != nullptr) *movedTo = target;
      return Disposal::Done;
    }
    if (!QFileInfo::exists(target)) return Disposal::Failed;  // not a name clash: the move itself failed
  }
  return Disposal::Failed;
}

QString databaseFileMessage() {
  return QStringLiteral("Ten plik jest plikiem bazy danych programu, a nie plikiem z wynikami badań; pominięto go.");
}
