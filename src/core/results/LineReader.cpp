#include "results/LineReader.h"

#include <algorithm>
#include <array>

#include "results/NumberText.h"

namespace results {

LineReader::LineReader(QStringView line, const QLocale* locale)
    : line_(line), locale_(locale), pos_(std::min<qsizetype>(3, line.size())) {}

bool LineReader::skipSeparators(bool semicolonsToo) {
  if (!ok_) return false;
  while (!atEnd() && (current() == u'_' || (semicolonsToo && current() == u';'))) ++pos_;
  return atEnd() ? fail() : true;
}

bool LineReader::readToken(QStringView& token) {
  const qsizetype end = line_.indexOf(u'_', pos_);
  if (end < 0) return fail();
  token = line_.sliced(pos_, end - pos_);
  pos_ = end + 1;
  return true;
}

bool LineReader::tokenAfterSeparators(QStringView& token) { return skipSeparators() && readToken(token); }

bool LineReader::tokenAfterSeparators(QString& field) {
  QStringView token;
  if (!tokenAfterSeparators(token)) return false;
  field = token.toString();
  return true;
}

bool LineReader::tokenInPlace(QStringView& token) {
  if (!ok_) return false;
  if (atEnd() || current() == u'_') return fail();
  return readToken(token);
}

bool LineReader::tokenInPlace(QString& field) {
  QStringView token;
  if (!tokenInPlace(token)) return false;
  field = token.toString();
  return true;
}

bool LineReader::keyword(QStringView keyword) {
  QStringView token;
  return tokenInPlace(token) && (token == keyword || fail());
}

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
  const bool read =
      locale_ ? readDecimalNumber(token, *locale_, field) : readDecimalNumber(token, QLocale::system(), field);
  return read || fail();
}

bool LineReader::characterAfterSeparators(QString& field) {
  if (!skipSeparators()) return false;
  field = characterText(current());
  ++pos_;
  return true;
}

bool LineReader::characterInPlace(QString& field, bool separatorAllowed) {
  if (!ok_) return false;
  if (atEnd() || (!separatorAllowed && current() == u'_')) return fail();
  field = characterText(current());
  ++pos_;
  return true;
}

bool LineReader::literal(QStringView text) {
  if (!ok_) return false;
  if (!line_.sliced(pos_).startsWith(text)) return fail();
  pos_ += text.size();
  return true;
}

QString characterText(QChar c) {
  // Most one-character fields are ASCII codes; sharing one text per character
  // spares an allocation for each of them.
  static const std::array<QString, 128> ascii = [] {
    std::array<QString, 128> texts;
    for (char16_t i = 0; i < texts.size(); ++i) texts[i] = QString(QChar(i));
    return texts;
  }();
  return c.unicode() < ascii.size() ? ascii[c.unicode()] : QString(c);
}

}  // namespace results
