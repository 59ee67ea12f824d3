// Finds function definitions by the depth of braces. Outside functions a "{"
// opens a namespace, an extern "C" block or a class body (looked into), a
// function body (measured to its closing brace), or anything else: an
// initialiser, an enum, a member initialiser of a constructor (skipped). The
// text since the last ";", "{" or "}" (the head) tells which.

#include <algorithm>
#include <cctype>
#include <set>

#include "style/SourceScanner.h"

namespace style {

namespace {

enum class Block { Scope, Function, Other };

struct Token {
  std::string text;
  std::size_t pos;
};

bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool isWord(const Token& t) { return isWordChar(t.text[0]); }

// The code with every preprocessor line (and its continuations) blanked, so
// that "#include <x>" or "#define X {" reads as nothing.
std::string withoutDirectives(const std::string& code) {
  std::string out = code;
  bool lineStart = true;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const char c = out[i];
    if (c == '\n') {
      lineStart = true;
    } else if (lineStart && c == '#') {
      // A backslash at the line's end carries the directive on; the line break stays.
      for (; i < out.size() && out[i] != '\n'; ++i) {
        if (out[i] == '\\' && i + 1 < out.size() && out[i + 1] == '\n') out[i++] = ' ';
        if (out[i] != '\n') out[i] = ' ';
      }
      --i;
    } else if (c != ' ' && c != '\t' && c != '\r') {
      lineStart = false;
    }
  }
  return out;
}

// The tokens of a head outside brackets: "f(int a) : b_{a}" gives f ( ) : b_ { }.
std::vector<Token> headTokens(const std::string& code, std::size_t from, std::size_t to) {
  std::vector<Token> tokens;
  int depth = 0;
  for (std::size_t i = from; i < to; ++i) {
    const char c = code[i];
    const bool opens = c == '(' || c == '[' || c == '{';
    const bool closes = c == ')' || c == ']' || c == '}';
    if (closes) depth = std::max(0, depth - 1);
    if (depth == 0 && !std::isspace(static_cast<unsigned char>(c))) {
      const bool adjacent = !tokens.empty() && tokens.back().pos + tokens.back().text.size() == i;
      const std::string& before = adjacent ? tokens.back().text : std::string();
      // Words, "::" and "->" are one token each; every other character is one.
      if (adjacent &&
          ((isWordChar(c) && isWord(tokens.back())) || (c == ':' && before == ":") || (c == '>' && before == "-")))
        tokens.back().text += c;
      else
        tokens.push_back({std::string(1, c), i});
    }
    if (opens) ++depth;
  }
  return tokens;
}

bool isMacroName(const std::string& w) {
  return w.size() >= 2 && std::all_of(w.begin(), w.end(), [](char c) {
           return std::isupper(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) ||
                  c == '_';
         });
}

bool hasParenFrom(const std::vector<Token>& t, std::size_t from) {
  return std::any_of(t.begin() + static_cast<std::ptrdiff_t>(from), t.end(),
                     [](const Token& k) { return k.text == "("; });
}

// What stands before a declaration and says nothing of its kind: template
// parameters, attributes, access labels, Qt's and other macros (Q_OBJECT,
// Q_DECLARE_METATYPE(X)) where a declaration follows them.
std::size_t skipPrefix(const std::vector<Token>& t) {
  static const std::set<std::string> labels{"public", "protected", "private", "signals",
                                            "slots",  "Q_SIGNALS", "Q_SLOTS"};
  std::size_t i = 0;
  for (bool again = true; again && i < t.size();) {
    again = false;
    if (t[i].text == "template" && i + 1 < t.size() && t[i + 1].text == "<") {
      int angles = 0;
      std::size_t j = i + 1;
      for (; j < t.size(); ++j) {
        angles += t[j].text == "<" ? 1 : t[j].text == ">" ? -1 : 0;
        if (angles == 0) break;
      }
      i = j + 1;
      again = true;
    } else if (t[i].text == "[" && i + 1 < t.size() && t[i + 1].text == "]") {
      i += 2;
      again = true;
    } else if (labels.count(t[i].text) > 0) {
      std::size_t j = i;
      while (j < t.size() && labels.count(t[j].text) > 0) ++j;
      if (j < t.size() && t[j].text == ":") {
        i = j + 1;
        again = true;
      }
    } else if (isMacroName(t[i].text)) {
      const bool call = i + 2 < t.size() && t[i + 1].text == "(";
      const std::size_t after = call ? i + 3 : i + 1;
      if (!call || hasParenFrom(t, after)) {
        i = after;
        again = true;
      }
    }
  }
  return std::min(i, t.size());
}

// The parameters' "(": after an operator's symbol, else the first one outside
// template arguments and not of noexcept(...), decltype(...) and the like.
std::size_t parametersAt(const std::vector<Token>& t) {
  static const std::set<std::string> notParameters{"noexcept", "throw",  "decltype",      "alignas",
                                                   "requires", "sizeof", "__attribute__", "alignof"};
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i].text != "operator") continue;
    std::size_t j = i + 1;
    if (j + 1 < t.size() && t[j].text == "(" && t[j + 1].text == ")") j += 2;  // operator()
    while (j < t.size() && t[j].text != "(") ++j;
    return j;
  }
  int angles = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i].text == "<") ++angles;
    if (t[i].text == ">") angles = std::max(0, angles - 1);
    if (t[i].text == "(" && angles == 0 && (i == 0 || notParameters.count(t[i - 1].text) == 0)) return i;
  }
  return t.size();
}

