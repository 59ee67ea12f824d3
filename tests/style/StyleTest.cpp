// The house rules over the source tree this build was made from. A violation
// in a file listed in pending.txt is let pass, and said, until that file's
// mend is in.

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

#include "style/SourceScanner.h"
#include "style/StyleRules.h"

namespace {

const std::string kRoot = ORBANTA_SOURCE_DIR;

class StyleOfTheTree : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    files = style::sourceFiles(kRoot);
    pending = style::readPending(kRoot + "/tests/style/pending.txt");
  }

  // Fails on each violation that pending.txt does not list.
  static void expectNone(const std::vector<style::Violation>& found) {
    for (const style::Violation& v : found) {
      bool listed = false;
      for (const std::string& entry : pending) listed = listed || style::pendingNames(entry, v);
      if (listed)
        std::cout << "let pass for now (tests/style/pending.txt): " << v.text() << '\n';
      else
        ADD_FAILURE() << v.text();
    }
  }

  static std::vector<std::string> files;
  static std::vector<std::string> pending;
};

std::vector<std::string> StyleOfTheTree::files;
std::vector<std::string> StyleOfTheTree::pending;

TEST_F(StyleOfTheTree, SeesTheSources) {
  // A wrong root would find nothing and pass everything.
  EXPECT_GT(files.size(), 100u) << kRoot;
  EXPECT_NE(std::find(files.begin(), files.end(), "src/core/sheets/Workbook.cpp"), files.end());
}

TEST_F(StyleOfTheTree, NoFileIsOver600Lines) { expectNone(style::longFiles(kRoot, files)); }

TEST_F(StyleOfTheTree, NoFunctionOutsideTestsIsOver80Lines) { expectNone(style::longFunctions(kRoot, files)); }

TEST_F(StyleOfTheTree, TheCoreUsesNoRegularExpressionNorThreadLocal) { expectNone(style::workerUnsafe(kRoot, files)); }

TEST_F(StyleOfTheTree, ClangFormatWouldChangeNoTrackedFile) {
  std::string error;
  const std::vector<style::Violation> found = style::unformatted(kRoot, ORBANTA_CLANG_FORMAT, &error);
  ASSERT_TRUE(error.empty()) << error;
  expectNone(found);
}

TEST_F(StyleOfTheTree, EveryPendingEntryIsAPathLineAndReason) {
  std::vector<style::Violation> all = style::longFiles(kRoot, files);
  std::string error;
  for (auto&& more : {style::longFunctions(kRoot, files), style::workerUnsafe(kRoot, files),
                      style::unformatted(kRoot, ORBANTA_CLANG_FORMAT, &error)})
    all.insert(all.end(), more.begin(), more.end());
  for (const std::string& entry : pending) {
    const std::size_t colon = entry.find(':');
    EXPECT_TRUE(colon != std::string::npos && entry.find(' ', colon) != std::string::npos) << entry;
    const bool named =
        std::any_of(all.begin(), all.end(), [&](const auto& v) { return style::pendingNames(entry, v); });
    // Not a failure: the file's mend may come in before the list is emptied.
    std::cout << (named ? "pending: " : "pending, no longer needed: ") << entry << '\n';
  }
}

}  // namespace
