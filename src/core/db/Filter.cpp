/*
 * Reads a filter text into conditions and turns a condition into SQL that an index can serve. The
 * parser moves one position forward through the text, alternating conditions and joining words,
 * and the first fault ends it with an exception, so no partial list is returned. Matching is
 * separate: the caller picks the column and folds the value before the SQL is built.
 */
#include "db/Filter.h"

#include "db/DbError.h"

namespace {

class Parser {
 public:
  explicit Parser(const QString& text) : s_(text) {}

  QList<FilterCondition> parse() {
    QList<FilterCondition> out;
    skipSpaces();
    if (atEnd()) return out;
    for (;;) {
      out.append(condition());
      skipSpaces();
      if (atEnd()) return out;
      expectAnd();
    }
  }

 private:
  bool atEnd() const { return p_ >= s_.size(); }
  void skipSpaces() {
    while (!atEnd() && s_[p_].isSpace()) ++p_;
  }
  [[noreturn]] void fault(const QString& what) const {
    // The position is shown counted from one. The text goes in through a two-argument call, so a
    // "%2" typed by the user is not replaced.
    throw DbError(QStringLiteral("Błędny filtr \"%1\": %2 (znak %3).").arg(s_, what).arg(p_ + 1));
  }

  static bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

  FilterCondition condition() {
    FilterCondition c;
    const qsizetype start = p_;
    while (!atEnd() && isNameChar(s_[p_])) ++p_;
    if (p_ == start) fault(QStringLiteral("oczekiwano nazwy pola"));
    c.field = s_.mid(start, p_ - start);
    skipSpaces();
    if (atEnd() || s_[p_] != QLatin1Char('=')) fault(QStringLiteral("oczekiwano znaku ="));
    ++p_;
    skipSpaces();
    if (atEnd() || s_[p_] != QLatin1Char('\'')) fault(QStringLiteral("oczekiwano tekstu w apostrofach"));
    ++p_;
    QString value;
    for (;;) {
      if (atEnd()) fault(QStringLiteral("brak zamykającego apostrofu"));
      const QChar ch = s_[p_++];
      if (ch != QLatin1Char('\'')) {
        value += ch;
      } else if (!atEnd() && s_[p_] == QLatin1Char('\'')) {
        value += ch;  // a doubled quote stands for one quote
        ++p_;
      } else {
        break;
      }
    }
    // The star is tested after the quotes are resolved: 'ab**' is the prefix "ab*", and '*' alone
    // an empty prefix. A whole value ending in a star cannot be written.
    if (value.endsWith(QLatin1Char('*'))) {
      c.prefix = true;
      value.chop(1);
    }
    c.value = value;
    return c;
  }

  void expectAnd() {
    // The joining word needs a space before it, which skipSpaces consumed.
    if (p_ == 0 || !s_[p_ - 1].isSpace()) fault(QStringLiteral("oczekiwano słowa AND"));
    if (s_.mid(p_, 3).compare(QLatin1String("AND"), Qt::CaseInsensitive) != 0)
      fault(QStringLiteral("oczekiwano słowa AND"));
    p_ += 3;
    if (atEnd() || !s_[p_].isSpace()) fault(QStringLiteral("oczekiwano odstępu po słowie AND"));
    skipSpaces();
    if (atEnd()) fault(QStringLiteral("brak warunku po słowie AND"));
  }

  // Only a reference, so the text must outlive the parser; parseFilter uses the parser up within
  // one expression.
  const QString& s_;
  qsizetype p_ = 0;
};

}  // namespace

QList<FilterCondition> parseFilter(const QString& text) { return Parser(text).parse(); }

QString prefixSuccessor(const QString& prefix) {
  // Texts compare by code point (UTF-8 bytes), so raising the last code point
  // by one bounds every continuation; a last code point at the maximum is
  // dropped and the one before it raised instead.
  QList<uint> points = prefix.toUcs4();
  // "ab" gives "ac"; "a" followed by U+10FFFF gives "b"; U+10FFFF alone empties the list and
  // leaves no bound.
  while (!points.isEmpty()) {
    uint last = points.takeLast();
    if (last >= 0x10FFFF) continue;
    ++last;
    if (last >= 0xD800 && last <= 0xDFFF) last = 0xE000;  // surrogates are no characters
    points.append(last);
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), points.size());
  }
  return {};
}

void addMatch(const QString& column, const QString& value, bool prefix, QStringList& sql, QVariantList& values) {
  if (!prefix) {
    sql << column + QStringLiteral(" = ?");
    values << value;
    return;
  }
  sql << column + QStringLiteral(" >= ?");
  values << value;
  // Without a bound the lower limit stands alone: an empty prefix becomes ">= ''", which still
  // leaves out NULL.
  if (const QString bound = prefixSuccessor(value); !bound.isEmpty()) {
    sql << column + QStringLiteral(" < ?");
    values << bound;
  }
}
