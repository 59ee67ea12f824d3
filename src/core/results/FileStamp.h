#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

class QFile;
class QFileDevice;

// What tells one version of a file from another: the file itself (its
// volume and index, which a rename keeps and a replacement changes), its
// size and its modification time. A file is deleted or moved only while its
// stamp is still the one taken when it was read.
struct FileStamp {
  quint64 volume = 0;
  quint64 index = 0;
  qint64 size = 0;
  qint64 modifiedMs = 0;  // milliseconds since the epoch, UTC

  bool sameFileAs(const FileStamp& other) const { return volume == other.volume && index == other.index; }
  bool operator==(const FileStamp&) const = default;
};

// The stamp of an open file, taken from its handle (so it is the file that
// was read, whatever has happened to its name since).
std::optional<FileStamp> stampOf(const QFileDevice& file);
// The stamp of the file a path names now, following links; nullopt when there is none.
std::optional<FileStamp> stampOf(const QString& path);

// Opens `path` for reading only when it is a regular file (following links),
// without ever blocking: a FIFO, a device or a socket is refused with
// `error` saying so, rather than waiting for a writer that never comes.
bool openRegularFile(QFile& file, const QString& path, QString* error);

// A regular file opened for reading the way openRegularFile() opens it, read
// through its descriptor alone: no QFile, whose opening looks at the file
// twice more. Its stamp is the one the opening took. Closed with the object.
class OpenedFile {
 public:
  OpenedFile() = default;
  OpenedFile(const OpenedFile&) = delete;
  OpenedFile& operator=(const OpenedFile&) = delete;
  ~OpenedFile();

  bool open(const QString& path, QString* error);
  const FileStamp& stamp() const { return stamp_; }
  // Up to `size` bytes; 0 at the end, -1 on an error (errorString() says which).
  qint64 read(char* data, qint64 size);
  QString errorString() const;

 private:
  int fd_ = -1;
  int error_ = 0;
  FileStamp stamp_;
};

// "yyyy-MM-ddTHH:mm:ss.zzzZ" of a time in milliseconds since the epoch, UTC,
// as Qt::ISODateWithMs writes it, made without QDateTime's general machinery
// (an import writes two of these per file).
QString utcIsoText(qint64 msSinceEpoch);

// Whether `path` still names the very file of `stamp`, unchanged.
bool stillSame(const QString& path, const FileStamp& stamp);
