#pragma once

// A reading of C++ sources good enough to measure them: which text is code,
// and where each function's definition begins and ends.

#include <string>
#include <vector>

namespace style {

// The source with every comment and the inside of every string and character
// literal (raw strings too) turned into spaces, the quotes and every line
// break kept, so that what is left is code and lines keep their numbers.
std::string codeOnly(const std::string& source);

struct FunctionSpan {
  std::string name;   // the word before its parameters ("operator" for operators, "" for a lambda)
  int firstLine = 0;  // the line of its name, 1-based
  int lastLine = 0;   // the line of its closing brace
  int lines() const { return lastLine - firstLine + 1; }
};

struct Scan {
  std::vector<FunctionSpan> functions;  // outermost ones: a lambda or class inside a function is part of it
  int unbalancedLine = 0;               // where the braces stop matching, 0 when they match
};

// The functions defined in `code` (a codeOnly text): free functions, members
// defined in or out of their class, lambdas kept in a variable outside any
// function. Namespaces, extern "C" and class bodies are looked into;
// initialisers, enums and preprocessor lines are not functions.
Scan scanFunctions(const std::string& code);

// Lines (1-based) on which `word` stands as a whole identifier or as the
// start of one (QRegularExpression also finds QRegularExpressionMatch).
std::vector<int> linesNaming(const std::string& code, const std::string& word);

}  // namespace style