bool contains(const std::vector<Token>& t, std::size_t from, const char* text) {
  return std::any_of(t.begin() + static_cast<std::ptrdiff_t>(from), t.end(),
                     [text](const Token& k) { return k.text == text; });
}

struct Kind {
  Block block = Block::Other;
  std::string name;
  std::size_t namePos = 0;
};

Kind classify(const std::vector<Token>& all) {
  const std::size_t s = skipPrefix(all);
  const std::vector<Token> t(all.begin() + static_cast<std::ptrdiff_t>(s), all.end());
  if (t.empty()) return {};
  const std::string& first = t[0].text;
  const std::string second = t.size() > 1 ? t[1].text : std::string();
  if (first == "namespace" || (first == "inline" && second == "namespace")) return {Block::Scope, {}, 0};
  if (first == "extern" && t.size() == 3 && second == "\"") return {Block::Scope, {}, 0};
  const std::size_t p = parametersAt(t);
  // "struct tm* f() {" is a function.
  if ((first == "class" || first == "struct" || first == "union") && !contains(t, 0, "=") && p == t.size())
    return {Block::Scope, {}, 0};
  if (first == "enum" || first == "typedef" || p == t.size()) return {};
  static const std::set<std::string> qualifiers{"const", "noexcept", "override", "final", "mutable", "try", "volatile"};
  const bool initialisers = contains(t, p + 1, ":");
  const std::string& last = t.back().text;
  const bool function = last == ")" || last == "&" || qualifiers.count(last) > 0 || (last == "}" && initialisers) ||
                        (!initialisers && (contains(t, p, "->") || contains(t, p, "requires")));
  if (!function) return {};
  Kind kind{Block::Function, {}, t[0].pos};
  std::size_t n = p;  // after the name: a specialisation's name<Args> is its name
  if (n > 0 && t[n - 1].text == ">")
    for (int angles = 0; n-- > 0;) {
      angles += t[n].text == ">" ? 1 : t[n].text == "<" ? -1 : 0;
      if (angles == 0) break;
    }
  if (n > 0 && n <= p && isWord(t[n - 1])) {
    kind.name = t[n - 1].text;
    kind.namePos = t[n - 1].pos;
  }
  for (std::size_t i = p >= 3 ? p - 3 : 0; i < p; ++i)
    if (t[i].text == "operator") {
      kind.name = "operator";
      kind.namePos = t[i].pos;
    }
  return kind;
}

}  // namespace

Scan scanFunctions(const std::string& codeWithDirectives) {
  const std::string code = withoutDirectives(codeWithDirectives);
  std::vector<std::size_t> lineStarts{0};
  for (std::size_t i = 0; i < code.size(); ++i)
    if (code[i] == '\n') lineStarts.push_back(i + 1);
  const auto lineOf = [&](std::size_t pos) {
    return static_cast<int>(std::upper_bound(lineStarts.begin(), lineStarts.end(), pos) - lineStarts.begin());
  };

  Scan scan;
  int scopes = 0;  // open namespaces and class bodies
  std::size_t head = 0;
  int headParens = 0;
  int skipDepth = 0;  // inside a function body or an initialiser
  std::size_t skipStart = 0;
  Kind skipped;
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (skipDepth > 0) {
      if (c == '{') ++skipDepth;
      if (c != '}' || --skipDepth > 0) continue;
      if (skipped.block == Block::Function) {
        scan.functions.push_back({skipped.name, lineOf(skipped.namePos), lineOf(i)});
        head = i + 1;
      }
      continue;  // after an initialiser the head goes on: "int a[] = {1}, b;" or ": a_{x} {"
    }
    if (c == '(') ++headParens;
    if (c == ')') headParens = std::max(0, headParens - 1);
    if (c == ';' && headParens == 0) head = i + 1;
    if (c == '}') {
      if (scopes == 0) {
        scan.unbalancedLine = lineOf(i);
        return scan;
      }
      --scopes;
      head = i + 1;
      headParens = 0;
    }
    if (c != '{') continue;
    const Kind kind = headParens > 0 ? Kind{} : classify(headTokens(code, head, i));
    if (kind.block == Block::Scope) {
      ++scopes;
      head = i + 1;
    } else {
      skipped = kind;
      skipDepth = 1;
      skipStart = i;
    }
  }
  if (skipDepth > 0)
    scan.unbalancedLine = lineOf(skipStart);
  else if (scopes > 0)
    scan.unbalancedLine = static_cast<int>(lineStarts.size());
  return scan;
}

}  // namespace style
