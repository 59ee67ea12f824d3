/*
 * Takes one entry out of a ZIP archive by reading its bytes directly, with zlib for the packed
 * data. xlsxPart() loads the whole file, finds the end record, walks the central directory to the
 * wanted name and follows its offset to the data. Sizes come from the directory, not from the
 * local header.
 */
#include "XlsxParts.h"

#include <zlib.h>

#include <QFile>

namespace {

// Little-endian: 50 4B 01 02 gives 0x02014b50. A read past the end gives 0, which matches no
// signature and so ends the directory walk.
quint32 le(const QByteArray& bytes, qsizetype at, int size) {
  if (at < 0 || at + size > bytes.size()) return 0;
  quint32 value = 0;
  for (int i = size - 1; i >= 0; --i) value = (value << 8) | static_cast<quint8>(bytes[at + i]);
  return value;
}

QByteArray inflated(const QByteArray& packed, qsizetype size, QString* error) {
  QByteArray out(size, '\0');
  z_stream z{};
  // A ZIP entry is raw deflate, without zlib's header.
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) {
    *error = QStringLiteral("inflateInit2 failed");
    return {};
  }
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
  z.avail_in = static_cast<uInt>(packed.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  // One call must unpack everything, so `size` has to be the exact unpacked length.
  const int status = inflate(&z, Z_FINISH);
  inflateEnd(&z);
  if (status != Z_STREAM_END || z.total_out != static_cast<uLong>(size)) {
    *error = QStringLiteral("inflate failed (%1)").arg(status);
    return {};
  }
  return out;
}

}  // namespace

QByteArray xlsxPart(const QString& path, const QString& name, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    *error = file.errorString();
    return {};
  }
  const QByteArray zip = file.readAll();
  // The end record lies within the last 64 KiB (its comment at most that long).
  const qsizetype end = zip.lastIndexOf(QByteArrayLiteral("PK\x05\x06"));
  if (end < 0) {
    *error = QStringLiteral("no end of the central directory");
    return {};
  }
  const quint32 entries = le(zip, end + 10, 2);
  qsizetype at = le(zip, end + 16, 4);
  const QByteArray wanted = name.toUtf8();
  for (quint32 i = 0; i < entries && le(zip, at, 4) == 0x02014b50; ++i) {
    const quint32 method = le(zip, at + 10, 2), packedSize = le(zip, at + 20, 4), size = le(zip, at + 24, 4);
    const quint32 nameLength = le(zip, at + 28, 2), extra = le(zip, at + 30, 2), comment = le(zip, at + 32, 2);
    const qsizetype local = le(zip, at + 42, 4);
    if (zip.mid(at + 46, nameLength) == wanted) {
      // The local header has 30 fixed bytes, then a name and an extra field with lengths of its
      // own, which may differ from the directory's.
      const qsizetype data = local + 30 + le(zip, local + 26, 2) + le(zip, local + 28, 2);
      const QByteArray packed = zip.mid(data, packedSize);
      if (method == 0) return packed;
      if (method == 8) return inflated(packed, size, error);
      *error = QStringLiteral("compression method %1").arg(method);
      return {};
    }
    // 46 fixed bytes, then three fields of variable length.
    at += 46 + nameLength + extra + comment;
  }
  *error = QStringLiteral("no part %1").arg(name);
  return {};
}
