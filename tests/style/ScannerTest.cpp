/*
 * Checks the scanner in the order its parts are used: codeOnly blanks comments and literals,
 * scanFunctions finds the functions in what is left, and linesNaming looks for words in it. The
 * two large tests are tables of a source and the text expected for it, so a new case is one more
 * row. Sources for the later steps go through codeOnly first, since a brace in a string or comment
 * would otherwise be counted.
 */
#include <gtest/gtest.h>

#include <string>

#include "style/SourceScanner.h"

using style::codeOnly;
using style::scanFunctions;

namespace {

// A function `name` whose body is `bodyLines` lines of `line`.
std::string function(const std::string& head, int bodyLines, const std::string& line = "  ++x;") {
  // The opening brace shares the head's line, so the definition has bodyLines + 2 lines: 78 gives
  // 80.
  std::string text = head + " {\n";
  for (int i = 0; i < bodyLines; ++i) text += line + '\n';
  return text + "}\n";
}

// Writes a scan as one string, so that a table row can hold it: "f:1-3 " for each function, with a
// space after it, then "unbalanced:2" if the braces do not match. A lambda has no name and reads
// ":1-3 ". A source without functions whose braces match gives "".
std::string spans(const std::string& source) {
  const style::Scan scan = scanFunctions(codeOnly(source));
  std::string said;
  for (const style::FunctionSpan& f : scan.functions)
    said += f.name + ':' + std::to_string(f.firstLine) + '-' + std::to_string(f.lastLine) + ' ';
  if (scan.unbalancedLine > 0) said += "unbalanced:" + std::to_string(scan.unbalancedLine);
  return said;
}

// Each blanked character becomes one space, so the expected text is as long as the source and
// columns hold too. A string left open ends at its line break: in the last case the "{" on the
// next line is code again. A raw string ends only at its own delimiter, so R"x( runs past )" to
// )x".
TEST(CodeOnly, CommentsAndTheInsidesOfLiteralsAreBlankedAndLinesKept) {
  const struct {
    const char* source;
    std::string code;
  } cases[] = {
      {"a; // }{ thread_local\nb;", "a;" + std::string(19, ' ') + "\nb;"},
      {"a /* {\n} */ b", "a     \n     b"},
      {"s = \"{ \\\" } // \";", "s = \"" + std::string(10, ' ') + "\";"},
      {"c = '{'; d = '\\''; e = '\"';", "c = ' '; d = '  '; e = ' ';"},
      {"n = 1'000'000; m = 0x1'F;", "n = 1'000'000; m = 0x1'F;"},
      {"u = u8'x' + L'}';", "u = u8' ' + L' ';"},
      {"r = R\"(a \" } /* b)\";", "r = R\"            \";"},
      {"r = R\"x(a )\" }\n)x\" {", "r = R\"        \n  \" {"},
      {"r = u8R\"--(\")--\" }", "r = u8R\"       \" }"},
      {"q = \"// not a comment\"; // \"not a string\n", "q = \"                \";                 \n"},
      {"// a comment going on \\\nhere\nx", "                       \n    \nx"},
      {"f(\"unended\n{", "f(\"       \n{"},
  };
  // The source is printed on failure, as all cases share this one line.
  for (const auto& c : cases) EXPECT_EQ(codeOnly(c.source), c.code) << c.source;
}

// A span starts at the line of the name, not of the return type: parse, on the second line, gives
// 2-5. A macro with a body, such as TEST, is reported under the macro's name. Where #ifdef
// branches each open a brace and one closes, the line named is that of the first body's opening
// brace; a "}" with nothing open is named by its own line.
TEST(ScanFunctions, FindsEachKindOfDefinitionFromItsNameToItsClosingBrace) {
  const struct {
    const char* source;
    const char* spans;
  } cases[] = {
      {"int f(int a) {\n  return a;\n}\n", "f:1-3 "},
      {"namespace a::b {\nnamespace {\nvoid f() {}\n}\n}\n", "f:3-3 "},
      {"extern \"C\" {\nint f() {\n}\n}\n", "f:2-3 "},
      {"extern \"C\" int f() {\n}\n", "f:1-2 "},
      {"std::optional<int>\nparse(const QString& s,\n      int base) {\n  return {};\n}\n", "parse:2-5 "},
      // Members in their class, nested classes, Qt's macros and access labels.
      {"class A : public QObject {\n  Q_OBJECT\n public:\n  int g() const { return 1; }\n"
       "  struct B {\n    void h() noexcept {\n    }\n  };\n Q_SIGNALS:\n  void s();\n};\n",
       "g:4-4 h:6-7 "},
      {"template <typename T, class U = std::vector<int>>\nT f(U u) {\n}\n", "f:2-3 "},
      {"auto f() -> std::vector<int> {\n}\n", "f:1-2 "},
      {"std::function<void(int)> make() {\n}\n", "make:1-2 "},
      {"template <>\nconstexpr std::span<const F<P>> fields<P>() {\n  return kP;\n}\n", "fields:2-4 "},
      {"bool operator<(const A& a, const A& b) {\n}\nbool A::operator()(int) const {\n}\n",
       "operator:1-2 operator:3-4 "},
      // A constructor's initialisers, in parentheses and in braces, before its body.
      {"A::A(int x)\n    : b_(x),\n      c_{x, {1}},\n      Base<int>{x} {\n  go();\n}\n", "A:1-6 "},
      {"A::A() : c_{1} {}\n", "A:1-1 "},
      // Lambdas inside a function are part of it; one kept in a variable is a function.
      {"void f() {\n  auto g = [](int x) {\n    return x;\n  };\n  run([&] { g(1); });\n}\n", "f:1-6 "},
      {"const auto less = [](int a, int b) {\n  return a < b;\n};\n", ":1-3 "},
      // A class or struct inside a function is part of it.
      {"void f() {\n  struct L {\n    int g() { return 1; }\n  };\n}\n", "f:1-5 "},
      {"struct tm* local() {\n}\n", "local:1-2 "},
      // Not functions: initialisers, enums, lambdas in a call.
      {"const int a[] = {1, 2}, b = 3;\nenum class E { A, B };\nQList<int> l{1, 2};\nint z = f({1});\n"
       "INSTANTIATE(X, [](int i) { return i; });\nvoid f() {\n}\n",
       "f:6-7 "},
      {"struct S {\n  int x_{0};\n  std::function<void()> cb_ = [] {};\n  S() = default;\n};\n", ""},
      // Preprocessor lines are no code; a macro's braces neither.
      {"#define OPEN {\n#define MANY(x) \\\n  if (x) {\n#include <x>\nvoid f() {\n}\n", "f:5-6 "},
      {"#ifdef Q_OS_WIN\nint f() {\n#else\nint f() {\n#endif\n  return 1;\n}\n", "unbalanced:2"},
      {"TEST(Suite, Case) {\n}\n", "TEST:1-2 "},
      // Braces in texts, characters and comments do not count.
      {"void f() {\n  s = \"}}\";\n  c = '}';\n  // }\n  r = R\"(})\";\n}\nvoid g() {\n}\n", "f:1-6 g:7-8 "},
      {"void f() {\n", "unbalanced:1"},
      {"}\n", "unbalanced:1"},
  };
  for (const auto& c : cases) EXPECT_EQ(spans(c.source), c.spans) << c.source;
}

TEST(ScanFunctions, MeasuresLongFunctionsInLines) {
  const std::string source = "namespace {\n" + function("int shortOne()", 78) + "}  // namespace\n" +
                             function("void A::longOne(int x) const", 79, "  s += \"{\"; // {") +
                             function("void last()", 2);
  const style::Scan scan = scanFunctions(codeOnly(source));
  // An ASSERT, because the lines below index into the list.
  ASSERT_EQ(scan.functions.size(), 3u);
  EXPECT_EQ(scan.functions[0].lines(), 80);
  EXPECT_EQ(scan.functions[1].name, "longOne");
  EXPECT_EQ(scan.functions[1].firstLine, 83);
  EXPECT_EQ(scan.functions[1].lines(), 81);
  EXPECT_EQ(scan.functions[2].firstLine, 164);
  EXPECT_EQ(scan.unbalancedLine, 0);
}

TEST(LinesNaming, FindsAWordAndTheWordsItBeginsButNotOneItEnds) {
  const std::string code = codeOnly(
      "#include <QRegularExpression>\n// QRegularExpression in a comment\nauto m = QRegularExpressionMatch();\n"
      "MyQRegularExpression x; s = \"QRegularExpression\";\nthread_local int n;\n");
  EXPECT_EQ(style::linesNaming(code, "QRegularExpression"), (std::vector<int>{1, 3}));
  EXPECT_EQ(style::linesNaming(code, "thread_local"), (std::vector<int>{5}));
}

}  // namespace
