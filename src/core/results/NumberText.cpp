#include "results/NumberText.h"

#include <QVarLengthArray>
#include <charconv>
#include <limits>
#include <system_error>

namespace results {

namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

int hexDigitValue(QChar c) {
  if (isDigit(c)) return c.unicode() - u'0';
  if (c >= u'a' && c <= u'f') return c.unicode() - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c.unicode() - u'A' + 10;
  return -1;
}

qsizetype skipSpaces(QStringView text, qsizetype i) {
  while (i < text.size() && text[i] == u' ') ++i;
  return i;
}

// Length of the hexadecimal prefix at `i`, or 0 when there is none.
qsizetype hexPrefixLength(QStringView text, qsizetype i) {
  const QChar c = text[i];
  if (c == u'$' || c == u'x' || c == u'X') return 1;
  if (c == u'0' && i + 1 < text.size() && (text[i + 1] == u'x' || text[i + 1] == u'X')) return 2;
  return 0;
}

bool readHex(QStringView text, qsizetype i, std::int32_t& value) {
  if (i == text.size()) return false;
  std::uint64_t v = 0;
  for (; i < text.size(); ++i) {
    const int d = hexDigitValue(text[i]);
    if (d < 0) return false;
    v = v * 16 + static_cast<unsigned>(d);
    if (v > 0xFFFFFFFFu) return false;
  }
  value = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
  return true;
}

bool readDecimal(QStringView text, qsizetype i, std::int32_t& value) {
  bool negative = false;
  if (text[i] == u'+' || text[i] == u'-') {
    negative = text[i] == u'-';
    ++i;
  }
  if (i == text.size()) return false;
  const std::int64_t limit = negative ? std::int64_t{1} << 31 : (std::int64_t{1} << 31) - 1;
  std::int64_t v = 0;
  for (; i < text.size(); ++i) {
    if (!isDigit(text[i])) return false;
    v = v * 10 + (text[i].unicode() - u'0');
    if (v > limit) return false;
  }
  value = static_cast<std::int32_t>(negative ? -v : v);
  return true;
}

using PlainText = QVarLengthArray<char, 64>;

// Reads the exponent after the "e" at text[i] into exponent (held below
// 10^9 in size, which is past every float's range) and appends it to plain.
bool takeExponent(QStringView text, qsizetype& i, PlainText& plain, std::int64_t& exponent) {
  plain.append('e');
  ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    plain.append(static_cast<char>(text[i].unicode()));
    ++i;
  }
  const qsizetype start = i;
  for (; i < text.size() && isDigit(text[i]); ++i) {
    plain.append(static_cast<char>(text[i].unicode()));
    if (exponent < 1'000'000'000) exponent = exponent * 10 + (text[i].unicode() - u'0');
  }
  if (i == start) return false;
  if (negative) exponent = -exponent;
  return true;
}

}  // namespace

bool readWholeNumber(QStringView text, std::int32_t& value) {
  const qsizetype i = skipSpaces(text, 0);
  if (i == text.size()) return false;
  const qsizetype prefix = hexPrefixLength(text, i);
  return prefix > 0 ? readHex(text, i + prefix, value) : readDecimal(text, i, value);
}

bool readDecimalNumber(QStringView text, QStringView decimalSeparator, float& value) {
  // The token is checked here and rewritten in the locale-free form that
  // std::from_chars reads, which rounds correctly straight to float.
  PlainText plain;
  qsizetype i = skipSpaces(text, 0);
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
    if (text[i] == u'-') plain.append('-');
    ++i;
  }
  // Decimal order of the first significant digit, to tell an overflow from an
  // underflow when from_chars reports the value out of range.
  qsizetype digits = 0;
  qsizetype integerDigits = 0;
  qsizetype firstSignificant = -1;  // index among all mantissa digits
  auto takeDigits = [&] {
    for (; i < text.size() && isDigit(text[i]); ++i) {
      if (firstSignificant < 0 && text[i] != u'0') firstSignificant = digits;
      plain.append(static_cast<char>(text[i].unicode()));
      ++digits;
    }
  };
  takeDigits();
  integerDigits = digits;
  if (!decimalSeparator.isEmpty() && text.sliced(i).startsWith(decimalSeparator)) {
    i += decimalSeparator.size();
    plain.append('.');
    takeDigits();
  }
  if (digits == 0) return false;

  std::int64_t exponent = 0;
  const bool hasExponent = i < text.size() && (text[i] == u'e' || text[i] == u'E');
  if (hasExponent && !takeExponent(text, i, plain, exponent)) return false;
  i = skipSpaces(text, i);
  if (i != text.size()) return false;

  // Few digits and no exponent: the digits as an integer below 2^24 and the
  // power of ten are both exact floats, so one division rounds correctly.
  // Scores are such numbers; the general reading below is much slower.
  constexpr qsizetype kExactDigits = 7;
  if (!hasExponent && digits <= kExactDigits) {
    std::uint32_t mantissa = 0;
    for (const char c : plain)
      if (c >= '0' && c <= '9') mantissa = mantissa * 10 + static_cast<std::uint32_t>(c - '0');
    static constexpr float kPowers[] = {1e0F, 1e1F, 1e2F, 1e3F, 1e4F, 1e5F, 1e6F, 1e7F};
    const float magnitude = static_cast<float>(mantissa) / kPowers[digits - integerDigits];
    value = plain[0] == '-' ? -magnitude : magnitude;
    return true;
  }

  float parsed = 0.0F;
  const char* const end = plain.data() + plain.size();
  const auto [ptr, ec] = std::from_chars(plain.data(), end, parsed);
  if (ptr != end) return false;
  if (ec == std::errc::result_out_of_range) {
    // Every digit is significant from firstSignificant on; its order is
    // integerDigits - 1 - firstSignificant.
    const std::int64_t order = static_cast<std::int64_t>(integerDigits - 1 - firstSignificant) + exponent;
    if (firstSignificant < 0 || order >= 0) return false;  // too large for single precision
    parsed = plain[0] == '-' ? -0.0F : 0.0F;               // too small: nearest is zero
  } else if (ec != std::errc{}) {
    return false;
  }
  value = parsed;
  return true;
}

bool readDecimalNumber(QStringView text, const QLocale& locale, float& value) {
  return readDecimalNumber(text, locale.decimalPoint(), value);
}

}  // namespace results
