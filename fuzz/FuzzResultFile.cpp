// Fuzz target: the bytes of a whole result file, read as the import reads it
// (first line, format code, the parser of that code).
#include <QBuffer>
#include <QStringDecoder>
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "FuzzChecks.h"
#include "results/FormatCode.h"
#include "results/ResultFile.h"

namespace {

// Small, so that lines over the bound are met often.
constexpr qint64 kBound = 256;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QBuffer buffer;
  buffer.setData(bytes);
  FUZZ_CHECK(buffer.open(QIODevice::ReadOnly));
  QString error;
  const std::optional<QString> line = readFirstLine(buffer, &error, kBound);

  // The line is every byte before the first CR or LF, one character each.
  const auto end = std::find_if(bytes.begin(), bytes.end(), [](char c) { return c == '\r' || c == '\n'; });
  const qsizetype expectedBytes = end - bytes.begin();
  if (expectedBytes > kBound) {
    FUZZ_CHECK(!line && !error.isEmpty());
    return 0;
  }
  FUZZ_CHECK(line.has_value());
  FUZZ_CHECK(line->size() == expectedBytes);
  static QStringDecoder decoder("windows-1250");
  FUZZ_CHECK(*line == QString(decoder.decode(bytes.first(expectedBytes))));

  const QString code = formatCode(*line);
  FUZZ_CHECK(line->size() < 2 ? code == QStringLiteral("!ERROR!") : code == line->first(2));
  if (code == u"KS") {
    static const QLocale polish(QLocale::Polish, QLocale::Poland);
    fuzz::checkAudimo(*line, polish);
  } else if (code == u"KW") {
    fuzz::checkVisimo(*line);
  } else if (code == u"KM") {
    fuzz::checkFonimo(*line);
  }
  return 0;
}
