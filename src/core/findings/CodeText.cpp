/*
 * Turns stored text into codes without locale rules: letters are folded over "a" to "z" only, and
 * digits are added up by hand so that a bad character or a number out of range gives nullopt
 * instead of a partial value.
 */
#include "findings/CodeText.h"

#include <limits>

namespace findings {

QString upperCasedLetters(QStringView stored) {
  QString out = stored.toString();
  for (QChar& c : out)
    if (c.unicode() >= u'a' && c.unicode() <= u'z') c = QChar(c.unicode() - u'a' + u'A');
  return out;
}

std::optional<QChar> readLetterCode(QStringView stored) {
  if (stored.isEmpty()) return std::nullopt;
  const char16_t c = stored.front().unicode();
  return QChar(c >= u'a' && c <= u'z' ? c - u'a' + u'A' : c);
}

std::optional<std::int32_t> readNumberCode(QStringView stored) {
  qsizetype i = 0;
  bool negative = false;
  if (i < stored.size() && (stored[i] == u'+' || stored[i] == u'-')) negative = stored[i++] == u'-';
  // A lone "+" or "-" has no digits and is refused like the empty text.
  if (i == stored.size()) return std::nullopt;
  std::int64_t value = 0;
  for (; i < stored.size(); ++i) {
    const char16_t c = stored[i].unicode();
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + (c - u'0');
    // The bound is one past the maximum because -2147483648 must still get through; checking at
    // each digit also keeps a long text from overflowing the 64-bit value.
    if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) return std::nullopt;
  }
  if (negative) value = -value;
  // 2147483648 without a minus passes the loop and is refused here.
  if (value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

}  // namespace findings
