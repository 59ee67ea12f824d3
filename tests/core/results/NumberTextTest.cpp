/*
 * Checks readWholeNumber and readDecimalNumber, which turn a text token into a 32-bit integer or a
 * float and report success as a bool. Tables list accepted and refused tokens, and the loops over
 * them preset the output to a marker value to show that a refusal leaves it alone. The decimal
 * reader is called both with a locale and with the separator itself. The later tests cover
 * rounding, agreement with std::from_chars, underflow and separators longer than one character.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "results/NumberText.h"

using results::readDecimalNumber;
using results::readWholeNumber;

namespace {

// On refused rows the value is a mere filler: the test compares against its own marker there.
struct WholeCase {
  const char16_t* text;
  bool ok;
  std::int32_t value;
};

// Decimal tokens must fit the signed range, so 2147483648 is refused. Hexadecimal ones may fill
// all 32 bits and are taken as a bit pattern, so $FFFFFFFF gives -1. Leading zeros do not count
// towards the limit: $000000000FF is 255. Leading spaces are accepted, trailing ones are not, and
// a sign may not precede a hexadecimal prefix.
const WholeCase kWholeCases[] = {
    {u"12", true, 12},
    {u"+12", true, 12},
    {u"-5", true, -5},
    {u"007", true, 7},
    {u" 12", true, 12},
    {u"   -12", true, -12},
    {u"0", true, 0},
    {u"-0", true, 0},
    {u"2147483647", true, 2147483647},
    {u"-2147483648", true, -2147483647 - 1},
    {u"00000000000000000000042", true, 42},
    {u"$1F", true, 31},
    {u"x1f", true, 31},
    {u"X1F", true, 31},
    {u"0x1F", true, 31},
    {u"0XaB", true, 171},
    {u" $10", true, 16},
    {u"$7FFFFFFF", true, 2147483647},
    {u"$80000000", true, -2147483647 - 1},
    {u"$FFFFFFFF", true, -1},
    {u"$000000000FF", true, 255},
    {u"", false, 0},
    {u" ", false, 0},
    {u"12a", false, 0},
    {u"1 2", false, 0},
    {u"12 ", false, 0},
    {u"12.0", false, 0},
    {u"12,0", false, 0},
    {u"+", false, 0},
    {u"-", false, 0},
    {u"+-1", false, 0},
    {u"- 1", false, 0},
    {u"2147483648", false, 0},
    {u"-2147483649", false, 0},
    {u"99999999999999999999", false, 0},
    {u"$", false, 0},
    {u"0x", false, 0},
    {u"$100000000", false, 0},
    {u"-$1", false, 0},
    {u"+$1", false, 0},
    {u"$1G", false, 0},
    {u"$ 1", false, 0},
    {u"h1F", false, 0},
    {u"\u0661", false, 0},  // an Arabic-Indic digit is not a digit here
    {u"\t1", false, 0},
};

TEST(WholeNumber, AcceptsExactlyTheDecimalAndHexadecimalForms) {
  for (const WholeCase& c : kWholeCases) {
    const QString text = QString::fromUtf16(c.text);
    SCOPED_TRACE("token '" + text.toStdString() + "'");
    // The marker must not be the value of any row, or a write on failure could go unnoticed.
    std::int32_t value = 123456;
    ASSERT_EQ(readWholeNumber(text, value), c.ok);
    EXPECT_EQ(value, c.ok ? c.value : 123456) << "the field must be written only on success";
  }
}

struct DecimalCase {
  const char16_t* text;
  bool ok;
  float value;
};

// Under Polish settings the comma separates the decimals and a point is refused.
const DecimalCase kPolishCases[] = {
    {u"0,75", true, 0.75F},
    {u"82,5", true, 82.5F},
    {u"100", true, 100.0F},
    {u"-1", true, -1.0F},
    {u"+3", true, 3.0F},
    {u"  4,25  ", true, 4.25F},
    {u",5", true, 0.5F},
    {u"5,", true, 5.0F},
    {u"1,5E2", true, 150.0F},
    {u"2e-1", true, 0.2F},
    {u"2E+1", true, 20.0F},
    {u"0,1", true, 0.1F},
    {u"3,4028234E38", true, std::numeric_limits<float>::max()},
    {u"1e-40", true, 1e-40F},  // a subnormal value stays itself
    {u"0.75", false, 0},
    {u"1,2,3", false, 0},
    {u"1 000", false, 0},
    {u"", false, 0},
    {u"  ", false, 0},
    {u",", false, 0},
    {u"-", false, 0},
    {u"e5", false, 0},
    {u",e5", false, 0},
    {u"1e", false, 0},
    {u"1e+", false, 0},
    {u"1e 5", false, 0},
    {u"1,5x", false, 0},
    {u"- 1", false, 0},
    {u"0x10", false, 0},
    {u"inf", false, 0},
    {u"nan", false, 0},
    {u"1e39", false, 0},
    {u"-3,5e38", false, 0},
    {u"3,40282357e38", false, 0},  // rounds past the largest single-precision value
    {u"1e99999999999999999999", false, 0},
};

// Grouping is refused even where the locale has a group separator: "1,000.5" fails. Unlike whole
// numbers, decimals may have spaces after them as well as before.
const DecimalCase kPointCases[] = {
    {u"0.75", true, 0.75F}, {u"82.5", true, 82.5F}, {u" -2.5e1 ", true, -25.0F},
    {u"0,75", false, 0},    {u"1.2.3", false, 0},   {u"1,000.5", false, 0},
};

// Takes a pointer range so that tables of different lengths can share it. Values are compared
// exactly, so each token must round to the very float its literal gives.
void checkDecimals(const QLocale& locale, const DecimalCase* begin, const DecimalCase* end) {
  for (const DecimalCase* c = begin; c != end; ++c) {
    const QString text = QString::fromUtf16(c->text);
    SCOPED_TRACE(locale.name().toStdString() + " token '" + text.toStdString() + "'");
    float value = 123.0F;
    ASSERT_EQ(readDecimalNumber(text, locale, value), c->ok);
    EXPECT_EQ(value, c->ok ? c->value : 123.0F);
  }
}

TEST(DecimalNumber, PolishSettingsTakeTheCommaOnly) {
  const QLocale polish(QLocale::Polish, QLocale::Poland);
  // The table is built around the comma. Checking the locale first keeps a change in Qt's locale
  // data from looking like a fault in the reader.
  ASSERT_EQ(polish.decimalPoint(), QStringLiteral(","));
  checkDecimals(polish, std::begin(kPolishCases), std::end(kPolishCases));
}

TEST(DecimalNumber, EnglishAndCSettingsTakeThePointOnly) {
  for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates)}) {
    ASSERT_EQ(locale.decimalPoint(), QStringLiteral("."));
    checkDecimals(locale, std::begin(kPointCases), std::end(kPointCases));
  }
}

TEST(DecimalNumber, RoundsToTheNearestSinglePrecisionValue) {
  float value = 0;
  // 16777217 lies halfway between two floats; ties go to the even one.
  ASSERT_TRUE(readDecimalNumber(u"16777217", u".", value));
  EXPECT_EQ(value, 16777216.0F);
  // Floats are 2 apart here, so 16777219 lies halfway between 16777218 and 16777220 and goes up,
  // while the tie above goes down. Together they rule out rounding ties in one fixed direction.
  ASSERT_TRUE(readDecimalNumber(u"16777219", u".", value));
  EXPECT_EQ(value, 16777220.0F);
  // Just above the halfway point between 1 and the next float: read through
  // double precision first, it would round to 1.
  ASSERT_TRUE(readDecimalNumber(u"1.00000005960464477539062500000001", u".", value));
  EXPECT_EQ(value, 1.00000011920928955078125F);
}

TEST(DecimalNumber, ShortNumbersRoundLikeTheGeneralReading) {
  // Numbers of up to seven digits take a shorter way than longer ones; both
  // must give the correctly rounded float that std::from_chars gives.
  std::uint32_t state = 12345;
  for (int n = 0; n < 200'000; ++n) {
    // Unsigned arithmetic wraps modulo 2^32, so the sequence is the same on each run and a failure
    // can be repeated.
    state = state * 1664525u + 1013904223u;  // a fixed pseudo-random sequence
    const int digits = 1 + static_cast<int>(state % 7);
    // Ranges from 0 to digits inclusive, so the point may also stand first or last, as in ".567"
    // or "567.".
    const int fraction = static_cast<int>((state >> 3) % static_cast<std::uint32_t>(digits + 1));
    std::string text = std::to_string((state >> 8) % 10'000'000);
    // Pads with zeros, then keeps the last digits. With digits 3 and fraction 2, 4567 becomes
    // "567" and then "5.67", while 5 becomes "005" and then "0.05". The max keeps a negative count
    // from turning into a huge size_t.
    text = std::string(static_cast<size_t>(std::max(0, digits - static_cast<int>(text.size()))), '0') + text;
    text = text.substr(text.size() - static_cast<size_t>(digits));
    const size_t point = text.size() - static_cast<size_t>(fraction);
    text = std::string(state & 1 ? "-" : "") + text.substr(0, point) + '.' + text.substr(point);
    float expected = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), expected);
    ASSERT_EQ(ec, std::errc{}) << text;
    float value = 0;
    ASSERT_TRUE(readDecimalNumber(QString::fromStdString(text), u".", value)) << text;
    // Comparing bits also tells -0 from 0, which == treats as equal; tokens such as "-0.0" can
    // occur here.
    ASSERT_EQ(std::bit_cast<std::uint32_t>(value), std::bit_cast<std::uint32_t>(expected)) << text;
  }
}

TEST(DecimalNumber, ValuesTooSmallForSinglePrecisionBecomeZeroWithTheirSign) {
  // Starts away from zero, so that the first check proves a write.
  float value = 5;
  ASSERT_TRUE(readDecimalNumber(u"1e-50", u".", value));
  EXPECT_EQ(value, 0.0F);
  EXPECT_FALSE(std::signbit(value));
  ASSERT_TRUE(readDecimalNumber(u"-0.000001e-60", u".", value));
  EXPECT_EQ(value, 0.0F);
  EXPECT_TRUE(std::signbit(value));
  // A zero mantissa stays zero whatever its exponent, although a non-zero number with a huge
  // exponent is refused.
  ASSERT_TRUE(readDecimalNumber(u"0.0000e99999", u".", value));
  EXPECT_EQ(value, 0.0F);
}

TEST(DecimalNumber, AMultiCharacterSeparatorIsTakenWhole) {
  float value = 0;
  ASSERT_TRUE(readDecimalNumber(u"1::5", u"::", value));
  EXPECT_EQ(value, 1.5F);
  // Half of the separator does not count as one, so the token is refused.
  EXPECT_FALSE(readDecimalNumber(u"1:5", u"::", value));
}

}  // namespace
