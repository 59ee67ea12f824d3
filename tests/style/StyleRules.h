#pragma once

// The house rules on the sources, checked over a source tree: sizes of files
// and functions, what code that may run on a worker must not use, and the
// layout clang-format gives.

#include <string>
#include <vector>

namespace style {

constexpr int kMaxFileLines = 600;
constexpr int kMaxFunctionLines = 80;

struct Violation {
  std::string path;  // relative to the tree's root
  int line = 0;
  std::string reason;  // what a line of tests/style/pending.txt names: "function f over 80 lines"
  std::string detail;  // how far over: "120 lines"
  std::string text() const;
};

// The C++ sources (.cpp, .h) under src/, tests/ and bench/ of `root`, relative and sorted.
std::vector<std::string> sourceFiles(const std::string& root);

std::vector<Violation> longFiles(const std::string& root, const std::vector<std::string>& files);
// Functions outside tests/ over the limit, and files whose braces the scanner cannot match.
std::vector<Violation> longFunctions(const std::string& root, const std::vector<std::string>& files);
// QRegularExpression and thread_local in src/core, which runs on workers:
// MinGW's per-thread storage keeps the Windows build from ending.
std::vector<Violation> workerUnsafe(const std::string& root, const std::vector<std::string>& files);

// What clang-format (the tree's .clang-format) would change in the tracked
// C++ files; `error` says why it could not be asked.
std::vector<Violation> unformatted(const std::string& root, const std::string& clangFormat, std::string* error);

// The lines of a pending list ("path:line reason"), blanks and "#" comments left out.
std::vector<std::string> readPending(const std::string& path);
// Whether `entry` names `v`: the same path and reason (its line may have moved).
bool pendingNames(const std::string& entry, const Violation& v);

}  // namespace style
