#include "results/ResultFile.h"

#include <QDateTime>
#include <QFile>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <limits>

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
// With a mark set, it also keeps the digest of the bytes before the mark.
class Sha256 {
 public:
  Sha256() {
    static const bool ready = sodium_init() >= 0;
    Q_UNUSED(ready);
    crypto_hash_sha256_init(&state_);
  }
  void addData(QByteArrayView bytes) {
    if (mark_ > fed_ && mark_ - fed_ <= bytes.size()) {
      const qsizetype before = qsizetype(mark_ - fed_);
      update(bytes.first(before));
      marked_ = state_;
      hasMarked_ = true;
      bytes = bytes.sliced(before);
    }
    update(bytes);
  }
  // Keeps the first `n` bytes fed, in kept().
  void keepFirst(qsizetype n) { keep_ = n; }
  const QByteArray& kept() const { return kept_; }
  // Keeps the digest of the first `offset` bytes too, when more are fed;
  // only before that many have been.
  void setMark(qint64 offset) { mark_ = offset; }
  QString hexResult() { return hexOf(state_); }
  // The digest at the mark; empty when no byte was fed past it.
  QString markedHexResult() {
    if (!hasMarked_ || fed_ == mark_) return {};
    return hexOf(marked_);
  }

 private:
  void update(QByteArrayView bytes) {
    if (kept_.size() < keep_) kept_.append(bytes.first(std::min(bytes.size(), keep_ - kept_.size())));
    crypto_hash_sha256_update(&state_, reinterpret_cast<const unsigned char*>(bytes.data()),
                              static_cast<unsigned long long>(bytes.size()));
    fed_ += bytes.size();
  }
  static QString hexOf(crypto_hash_sha256_state state) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(&state, digest);
    char hex[2 * crypto_hash_sha256_BYTES + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return QString::fromLatin1(hex, 2 * crypto_hash_sha256_BYTES);
  }

  crypto_hash_sha256_state state_;
  crypto_hash_sha256_state marked_{};
  bool hasMarked_ = false;
  qint64 fed_ = 0;
  qint64 mark_ = -1;
  QByteArray kept_;
  qsizetype keep_ = 0;
};

