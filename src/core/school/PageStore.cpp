/*
 * Keeps examinations as length-prefixed binary records, addressed by their byte offset. append()
 * encodes into a pending buffer that goes to the device in large pieces, and read() flushes that
 * buffer before it seeks. A record is a four-byte length, a byte for the system, the person's
 * fields and then the result's fields. open() must succeed before anything is flushed or read,
 * since it creates the device.
 */
#include "school/PageStore.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QTemporaryFile>
#include <QtEndian>
#include <stdexcept>

namespace school {

namespace {

// Read and written a record at a time at known places: Qt's own buffer would
// read 16 KB for each page of a few hundred bytes.
class UnbufferedTemporaryFile : public QTemporaryFile {
 public:
  using QTemporaryFile::QTemporaryFile;
  bool openUnbuffered() { return QTemporaryFile::open(QIODevice::ReadWrite | QIODevice::Unbuffered); }
};

// Pieces of this size go to the file at once.
constexpr qsizetype kPiece = 1 << 20;

// Writes the fields in the order of recordFields(), with no names or tags between them, so
// readRecord() must walk the same list. Strings go out as UTF-8, which takes about half the space
// of QDataStream's UTF-16 for mostly Latin text.
template <class Record>
void writeRecord(QDataStream& out, const Record& r) {
  for (const RecordField<Record>& f : recordFields<Record>()) {
    std::visit(
        [&](auto member) {
          using Value = std::remove_cvref_t<decltype(r.*member)>;
          if constexpr (std::is_same_v<Value, QString>)
            out << (r.*member).toUtf8();
          else
            out << r.*member;
        },
        f.member);
  }
}

template <class Record>
void readRecord(QDataStream& in, Record& r) {
  for (const RecordField<Record>& f : recordFields<Record>()) {
    std::visit(
        [&](auto member) {
          using Value = std::remove_cvref_t<decltype(r.*member)>;
          if constexpr (std::is_same_v<Value, QString>) {
            QByteArray text;
            in >> text;
            r.*member = QString::fromUtf8(text);
          } else {
            in >> r.*member;
          }
        },
        f.member);
  }
}

// Single precision is set here and in decode(): QDataStream otherwise stores a float as eight
// bytes, and a mismatch would shift every field after it. The length excludes its own four bytes,
// so a 300-byte record begins with 296.
QByteArray encode(const Examination& e) {
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  out.setFloatingPointPrecision(QDataStream::SinglePrecision);
  out << quint32(0) << quint8(e.system());  // the length, written below
  writeRecord(out, e.person);
  withResult(e, [&](const auto& result) { writeRecord(out, result); });
  // The length first, so a read takes the record and nothing more.
  qToBigEndian(static_cast<quint32>(bytes.size() - 4), bytes.data());
  return bytes;
}

Examination decode(const QByteArray& bytes) {
  QDataStream in(bytes);
  in.setFloatingPointPrecision(QDataStream::SinglePrecision);
  quint8 system = 0;
  in >> system;
  Examination e;
  // The system byte comes first because it selects the kind of result, which must exist before its
  // fields can be read into it.
  e.result = screening::emptyResult(static_cast<System>(system));
  readRecord(in, e.person);
  withResult(e, [&](auto& result) { readRecord(in, result); });
  return e;
}

[[noreturn]] void cannotKeep(const QIODevice& device) {
  throw std::runtime_error(QStringLiteral("Nie można zapisać stron raportu w pliku tymczasowym: %1")
                               .arg(device.errorString())
                               .toStdString());
}

[[noreturn]] void cannotRead(const QIODevice& device) {
  throw std::runtime_error(QStringLiteral("Nie można odczytać stron raportu z pliku tymczasowego: %1")
                               .arg(device.errorString())
                               .toStdString());
}

}  // namespace

PageStore::PageStore(Backing backing) : backing_(backing) {}

PageStore::~PageStore() = default;

bool PageStore::open(QString* error) {
  if (backing_ == Backing::Memory) {
    auto buffer = std::make_unique<QBuffer>();
    buffer->open(QIODevice::ReadWrite);
    device_ = std::move(buffer);
    return true;
  }
  auto file = std::make_unique<UnbufferedTemporaryFile>(QDir::temp().filePath(QStringLiteral("orbanta-strony-XXXXXX")));
  if (!file->openUnbuffered()) {
    *error = QStringLiteral("Nie można utworzyć pliku tymczasowego na strony raportu w folderze „%1”: %2")
                 .arg(QDir::toNativeSeparators(QDir::tempPath()), file->errorString());
    return false;
  }
  device_ = std::move(file);
  return true;
}

qint64 PageStore::append(const Examination& e) {
  const QMutexLocker lock(&mutex_);
  // The place counts unwritten bytes too: with 1,000 written and 200 pending it is 1,200. It stays
  // valid because flush() writes the pending bytes at exactly that offset.
  const qint64 place = size_ + pending_.size();
  pending_ += encode(e);
  if (pending_.size() >= kPiece) flush();
  return place;
}

// Called with the mutex already held; it must not lock again, as QMutex is not recursive. The size
// grows and the buffer empties only after a complete write, so after a failure the next flush
// starts at the same offset.
void PageStore::flush() const {
  if (pending_.isEmpty()) return;
  if (!device_->seek(size_) || device_->write(pending_) != pending_.size()) cannotKeep(*device_);
  size_ += pending_.size();
  pending_.clear();
}

Examination PageStore::read(qint64 place) const {
  const QMutexLocker lock(&mutex_);
  // The wanted record may still be pending, and a seek would not find it on the device.
  flush();
  char head[4];
  if (!device_->seek(place) || device_->read(head, 4) != 4) cannotRead(*device_);
  const quint32 length = qFromBigEndian<quint32>(head);
  QByteArray bytes(length, Qt::Uninitialized);
  if (device_->read(bytes.data(), length) != length) cannotRead(*device_);
  return decode(bytes);
}

void PageStore::setPages(QList<qint64> places) { pages_ = std::move(places); }

}  // namespace school
