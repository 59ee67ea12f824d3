#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <unistd.h>
#endif

// Files under names of raw bytes, as another program may make them on Linux,
// where a name need not be UTF-8; Qt can neither name nor list them. None on
// Windows, whose names are UTF-16.

// Writes `bytes` into the file `name` of `folder`; false when it cannot.
inline bool writeRawName(const QString& folder, const QByteArray& name, const QByteArray& bytes) {
#ifndef Q_OS_WIN
  const int fd = ::open((QFile::encodeName(folder) + '/' + name).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  const bool written = ::write(fd, bytes.constData(), std::size_t(bytes.size())) == bytes.size();
  return ::close(fd) == 0 && written;
#else
  Q_UNUSED(folder);
  Q_UNUSED(name);
  Q_UNUSED(bytes);
  return false;
#endif
}

// Whether the file is there.
inline bool rawNameExists(const QString& folder, const QByteArray& name) {
#ifndef Q_OS_WIN
  return ::access((QFile::encodeName(folder) + '/' + name).constData(), F_OK) == 0;
#else
  Q_UNUSED(folder);
  Q_UNUSED(name);
  return false;
#endif
}

// Removes it, so that the test's folder can be removed by Qt.
inline void removeRawName(const QString& folder, const QByteArray& name) {
#ifndef Q_OS_WIN
  ::unlink((QFile::encodeName(folder) + '/' + name).constData());
#else
  Q_UNUSED(folder);
  Q_UNUSED(name);
#endif
}
