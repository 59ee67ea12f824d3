#pragma once

#include <QChar>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

// How a stored text is read as a code: a stored value that cannot be read
// leaves the report unfilled and the result unreadable.
namespace findings {

// The text with "a" to "z" turned into "A" to "Z" and every other character kept.
QString upperCasedLetters(QStringView stored);
// Letter code: the first character of the upper-cased text; nullopt for the empty text.
std::optional<QChar> readLetterCode(QStringView stored);
// Number code: the whole text as a decimal number, an optional sign then
// digits, within the 32-bit signed range; nullopt otherwise (the empty text too).
std::optional<std::int32_t> readNumberCode(QStringView stored);

}  // namespace findings
