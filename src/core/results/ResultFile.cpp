#include "results/ResultFile.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QStringDecoder>
#include <algorithm>

namespace {

void setError(QString* error, const QString& text) {
  if (error) *error = text;
}

// Position of the first CR or LF in data[0, size), or -1.
qint64 lineEnd(const char* data, qint64 size) {
  const auto end = std::find_if(data, data + size, [](char c) { return c == '\r' || c == '\n'; });
  return end == data + size ? -1 : end - data;
}

}  // namespace

namespace {

constexpr qint64 kChunkBytes = 64 * 1024;

// Reads up to the end of the first line, feeding every byte read to `hash`
// when given. Answers the line's bytes, undecoded.
std::optional<QByteArray> readLineBytes(QIODevice& device, QString* error, qint64 maxLineBytes,
                                        QCryptographicHash* hash) {
  QByteArray chunk(kChunkBytes, Qt::Uninitialized);
  QByteArray line;
  for (;;) {
    // Never read more than one byte past the bound: enough to see it exceeded.
    const qint64 want = std::min(kChunkBytes, maxLineBytes + 1 - line.size());
    const qint64 got = device.read(chunk.data(), want);
    if (got < 0) {
      setError(error, QStringLiteral("cannot read the file: %1").arg(device.errorString()));
      return std::nullopt;
    }
    if (hash != nullptr) hash->addData(QByteArrayView(chunk.constData(), got));
    const qint64 end = lineEnd(chunk.constData(), got);
    line.append(chunk.constData(), end < 0 ? got : end);
    if (line.size() > maxLineBytes) {
      setError(error, QStringLiteral("the first line is longer than %1 bytes").arg(maxLineBytes));
      return std::nullopt;
    }
    if (end >= 0 || got == 0) break;
  }
  return line;
}

std::optional<QString> decodeLine(const QByteArray& line, QString* error) {

  QStringDecoder decoder("windows-1250");
  if (!decoder.isValid()) {
    setError(error, QStringLiteral("Windows-1250 text cannot be decoded on this system"));
    return std::nullopt;
  }
  return decoder.decode(line);
}

}  // namespace

std::optional<QString> readFirstLine(QIODevice& device, QString* error, qint64 maxLineBytes) {
  const std::optional<QByteArray> line = readLineBytes(device, error, maxLineBytes, nullptr);
  if (!line) return std::nullopt;
  return decodeLine(*line, error);
}

namespace {

// Opens a result file for reading; QFile refuses a folder by itself.
bool openResultFile(QFile& file, QString* error) {
  if (file.fileName().isEmpty()) {
    setError(error, QStringLiteral("cannot open the file: no file name given"));
    return false;
  }
  if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
    setError(error, QStringLiteral("cannot open the file: %1").arg(file.errorString()));
    return false;
  }
  return true;
}

QString dateTextOf(const QFile& file) {
  const QDateTime modified = file.fileTime(QFileDevice::FileModificationTime).toLocalTime();
  if (!modified.isValid()) return QStringLiteral("ERROR");
  const QDate date = modified.date();
  return QStringLiteral("%1-%2-%3")
      .arg(date.year())
      .arg(date.month(), 2, 10, QLatin1Char('0'))
      .arg(date.day(), 2, 10, QLatin1Char('0'));
}

}  // namespace

std::optional<QString> readFirstLine(const QString& path, QString* error) {
  QFile file(path);
  if (!openResultFile(file, error)) return std::nullopt;
  return readFirstLine(file, error);
}

std::optional<ResultFileStart> readResultFileStart(const QString& path, QString* error) {
  QFile file(path);
  if (!openResultFile(file, error)) return std::nullopt;
  // Taken before reading: whatever is written to the file from now on makes
  // its stamp differ, so the file is not deleted with unread content.
  const std::optional<FileStamp> stamp = stampOf(file);
  if (!stamp) {
    setError(error, QStringLiteral("cannot read the file's size and date"));
    return std::nullopt;
  }
  QCryptographicHash hash(QCryptographicHash::Sha256);
  const std::optional<QByteArray> lineBytes = readLineBytes(file, error, kMaxFirstLineBytes, &hash);
  if (!lineBytes) return std::nullopt;
  // The rest of a file of result size goes into the hash too, so that the
  // hash stands for the whole content.
  QByteArray chunk(kChunkBytes, Qt::Uninitialized);
  for (qint64 total = 0; total < kMaxFirstLineBytes;) {
    const qint64 got = file.read(chunk.data(), kChunkBytes);
    if (got < 0) {
      setError(error, QStringLiteral("cannot read the file: %1").arg(file.errorString()));
      return std::nullopt;
    }
    if (got == 0) break;
    hash.addData(QByteArrayView(chunk.constData(), got));
    total += got;
  }
  std::optional<QString> line = decodeLine(*lineBytes, error);
  if (!line) return std::nullopt;
  return ResultFileStart{std::move(*line), dateTextOf(file), *stamp, QString::fromLatin1(hash.result().toHex())};
}

QString fileDateText(const QString& path) {
  QFile file(path);
  if (!openResultFile(file, nullptr)) return QStringLiteral("ERROR");
  return dateTextOf(file);
}
