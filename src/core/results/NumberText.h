#pragma once

#include <QLocale>
#include <QStringView>
#include <cstdint>

// Conversions of the number fields of a result line. Both refuse anything
// but the exact forms below; a refused token makes the whole line malformed.
namespace results {

// Leading spaces, then either an optional sign and decimal digits within the
// 32-bit signed range, or an unsigned hexadecimal number with the prefix "$",
// "x", "X", "0x" or "0X" taken as a 32-bit pattern ($FFFFFFFF is -1).
// Nothing may follow the digits. `value` is written only on success.
bool readWholeNumber(QStringView text, std::int32_t& value);

// Optional spaces, an optional sign, decimal digits with at most one
// `decimalSeparator`, an optional exponent ("E" or "e", optional sign,
// digits), optional spaces. Rounded to the nearest single-precision value; a
// value beyond the single-precision range is refused, one too small for it
// becomes zero. `value` is written only on success.
bool readDecimalNumber(QStringView text, QStringView decimalSeparator, float& value);

// As above with the decimal separator of `locale`: a comma under Polish
// settings, where a point is then refused.
bool readDecimalNumber(QStringView text, const QLocale& locale, float& value);

}  // namespace results
