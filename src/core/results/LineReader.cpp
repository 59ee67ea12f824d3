/*
 * Completes LineReader with its number steps, which take a token, convert it and make the line
 * malformed when the conversion refuses it.
 */
#include "results/LineReader.h"

#include "results/NumberText.h"

namespace results {

bool LineReader::wholeNumberAfterSeparators(std::int32_t& field) {
  QStringView token;
  return tokenAfterSeparators(token) && (readWholeNumber(token, field) || fail());
}

bool LineReader::wholeNumberInPlace(std::int32_t& field) {
  QStringView token;
  return tokenInPlace(token) && (readWholeNumber(token, field) || fail());
}

bool LineReader::decimalNumberInPlace(float& field) {
  QStringView token;
  if (!tokenInPlace(token)) return false;
  // Kept for the rest of the line, so further decimals do not repeat the lookup.
  if (!separatorKnown_) {
    decimalSeparator_ = (locale_ ? *locale_ : QLocale::system()).decimalPoint();
    separatorKnown_ = true;
  }
  return readDecimalNumber(token, decimalSeparator_, field) || fail();
}

}  // namespace results
