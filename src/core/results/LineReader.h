#pragma once

#include <QLocale>
#include <QString>
#include <QStringView>
#include <cstdint>

namespace results {

// Reads the fields of one result line with the reading steps the three
// formats are built from. The position starts at the fourth character: the
// format code and the character after it are never read here.
//
// The first failed step makes the line malformed: ok() turns false, and
// every later step fails at once without moving or writing anything. A step
// writes its field only when it succeeds, so fields read before the fault
// keep their values.
class LineReader {
 public:
  // `locale` gives the decimal separator; nullptr means the system's regional
  // settings, looked up only when a decimal number is read.
  explicit LineReader(QStringView line, const QLocale* locale = nullptr);

  bool ok() const { return ok_; }
  // True when the line has ended: no character at the position.
  bool atEnd() const { return pos_ >= line_.size(); }
  // The character at the position; only when !atEnd().
  QChar current() const { return line_[pos_]; }

  // Moves over every "_" (and every ";" with `semicolonsToo`); the line must
  // not end during the skip.
  bool skipSeparators(bool semicolonsToo = false);

  // Token after separators: skip, then the characters up to the next "_",
  // which must exist; the position ends just after that "_".
  bool tokenAfterSeparators(QStringView& token);
  bool tokenAfterSeparators(QString& field);
  // Token in place: as above without the skip; the token must not be empty.
  bool tokenInPlace(QStringView& token);
  bool tokenInPlace(QString& field);
  // A token in place that must equal `keyword` exactly.
  bool keyword(QStringView keyword);
  // Whole and decimal numbers read from a token.
  bool wholeNumberAfterSeparators(std::int32_t& field);
  bool wholeNumberInPlace(std::int32_t& field);
  bool decimalNumberInPlace(float& field);

  // Character after separators: skip, then take one character.
  bool characterAfterSeparators(QString& field);
  // Character in place: the character at the position, which must not be
  // "_" unless `separatorAllowed`.
  bool characterInPlace(QString& field, bool separatorAllowed = false);

  // The characters at the position must be exactly `text`.
  bool literal(QStringView text);
  // The three characters "_", ";", "_" that close a section.
  bool sectionEnd() { return literal(u"_;_"); }

  // Makes the line malformed.
  bool fail() { return ok_ = false; }

 private:
  bool readToken(QStringView& token);

  QStringView line_;
  const QLocale* locale_;
  qsizetype pos_;
  bool ok_ = true;
};

// The text of a one-character field.
QString characterText(QChar c);

}  // namespace results
