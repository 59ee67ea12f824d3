// Fuzz target: one result line, given as Windows-1250 bytes, through the
// three parsers.
#include <QByteArrayView>
#include <cstddef>
#include <cstdint>

#include "FuzzChecks.h"
#include "results/Windows1250.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QString line = windows1250::decode(QByteArrayView(data, static_cast<qsizetype>(size)));
  FUZZ_CHECK(line.size() == static_cast<qsizetype>(size));
  fuzz::checkAllParsers(line);
  return 0;
}
