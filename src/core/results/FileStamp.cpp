#include "results/FileStamp.h"
#include "results/SystemErrorText.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <QDir>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// The one place that asks the operating system for a file's identity: Qt
// tells sizes and times, but not which file a name stands for.

namespace {

#ifdef Q_OS_WIN

qint64 msSinceEpoch(const FILETIME& t) {
  // FILETIME counts 100 ns steps since 1601-01-01.
  const quint64 ticks = (quint64(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  // 10000 steps of 100 ns make a millisecond, and the constant is the span from 1601 to 1970 in
  // milliseconds: 116444736000000000 ticks give 0.
  return qint64(ticks / 10000) - 11644473600000LL;
}

std::optional<FileStamp> stampOfHandle(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info;
  if (h == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(h, &info)) return std::nullopt;
  FileStamp s;
  s.volume = info.dwVolumeSerialNumber;
  s.index = (quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  s.size = qint64((quint64(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
  s.modifiedMs = msSinceEpoch(info.ftLastWriteTime);
  return s;
}

#else

std::optional<FileStamp> stampOfStat(const struct stat& st) {
  FileStamp s;
  s.volume = quint64(st.st_dev);
  s.index = quint64(st.st_ino);
  s.size = qint64(st.st_size);
  // The nanoseconds are cut, not rounded: 5 s and 1999999 ns give 5001.
  s.modifiedMs = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
  return s;
}

#endif

}  // namespace

std::optional<FileStamp> stampOf(const QFileDevice& file) {
  const int fd = file.handle();
  if (fd < 0) return std::nullopt;
#ifdef Q_OS_WIN
  // The descriptor still owns this handle, so it is not closed here, unlike the one the path
  // overload opens.
  return stampOfHandle(reinterpret_cast<HANDLE>(_get_osfhandle(fd)));
#else
  struct stat st;
  if (fstat(fd, &st) != 0) return std::nullopt;
  return stampOfStat(st);
#endif
}

std::optional<FileStamp> stampOf(const QString& path) {
  if (path.isEmpty()) return std::nullopt;
#ifdef Q_OS_WIN
  // Access 0 asks for attributes only, not for the content. FILE_FLAG_BACKUP_SEMANTICS is what
  // lets a folder be opened too, so folders also get a stamp.
  const HANDLE h = CreateFileW(reinterpret_cast<const wchar_t*>(path.utf16()), 0,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  const std::optional<FileStamp> s = stampOfHandle(h);
  CloseHandle(h);
  return s;
#else
  struct stat st;
  if (stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
  return stampOfStat(st);
#endif
}

namespace {

// The descriptor of `path` opened for reading when it is a regular file, with
// its stamp; -1 with `error` set otherwise.
int openRegularDescriptor(const QString& path, QString* error, FileStamp* stamp) {
  const auto refuse = [&](const QString& why) {
    if (error != nullptr) *error = QStringLiteral("nie można otworzyć pliku: %1").arg(why);
    return -1;
  };
  if (path.isEmpty()) return refuse(QStringLiteral("nie podano nazwy pliku"));
#ifdef Q_OS_WIN
  // No FIFOs here; devices and folders are not files.
  const QFileInfo info(path);
  if (info.isDir()) return refuse(QStringLiteral("to folder"));
  if (!info.isFile()) return refuse(QStringLiteral("to nie jest zwykły plik"));
  // Opened the way Linux opens every file: another program (another import)
  // may delete or move it meanwhile, which Qt's own opening would forbid.
  const QString native = QDir::toNativeSeparators(path);
  const HANDLE h = CreateFileW(reinterpret_cast<const wchar_t*>(native.utf16()), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return refuse(systemerror::text(int(GetLastError())));
  if (GetFileType(h) != FILE_TYPE_DISK) {
    CloseHandle(h);
    return refuse(QStringLiteral("to nie jest zwykły plik"));
  }
  const std::optional<FileStamp> s = stampOfHandle(h);
  if (!s && stamp != nullptr) {
    CloseHandle(h);
    return refuse(QStringLiteral("nie można odczytać rozmiaru i daty pliku"));
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(h);
    return refuse(QStringLiteral("nie można otworzyć pliku"));
  }
#else
  // Opened without blocking, then looked at: a FIFO would otherwise hold the
  // open until some program writes to it. O_NONBLOCK stays: it changes
  // nothing for a regular file.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return refuse(systemerror::text(errno));
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return refuse(S_ISDIR(st.st_mode) ? QStringLiteral("to folder") : QStringLiteral("to nie jest zwykły plik"));
  }
  const std::optional<FileStamp> s = stampOfStat(st);
#endif
  if (stamp != nullptr) *stamp = *s;
  return fd;
}

void closeDescriptor(int fd) {
#ifdef Q_OS_WIN
  _close(fd);
#else
  ::close(fd);
#endif
}

}  // namespace

bool openRegularFile(QFile& file, const QString& path, QString* error) {
  const int fd = openRegularDescriptor(path, error, nullptr);
  if (fd < 0) return false;
  if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
    closeDescriptor(fd);
    if (error != nullptr)
      *error = QStringLiteral("nie można otworzyć pliku: %1").arg(systemerror::polish(file.errorString()));
    return false;
  }
  return true;
}

OpenedFile::~OpenedFile() {
  if (fd_ >= 0) closeDescriptor(fd_);
}

bool OpenedFile::open(const QString& path, QString* error) {
  if (fd_ >= 0) closeDescriptor(fd_);
  fd_ = openRegularDescriptor(path, error, &stamp_);
  return fd_ >= 0;
}

qint64 OpenedFile::read(char* data, qint64 size) {
  if (fd_ < 0) {
    error_ = EBADF;
    return -1;
  }
#ifdef Q_OS_WIN
  const int got = _read(fd_, data, unsigned(std::min<qint64>(size, 1 << 30)));
#else
  qint64 got = -1;
  do got = qint64(::read(fd_, data, std::size_t(size)));
  while (got < 0 && errno == EINTR);
#endif
  if (got < 0) error_ = errno;
  return qint64(got);
}

QString OpenedFile::errorString() const {
#ifdef Q_OS_WIN
  // The C runtime's errno, not a system error number: its own text.
  return QString::fromLocal8Bit(std::strerror(error_));
#else
  return systemerror::text(error_);
#endif
}

QString utcIsoText(qint64 msSinceEpoch) {
  constexpr qint64 kMsPerDay = 86400000;
  qint64 days = msSinceEpoch / kMsPerDay;
  qint64 ms = msSinceEpoch % kMsPerDay;
  // Division rounds toward zero, so a time before 1970 leaves a negative remainder. For -1, days 0
  // and ms -1 become days -1 and ms 86399999, which is 1969-12-31T23:59:59.999Z.
  if (ms < 0) {
    ms += kMsPerDay;
    --days;
  }
  // 2440588 is the Julian day of 1970-01-01.
  const QDate date = QDate::fromJulianDay(days + 2440588);
  // The farthest qint64 times have a nine-digit year, perhaps with a minus sign: at most 30
  // characters and the closing zero.
  char text[32];
  const int n = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", date.year(), date.month(),
                              date.day(), int(ms / 3600000), int(ms / 60000 % 60), int(ms / 1000 % 60), int(ms % 1000));
  return QString::fromLatin1(text, n);
}

bool stillSame(const QString& path, const FileStamp& stamp) {
  const std::optional<FileStamp> now = stampOf(path);
  // A path that gives no stamp counts as changed. All four fields must agree, so a replacement of
  // equal size and time still differs by its index or volume.
  return now && *now == stamp;
}
