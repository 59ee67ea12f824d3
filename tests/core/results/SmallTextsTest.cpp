/*
 * Checks two small text helpers. formatCode is compared with fixed answers for short, ordinary and
 * non-ASCII lines, and floatText first with fixed texts and then by reading its own output back as
 * a float.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>

#include "results/FloatText.h"
#include "results/FormatCode.h"

namespace {

// A line of fewer than two characters gives the marker; otherwise letter case and a leading space
// are kept, so " K" stays " K".
TEST(FormatCode, FirstTwoCharactersOrTheErrorMarker) {
  struct Case {
    QString line;
    const char16_t* code;
  };
  const Case cases[] = {
      {QString(), u"!ERROR!"},         {QStringLiteral("K"), u"!ERROR!"},
      {QStringLiteral("KS"), u"KS"},   {QStringLiteral("KW_105_3_"), u"KW"},
      {QStringLiteral("KM_"), u"KM"},  {QStringLiteral("ks_104"), u"ks"},
      {QStringLiteral("ŁŻ_1"), u"ŁŻ"}, {QStringLiteral(" K"), u" K"},
  };
  for (const Case& c : cases) EXPECT_EQ(formatCode(c.line), QString::fromUtf16(c.code)) << c.line.toStdString();
}

TEST(FloatText, ShortestTextThatReadsBackAsTheSameFloat) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {
      {82.5F, "82.5"},
      {100.0F, "100"},
      {-1.0F, "-1"},
      {0.75F, "0.75"},
      {0.1F, "0.1"},
      {150.0F, "150"},
      {1e-45F, "1e-45"},
      {std::numeric_limits<float>::max(), "3.4028235e+38"},
      {16777216.0F, "16777216"},
      {0.0F, "0"},
      {-0.0F, "-0"},
  };
  // Comparing texts tells "-0" from "0", which comparing the floats would not.
  for (const Case& c : cases) {
    EXPECT_EQ(floatText(c.value).toStdString(), c.text);
  }
}

TEST(FloatText, EveryTextReadsBackExactly) {
  // A spread of values over the whole range, each through its text and back.
  for (float v = 1e-38F; std::isfinite(v); v *= 1.618034F) {
    // The neighbour one step nearer zero must get a text of its own, or it would read back as v.
    for (const float value : {v, -v, std::nextafter(v, 0.0F)}) {
      const std::string text = floatText(value).toStdString();
      float back = 0;
      const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), back);
      ASSERT_EQ(ec, std::errc{}) << text;
      // Parsing must use up the whole text, not just a leading number.
      ASSERT_EQ(ptr, text.data() + text.size()) << text;
      ASSERT_EQ(back, value) << text;
    }
  }
}

}  // namespace
