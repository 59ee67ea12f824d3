#include "results/ResultFile.h"

#include <QDateTime>
#include <QFile>
#include <algorithm>

#include <sodium.h>

#include "results/SystemErrorText.h"
#include "results/Windows1250.h"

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

// SHA-256 over the bytes fed to it. libsodium's, as the import hashes every
// file it reads and Qt's own costs several times as much for a short file.
class Sha256 {
 public:
  Sha256() {
    static const bool ready = sodium_init() >= 0;
    Q_UNUSED(ready);
    crypto_hash_sha256_init(&state_);
  }
  void addData(QByteArrayView bytes) {
    crypto_hash_sha256_update(&state_, reinterpret_cast<const unsigned char*>(bytes.data()),
                              static_cast<unsigned long long>(bytes.size()));
  }
  QString hexResult() {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(&state_, digest);
    char hex[2 * crypto_hash_sha256_BYTES + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return QString::fromLatin1(hex, 2 * crypto_hash_sha256_BYTES);
  }

 private:
  crypto_hash_sha256_state state_;
};

// Reads up to the end of the first line, feeding every byte read to `hash`
// when given and counting them in `*total`. Answers the line's bytes,
// undecoded. `chunkBytes` is the size of each read.
std::optional<QByteArray> readLineBytes(QIODevice& device, QString* error, qint64 maxLineBytes, Sha256* hash,
                                        qint64* total = nullptr, qint64 chunkBytes = kChunkBytes) {
  QByteArray chunk(chunkBytes, Qt::Uninitialized);
  QByteArray line;
  for (;;) {
    // Never read more than one byte past the bound: enough to see it exceeded.
    const qint64 want = std::min(chunkBytes, maxLineBytes + 1 - line.size());
    const qint64 got = device.read(chunk.data(), want);
    if (got < 0) {
      setError(error, QStringLiteral("nie można odczytać pliku: %1").arg(systemerror::polish(device.errorString())));
      return std::nullopt;
    }
    if (total != nullptr) *total += got;
    if (hash != nullptr) hash->addData(QByteArrayView(chunk.constData(), got));
    const qint64 end = lineEnd(chunk.constData(), got);
    line.append(chunk.constData(), end < 0 ? got : end);
    if (line.size() > maxLineBytes) {
      setError(error, QStringLiteral("pierwszy wiersz jest dłuższy niż %1 bajtów").arg(maxLineBytes));
      return std::nullopt;
    }
    if (end >= 0 || got == 0) break;
  }
  return line;
}

}  // namespace

std::optional<QString> readFirstLine(QIODevice& device, QString* error, qint64 maxLineBytes) {
  const std::optional<QByteArray> line = readLineBytes(device, error, maxLineBytes, nullptr);
  if (!line) return std::nullopt;
  return windows1250::decode(*line);
}

namespace {

// Opens a result file for reading: regular files only, never blocking.
bool openResultFile(QFile& file, const QString& path, QString* error) { return openRegularFile(file, path, error); }

QString dateText(const QDateTime& modified) {
  if (!modified.isValid()) return QStringLiteral("ERROR");
  const QDate date = modified.date();
  return QStringLiteral("%1-%2-%3")
      .arg(date.year())
      .arg(date.month(), 2, 10, QLatin1Char('0'))
      .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QString dateTextOf(const QFile& file) {
  return dateText(file.fileTime(QFileDevice::FileModificationTime).toLocalTime());
}

QString dateTextOf(qint64 modifiedMs) { return dateText(QDateTime::fromMSecsSinceEpoch(modifiedMs)); }

}  // namespace

std::optional<QString> readFirstLine(const QString& path, QString* error) {
  QFile file;
  if (!openResultFile(file, path, error)) return std::nullopt;
  return readFirstLine(file, error);
}

std::optional<ResultFileStart> readResultFileStart(const QString& path, QString* error) {
  QFile file;
  if (!openResultFile(file, path, error)) return std::nullopt;
  // Taken before reading: whatever is written to the file from now on makes
  // its stamp differ, so the file is not deleted with unread content.
  const std::optional<FileStamp> stamp = stampOf(file);
  if (!stamp) {
    setError(error, QStringLiteral("nie można odczytać rozmiaru i daty pliku"));
    return std::nullopt;
  }
  Sha256 hash;
  // A result file is a few hundred bytes: one read of its size and one byte
  // more takes it whole.
  const qint64 chunkBytes = std::clamp<qint64>(stamp->size + 1, 1, kChunkBytes);
  qint64 read = 0;
  const std::optional<QByteArray> lineBytes = readLineBytes(file, error, kMaxFirstLineBytes, &hash, &read, chunkBytes);
  if (!lineBytes) return std::nullopt;
  // The rest of a file of result size goes into the hash too, so that the
  // hash stands for the whole content.
  QByteArray chunk(chunkBytes, Qt::Uninitialized);
  for (qint64 total = 0; read < stamp->size && total < kMaxFirstLineBytes;) {
    const qint64 got = file.read(chunk.data(), chunkBytes);
    if (got < 0) {
      setError(error, QStringLiteral("nie można odczytać pliku: %1").arg(systemerror::polish(file.errorString())));
      return std::nullopt;
    }
    if (got == 0) break;
    hash.addData(QByteArrayView(chunk.constData(), got));
    total += got;
    read += got;
  }
  return ResultFileStart{windows1250::decode(*lineBytes), dateTextOf(stamp->modifiedMs), *stamp, hash.hexResult()};
}

QString fileDateText(const QString& path) {
  QFile file;
  if (!openResultFile(file, path, nullptr)) return QStringLiteral("ERROR");
  return dateTextOf(file);
}
