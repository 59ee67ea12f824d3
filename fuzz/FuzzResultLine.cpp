// Fuzz target: one result line, given as Windows-1250 bytes, through the
// three parsers.
#include <QByteArrayView>
#include <QStringDecoder>
#include <cstddef>
#include <cstdint>

#include "FuzzChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static QStringDecoder decoder("windows-1250");
  FUZZ_CHECK(decoder.isValid());
  const QString line = decoder.decode(QByteArrayView(data, static_cast<qsizetype>(size)));
  FUZZ_CHECK(line.size() == static_cast<qsizetype>(size));
  fuzz::checkAllParsers(line);
  return 0;
}
