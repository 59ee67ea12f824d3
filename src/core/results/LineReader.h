#pragma once

#include <QLocale>
#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>

namespace results {

// One-character fields are nearly always Latin letters, digits or Polish
// letters. Their texts are raw data over this static table, as a
// QStringLiteral's are: such a QString is made, copied and released without
// allocating or counting references, which the twenty-odd one-character
// fields of every line would otherwise cost. Every entry is followed by a
// zero, so each text is terminated like any other.
inline constexpr char16_t kFirstUntabledCharacter = 0x180;
inline constexpr auto kCharacterTable = [] {
  std::array<char16_t, 2 * kFirstUntabledCharacter> table{};
  for (char16_t i = 0; i < kFirstUntabledCharacter; ++i) table[2 * i] = i;
  return table;
}();

// The text of a one-character field.
inline QString characterText(QChar c) {
  if (c.unicode() >= kFirstUntabledCharacter) return QString(c);
  return QString(QString::DataPointer(nullptr, const_cast<char16_t*>(&kCharacterTable[2 * c.unicode()]), 1));
}

// The text of a token field.
inline QString tokenText(QStringView token) { return token.size() == 1 ? characterText(token[0]) : token.toString(); }

// Exact comparison of two short texts (keys and keywords), inline: the keys of
// every entry are compared with several keywords.
inline bool sameText(QStringView a, QStringView b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// Reads the fields of one result line with the reading steps the three
// formats are built from. The position starts at the fourth character: the
// format code and the character after it are never read here.
//
// The first failed step makes the line malformed: ok() turns false, and
// every later step fails at once without moving or writing anything. A step
// writes its field only when it succeeds, so fields read before the fault
// keep their values.
//
// The steps run some thirty times per line, so they are defined here, inline.
class LineReader {
 public:
  // `locale` gives the decimal separator; nullptr means the system's regional
  // settings, looked up only when a decimal number is read.
  explicit LineReader(QStringView line, const QLocale* locale = nullptr)
      : line_(line), locale_(locale), pos_(line.size() < 3 ? line.size() : 3) {}

  bool ok() const { return ok_; }
  // True when the line has ended: no character at the position.
  bool atEnd() const { return pos_ >= line_.size(); }
  // The character at the position; only when !atEnd().
  QChar current() const { return line_[pos_]; }

  // Makes the line malformed.
  bool fail() { return ok_ = false; }

  // Moves over every "_" (and every ";" with `semicolonsToo`); the line must
  // not end during the skip.
  bool skipSeparators(bool semicolonsToo = false) {
    if (!ok_) return false;
    while (!atEnd() && (current() == u'_' || (semicolonsToo && current() == u';'))) ++pos_;
    return !atEnd() || fail();
  }

  // Token after separators: skip, then the characters up to the next "_",
  // which must exist; the position ends just after that "_".
  bool tokenAfterSeparators(QStringView& token) { return skipSeparators() && readToken(token); }
  bool tokenAfterSeparators(QString& field) {
    QStringView token;
    return tokenAfterSeparators(token) && store(field, token);
  }

  // Token in place: as above without the skip; the token must not be empty.
  bool tokenInPlace(QStringView& token) {
    if (!ok_) return false;
    if (atEnd() || current() == u'_') return fail();
    return readToken(token);
  }
  bool tokenInPlace(QString& field) {
    QStringView token;
    return tokenInPlace(token) && store(field, token);
  }

  // A token in place that must equal `keyword` exactly.
  bool keyword(QStringView keyword) {
    QStringView token;
    return tokenInPlace(token) && (sameText(token, keyword) || fail());
  }

  // Whole and decimal numbers read from a token.
  bool wholeNumberAfterSeparators(std::int32_t& field);
  bool wholeNumberInPlace(std::int32_t& field);
  bool decimalNumberInPlace(float& field);

  // Character after separators: skip, then take one character.
  bool characterAfterSeparators(QString& field) { return skipSeparators() && takeCharacter(field); }

  // Character in place: the character at the position, which must not be
  // "_" unless `separatorAllowed`.
  bool characterInPlace(QString& field, bool separatorAllowed = false) {
    if (!ok_) return false;
    if (atEnd() || (!separatorAllowed && current() == u'_')) return fail();
    return takeCharacter(field);
  }

  // The characters at the position must be exactly `text`.
  bool literal(QStringView text) {
    if (!ok_) return false;
    if (line_.size() - pos_ < text.size() || !sameText(line_.sliced(pos_, text.size()), text)) return fail();
    pos_ += text.size();
    return true;
  }
  // The three characters "_", ";", "_" that close a section.
  bool sectionEnd() { return literal(u"_;_"); }

 private:
  bool readToken(QStringView& token) {
    qsizetype end = pos_;
    while (end < line_.size() && line_[end] != u'_') ++end;
    if (end == line_.size()) return fail();
    token = line_.sliced(pos_, end - pos_);
    pos_ = end + 1;
    return true;
  }
  bool takeCharacter(QString& field) {
    field = characterText(current());
    ++pos_;
    return true;
  }
  static bool store(QString& field, QStringView token) {
    field = tokenText(token);
    return true;
  }

  QStringView line_;
  const QLocale* locale_;
  QString decimalSeparator_;  // looked up at the first decimal number
  bool separatorKnown_ = false;
  qsizetype pos_;
  bool ok_ = true;
};

}  // namespace results
