// The checks on a small tree of their own: where each limit lies, which
// folders each rule covers, and how a pending entry names a violation.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "style/StyleRules.h"

namespace {

// Each test gets a fresh temporary folder as its source tree, writes the files it needs there and
// hands root() to the rules, so no result depends on the real sources or on another test.
class SmallTree : public ::testing::Test {
 protected:
  // The folders are made first because opening a QFile does not create them. A failed ASSERT
  // leaves only this method: the test is marked as failed but goes on with its next line. Without
  // the Text flag each "\n" stays one byte on every platform.
  void write(const QString& path, const std::string& text) {
    ASSERT_TRUE(QDir(dir.path()).mkpath(QFileInfo(path).path()));
    QFile f(dir.filePath(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.data(), static_cast<qint64>(text.size()));
  }
  static std::string lines(int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += "int a" + std::to_string(i) + ";\n";
    return text;
  }
  // `lines` takes in the head and the closing brace, so 80 gives 78 lines of body. Below 2 the
  // text still has two lines.
  static std::string function(const char* name, int lines) {
    std::string text = std::string("void ") + name + "() {\n";
    for (int i = 0; i < lines - 2; ++i) text += "  go();\n";
    return text + "}\n";
  }
  static std::vector<std::string> texts(const std::vector<style::Violation>& found) {
    std::vector<std::string> said;
    for (const style::Violation& v : found) said.push_back(v.text());
    return said;
  }
  std::string root() const { return dir.path().toStdString(); }

  QTemporaryDir dir;
};

TEST_F(SmallTree, FilesOver600LinesInSourcesTestsAndBenchmarksAreNamed) {
  write(QStringLiteral("src/core/a.cpp"), lines(600));
  write(QStringLiteral("src/app/b.h"), lines(601));
  write(QStringLiteral("tests/c.cpp"), lines(700) + "no line break at the end");
  write(QStringLiteral("bench/d.cpp"), lines(601));
  write(QStringLiteral("docs/e.cpp"), lines(900));
  write(QStringLiteral("src/f.txt"), lines(900));
  const std::vector<std::string> files = style::sourceFiles(root());
  // The list is sorted by path, whatever the order of writing. docs/e.cpp falls out by its folder
  // and src/f.txt by its extension.
  EXPECT_EQ(files, (std::vector<std::string>{"bench/d.cpp", "src/app/b.h", "src/core/a.cpp", "tests/c.cpp"}));
  EXPECT_EQ(texts(style::longFiles(root(), files)),
            (std::vector<std::string>{"bench/d.cpp:601 file over 600 lines (601 lines)",
                                      "src/app/b.h:601 file over 600 lines (601 lines)",
                                      "tests/c.cpp:601 file over 600 lines (701 lines)"}));
}

TEST_F(SmallTree, FunctionsOver80LinesAreNamedOutsideTests) {
  write(QStringLiteral("src/core/a.cpp"), function("fits", 80) + function("tooLong", 81));
  write(QStringLiteral("bench/b.cpp"), "\n" + function("main", 100));
  write(QStringLiteral("tests/c.cpp"), function("longTest", 200));
  write(QStringLiteral("src/app/d.cpp"), "void f() {\n#if X\n  if (a) {\n#else\n  if (b) {\n#endif\n  }\n}\n");
  EXPECT_EQ(texts(style::longFunctions(root(), style::sourceFiles(root()))),
            (std::vector<std::string>{"bench/b.cpp:2 function main over 80 lines (100 lines)",
                                      "src/app/d.cpp:1 braces the style scanner cannot match",
                                      "src/core/a.cpp:81 function tooLong over 80 lines (81 lines)"}));
}

TEST_F(SmallTree, RegularExpressionsAndThreadLocalsAreNamedInTheCoreOnly) {
  write(QStringLiteral("src/core/db/a.cpp"),
        "#include <QRegularExpression>\n// thread_local\nthread_local int n;\nauto s = \"QRegularExpression\";\n");
  write(QStringLiteral("src/app/b.cpp"), "#include <QRegularExpression>\nthread_local int n;\n");
  write(QStringLiteral("tests/core/c.cpp"), "#include <QRegularExpression>\n");
  EXPECT_EQ(texts(style::workerUnsafe(root(), style::sourceFiles(root()))),
            (std::vector<std::string>{"src/core/db/a.cpp:1 QRegularExpression in src/core",
                                      "src/core/db/a.cpp:3 thread_local in src/core"}));
}

TEST_F(SmallTree, ClangFormatNamesTheFirstPlaceItWouldChangeInEachFile) {
  QFile::copy(QStringLiteral(ORBANTA_SOURCE_DIR "/.clang-format"), dir.filePath(QStringLiteral(".clang-format")));
  write(QStringLiteral("src/core/kept.cpp"), "int f(int a) { return a; }\n");
  write(QStringLiteral("src/core/moved.cpp"), "int f(int a) { return a; }\nint  g(int a) {\nreturn a;}\nint   h();\n");
  write(QStringLiteral("tests/spaced name.h"), "int  x;\n");
  std::string error;
  // No git checkout: every source is checked.
  const std::vector<style::Violation> found = style::unformatted(root(), ORBANTA_CLANG_FORMAT, &error);
  ASSERT_TRUE(error.empty()) << error;
  EXPECT_EQ(texts(found), (std::vector<std::string>{"src/core/moved.cpp:2 clang-format would change it",
                                                    "tests/spaced name.h:1 clang-format would change it"}));
}

TEST(PendingEntry, NamesAViolationByPathAndReasonWhereverItsLineHasMoved) {
  // The line (270) and the detail (95 lines) differ from those in the entries below (259, 120
  // lines), which must not matter.
  const style::Violation v{"src/core/sync/GroupMerge.cpp", 270, "function mergeGroup over 80 lines", "95 lines"};
  EXPECT_TRUE(style::pendingNames("src/core/sync/GroupMerge.cpp:259 function mergeGroup over 80 lines", v));
  EXPECT_TRUE(style::pendingNames("src/core/sync/GroupMerge.cpp:259 function mergeGroup over 80 lines (120 lines)", v));
  EXPECT_FALSE(style::pendingNames("src/core/sync/GroupMerge.cpp:259 function mergeGroups over 80 lines", v));
  EXPECT_FALSE(style::pendingNames("src/core/sync/Other.cpp:259 function mergeGroup over 80 lines", v));
  // Without a colon the path cannot be told from the reason, so the entry names nothing.
  EXPECT_FALSE(style::pendingNames("src/core/sync/GroupMerge.cpp function mergeGroup over 80 lines", v));
}

}  // namespace
