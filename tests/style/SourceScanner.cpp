#include "style/SourceScanner.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <string_view>

namespace style {

namespace {

bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::size_t wordStart(const std::string& s, std::size_t end) {
  while (end > 0 && isWordChar(s[end - 1])) --end;
  return end;
}

// Spaces over [from, to), line breaks kept.
void blank(std::string& out, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to && i < out.size(); ++i)
    if (out[i] != '\n') out[i] = ' ';
}

// The end of a quoted literal opened at `open` (the index after its closing
// quote); a literal ends at its line's end at the latest.
std::size_t quotedEnd(const std::string& s, std::size_t open) {
  const char quote = s[open];
  std::size_t e = open + 1;
  while (e < s.size() && s[e] != quote && s[e] != '\n') e += s[e] == '\\' ? 2 : 1;
  return std::min(e + 1, s.size());
}

// The end of the raw string whose opening quote is at `open`.
std::size_t rawEnd(const std::string& s, std::size_t open) {
  const std::size_t paren = s.find('(', open + 1);
  if (paren == std::string::npos) return s.size();
  const std::string close = ')' + s.substr(open + 1, paren - open - 1) + '"';
  const std::size_t e = s.find(close, paren + 1);
  return e == std::string::npos ? s.size() : e + close.size();
}

// The end of a comment starting at `at` ("//" or "/*").
std::size_t commentEnd(const std::string& s, std::size_t at) {
  if (s[at + 1] == '*') {
    const std::size_t e = s.find("*/", at + 2);
    return e == std::string::npos ? s.size() : e + 2;
  }
  std::size_t e = at;
  // A backslash at a line's end carries the comment on to the next line.
  while (e < s.size() && s[e] != '\n') e += (s[e] == '\\' && e + 1 < s.size() && s[e + 1] == '\n') ? 2 : 1;
  return e;
}

}  // namespace

std::string codeOnly(const std::string& source) {
  static const std::set<std::string_view> rawPrefixes{"R", "u8R", "uR", "UR", "LR"};
  std::string out = source;
  std::size_t i = 0;
  while (i < source.size()) {
    const char c = source[i];
    const char next = i + 1 < source.size() ? source[i + 1] : '\0';
    if (c == '/' && (next == '/' || next == '*')) {
      const std::size_t e = commentEnd(source, i);
      blank(out, i, e);
      i = e;
    } else if (c == '"') {
      const std::size_t w = wordStart(source, i);
      const bool raw = rawPrefixes.count(std::string_view(source).substr(w, i - w)) > 0;
      const std::size_t e = raw ? rawEnd(source, i) : quotedEnd(source, i);
      blank(out, i + 1, e - 1);
      i = e;
    } else if (c == '\'') {
      // A quote inside a number is a digit separator (1'000'000).
      const std::size_t w = wordStart(source, i);
      if (w < i && std::isdigit(static_cast<unsigned char>(source[w]))) {
        ++i;
        continue;
      }
      const std::size_t e = quotedEnd(source, i);
      blank(out, i + 1, e - 1);
      i = e;
    } else {
      ++i;
    }
  }
  return out;
}

std::vector<int> linesNaming(const std::string& code, const std::string& word) {
  std::vector<int> lines;
  int line = 1;
  for (std::size_t i = 0; i < code.size(); ++i) {
    if (code[i] == '\n') ++line;
    if ((i == 0 || !isWordChar(code[i - 1])) && code.compare(i, word.size(), word) == 0) {
      if (lines.empty() || lines.back() != line) lines.push_back(line);
    }
  }
  return lines;
}

}  // namespace style
