/*
 * Writes a float through std::to_chars, which ignores the locale, so the decimal separator is a
 * point.
 */
#include "results/FloatText.h"

#include <array>
#include <charconv>

QString floatText(float value) {
  std::array<char, 64> buf{};
  const auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), value);
  if (ec != std::errc{}) return {};
  return QString::fromLatin1(buf.data(), static_cast<int>(end - buf.data()));
}