// Reads up to the end of the first line, feeding every byte read to `hash`
// when given and counting them in `*total`. Answers the line's bytes,
// undecoded. `chunkBytes` is the size of each read.
// `Device` is a QIODevice or an EndAtStamp.
template <typename Device>
std::optional<QByteArray> readLineBytes(Device& device, QString* error, qint64 maxLineBytes, Sha256* hash,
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

// Reads an opened file up to the end its stamp tells: a read that comes
// short once the stamp's size is reached is the end, without asking once
// more for nothing. A file that grows later has another stamp by then, so
// what it gains is never deleted unread.
class EndAtStamp {
 public:
  explicit EndAtStamp(OpenedFile& file) : file_(file) {}
  qint64 read(char* data, qint64 size) {
    if (ended_) return 0;
    const qint64 got = file_.read(data, size);
    if (got > 0) read_ += got;
    ended_ = got == 0 || (got > 0 && got < size && read_ >= file_.stamp().size);
    return got;
  }
  QString errorString() const { return file_.errorString(); }

 private:
  OpenedFile& file_;
  qint64 read_ = 0;
  bool ended_ = false;
};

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

#ifdef Q_OS_WIN
QString dateTextOf(qint64 modifiedMs) { return dateText(QDateTime::fromMSecsSinceEpoch(modifiedMs)); }
#else
// The C library's own conversion: QDateTime's has it look at the zone file
// again for every file read. The zone is looked at again at most once a
// second, so a changed zone still counts.
QString dateTextOf(qint64 modifiedMs) {
  static std::atomic<qint64> zoneLookedAt{std::numeric_limits<qint64>::min()};
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  if (const qint64 second = qint64(now.tv_sec); zoneLookedAt.exchange(second) != second) tzset();
  const time_t seconds = time_t(modifiedMs / 1000 - (modifiedMs % 1000 < 0 ? 1 : 0));
  tm local{};
  if (localtime_r(&seconds, &local) == nullptr || local.tm_year + 1900 < 1)
    return dateText(QDateTime::fromMSecsSinceEpoch(modifiedMs));
  char text[32];
  const int n = std::snprintf(text, sizeof text, "%d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  return QString::fromLatin1(text, n);
}
#endif

}  // namespace

std::optional<QString> readFirstLine(const QString& path, QString* error) {
  QFile file;
  if (!openResultFile(file, path, error)) return std::nullopt;
  return readFirstLine(file, error);
}

std::optional<ResultFileStart> readResultFileStart(const QString& path, QString* error) {
  OpenedFile opened;
  if (!opened.open(path, error)) return std::nullopt;
  // Taken before reading: whatever is written to the file from now on makes
  // its stamp differ, so the file is not deleted with unread content.
  const FileStamp* stamp = &opened.stamp();
  EndAtStamp file(opened);
  Sha256 hash;
  hash.keepFirst(kKeptStartBytes);
  // A result file is a few hundred bytes: one read of its size and one byte
  // more takes it whole.
  const qint64 chunkBytes = std::clamp<qint64>(stamp->size + 1, 1, kChunkBytes);
  qint64 read = 0;
  const std::optional<QByteArray> lineBytes = readLineBytes(file, error, kMaxFirstLineBytes, &hash, &read, chunkBytes);
  if (!lineBytes) return std::nullopt;
  // Earlier versions hashed a large file only up to 1 MiB past the chunks
  // that held its first line; their journal rows keep that digest.
  if (chunkBytes == kChunkBytes) hash.setMark(read + kMaxFirstLineBytes);
  // The rest goes into the hash too, to the end, so that the hash and the
  // size stand for exactly the bytes read, whatever the file's size.
  // Mostly nothing is left: a small buffer sees the end, a large one takes
  // what a file written to meanwhile has gained.
  QByteArray chunk(chunkBytes, Qt::Uninitialized);
  for (qint64 got = 0; (got = file.read(chunk.data(), qint64(chunk.size()))) != 0; read += got) {
    if (got < 0) {
      setError(error, QStringLiteral("nie można odczytać pliku: %1").arg(systemerror::polish(file.errorString())));
      return std::nullopt;
    }
    hash.addData(QByteArrayView(chunk.constData(), got));
    if (chunk.size() < kChunkBytes) chunk.resize(kChunkBytes);
  }
  return ResultFileStart{windows1250::decode(*lineBytes),
                         dateTextOf(stamp->modifiedMs),
                         *stamp,
                         hash.hexResult(),
                         read,
                         hash.markedHexResult(),
                         hash.kept()};
}

QString sha256OfStart(const QByteArray& kept, const QString& path, qint64 bytes) {
  if (bytes < 0 || bytes > kept.size()) return sha256OfStart(path, bytes);
  Sha256 hash;
  hash.addData(QByteArrayView(kept).first(bytes));
  return hash.hexResult();
}

QString sha256OfStart(const QString& path, qint64 bytes) {
  QFile file;
  if (bytes < 0 || !openResultFile(file, path, nullptr)) return {};
  Sha256 hash;
  QByteArray chunk(kChunkBytes, Qt::Uninitialized);
  for (qint64 left = bytes; left > 0;) {
    const qint64 got = file.read(chunk.data(), std::min(left, kChunkBytes));
    if (got <= 0) return {};
    hash.addData(QByteArrayView(chunk.constData(), got));
    left -= got;
  }
  return hash.hexResult();
}

QString fileDateText(const QString& path) {
  QFile file;
  if (!openResultFile(file, path, nullptr)) return QStringLiteral("ERROR");
  return dateTextOf(file);
}
