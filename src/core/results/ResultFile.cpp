#include "results/ResultFile.h"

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

std::optional<QString> readFirstLine(QIODevice& device, QString* error, qint64 maxLineBytes) {
  constexpr qint64 kChunkBytes = 64 * 1024;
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
    const qint64 end = lineEnd(chunk.constData(), got);
    line.append(chunk.constData(), end < 0 ? got : end);
    if (line.size() > maxLineBytes) {
      setError(error, QStringLiteral("the first line is longer than %1 bytes").arg(maxLineBytes));
      return std::nullopt;
    }
    if (end >= 0 || got == 0) break;
  }

  QStringDecoder decoder("windows-1250");
  if (!decoder.isValid()) {
    setError(error, QStringLiteral("Windows-1250 text cannot be decoded on this system"));
    return std::nullopt;
  }
  return decoder.decode(line);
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
  std::optional<QString> line = readFirstLine(file, error);
  if (!line) return std::nullopt;
  return ResultFileStart{std::move(*line), dateTextOf(file)};
}

QString fileDateText(const QString& path) {
  QFile file(path);
  if (!openResultFile(file, nullptr)) return QStringLiteral("ERROR");
  return dateTextOf(file);
}
