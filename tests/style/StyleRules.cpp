/*
 * Lists the sources of a tree, measures them against the house rules and matches the results with
 * a list of pending entries. The paths from sourceFiles go to each rule together with the same
 * root, which the rules need to open the files. Each rule reads the files afresh and returns its
 * violations in the order of that list, so they share no state and can run in any order.
 */
#include "style/StyleRules.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "style/SourceScanner.h"

namespace style {

namespace fs = std::filesystem;

namespace {

std::string contents(const std::string& root, const std::string& file) {
  std::ifstream in(fs::path(root) / file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Counts a last line that has no line break: "a\n" is 1 line, "a\nb" is 2, and an empty text is 0.
int lineCount(const std::string& text) {
  const auto breaks = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  return breaks + (!text.empty() && text.back() != '\n' ? 1 : 0);
}

// Searching backwards from index 0 can match only at the start, so "tests/core/c.cpp" is not under
// "src/core/".
bool under(const std::string& file, const char* folder) { return file.rfind(folder, 0) == 0; }

}  // namespace

std::string Violation::text() const {
  return path + ':' + std::to_string(line) + ' ' + reason + (detail.empty() ? std::string() : " (" + detail + ')');
}

std::vector<std::string> sourceFiles(const std::string& root) {
  std::vector<std::string> files;
  for (const char* folder : {"src", "tests", "bench"}) {
    const fs::path top = fs::path(root) / folder;
    // A tree need not have all three folders; the iterator below would throw on a missing one.
    if (!fs::is_directory(top)) continue;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(top)) {
      const std::string ext = e.path().extension().string();
      // Forward slashes on every platform, which under() and the pending entries rely on.
      if (e.is_regular_file() && (ext == ".cpp" || ext == ".h"))
        files.push_back(fs::relative(e.path(), root).generic_string());
    }
  }
  // The order in which a directory is walked is unspecified.
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<Violation> longFiles(const std::string& root, const std::vector<std::string>& files) {
  std::vector<Violation> found;
  for (const std::string& file : files) {
    const int lines = lineCount(contents(root, file));
    if (lines > kMaxFileLines)
      found.push_back({file, kMaxFileLines + 1, "file over 600 lines", std::to_string(lines) + " lines"});
  }
  return found;
}

std::vector<Violation> longFunctions(const std::string& root, const std::vector<std::string>& files) {
  std::vector<Violation> found;
  for (const std::string& file : files) {
    if (under(file, "tests/")) continue;
    const Scan scan = scanFunctions(codeOnly(contents(root, file)));
    // Functions closed before the mismatch are still in the scan and are measured below.
    if (scan.unbalancedLine > 0)
      found.push_back({file, scan.unbalancedLine, "braces the style scanner cannot match", {}});
    for (const FunctionSpan& f : scan.functions) {
      if (f.lines() <= kMaxFunctionLines) continue;
      const std::string name = f.name.empty() ? std::string("lambda") : f.name;
      // The length goes into the detail, so a pending entry still matches when the function grows
      // or shrinks.
      found.push_back({file, f.firstLine, "function " + name + " over 80 lines", std::to_string(f.lines()) + " lines"});
    }
  }
  return found;
}

std::vector<Violation> workerUnsafe(const std::string& root, const std::vector<std::string>& files) {
  std::vector<Violation> found;
  for (const std::string& file : files) {
    if (!under(file, "src/core/")) continue;
    const std::string code = codeOnly(contents(root, file));
    for (const char* word : {"QRegularExpression", "thread_local"})
      for (int line : linesNaming(code, word)) found.push_back({file, line, std::string(word) + " in src/core", {}});
  }
  return found;
}

std::vector<std::string> readPending(const std::string& path) {
  std::vector<std::string> entries;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (!line.empty() && line[0] != '#') entries.push_back(line);
  }
  return entries;
}

bool pendingNames(const std::string& entry, const Violation& v) {
  const std::size_t colon = entry.find(':');
  // Searched from the colon on, so a path may contain spaces: "tests/spaced name.h:1 reason"
  // splits after the 1.
  const std::size_t space = entry.find(' ', colon == std::string::npos ? 0 : colon);
  if (colon == std::string::npos || space == std::string::npos) return false;
  std::string reason = entry.substr(space + 1);
  // Drops a detail such as " (120 lines)". A reason must therefore not contain " (" itself, or no
  // entry could match it.
  if (const std::size_t detail = reason.find(" ("); detail != std::string::npos) reason.resize(detail);
  return entry.substr(0, colon) == v.path && reason == v.reason;
}

}  // namespace style
