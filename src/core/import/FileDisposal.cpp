#include "import/FileDisposal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#ifdef Q_OS_LINUX
#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#endif

namespace {

// What follows the last '/', without making a list of the parts.
QStringView lastPart(const QString& path) { return QStringView(path).sliced(path.lastIndexOf(QLatin1Char('/')) + 1); }

// Moves `from` to `to` unless something is there already. Linux does it in
// one call; QFile::rename first looks for both names, two more look-ups of
// every imported file.
bool renameNoReplace(const QString& from, const QString& to) {
#ifdef Q_OS_LINUX
  const QByteArray source = QFile::encodeName(from);
  const QByteArray target = QFile::encodeName(to);
  if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0) return true;
  // A file system that cannot refuse to replace: Qt's own way.
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
#endif
  return QFile::rename(from, to);
}

}  // namespace

DatabaseFiles::DatabaseFiles(const QString& databasePath)
    : databasePath_(databasePath), databaseName_(lastPart(databasePath).toString()) {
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
  if (lastPart(path).startsWith(databaseName_) || candidate->size == 0) return isDatabaseFile(path, databasePath_);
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
  static const QString mark = QStringLiteral(".%1.usuwany.txt").arg(QCoreApplication::applicationPid());
  const QString claimed = path + mark;
  if (!renameNoReplace(path, claimed)) return isGone(path) ? Disposal::Changed : Disposal::Failed;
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
