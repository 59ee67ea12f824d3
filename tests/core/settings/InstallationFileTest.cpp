/*
 * Checks where the program looks for orbanta-install.ini: beside itself first, then in
 * ../share/orbanta. Each row of kLayouts is built in a temporary folder of its own, so no file
 * from one layout can be found in the next, and the path answered is compared with the expected
 * one. The last test asks about the running test program itself.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "settings/Settings.h"
#include "support/TestEnvironment.h"

namespace {

// Set at most one of beside and besideIsFolder, since the file and the folder would take the same
// path.
struct Layout {
  const char* name;
  const char* programDir;  // relative to a temporary root
  bool beside;             // orbanta-install.ini beside the program
  bool installed;          // ... in <prefix>/share/orbanta
  bool besideIsFolder;     // a folder of that name beside the program
  const char* expected;    // relative to the temporary root
};

// A path is expected even where no file exists: the "neither" row still names the place beside the
// program.
const Layout kLayouts[] = {
    {"build folder", "build", true, false, false, "build/orbanta-install.ini"},
    {"installed under a prefix", "usr/bin", false, true, false, "usr/share/orbanta/orbanta-install.ini"},
    {"both: the one beside wins", "usr/bin", true, true, false, "usr/bin/orbanta-install.ini"},
    {"neither: the one beside is named", "usr/bin", false, false, false, "usr/bin/orbanta-install.ini"},
    {"a folder of that name is no file", "usr/bin", false, true, true, "usr/share/orbanta/orbanta-install.ini"},
    {"spaces and Polish letters", "Program Files/Orbanta łąka/bin", false, true, false,
     "Program Files/Orbanta łąka/share/orbanta/orbanta-install.ini"},
};

}  // namespace

TEST(InstallationFile, IsFoundBesideTheProgramOrInTheInstallationPrefix) {
  for (const Layout& l : kLayouts) {
    SCOPED_TRACE(l.name);
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString programDir = root.filePath(QString::fromUtf8(l.programDir));
    ASSERT_TRUE(QDir().mkpath(programDir));
    const QByteArray content = "[Access]\nInitialPassword=ABCDEFGH\n";
    if (l.beside) TestEnvironment::writeFile(programDir + QStringLiteral("/orbanta-install.ini"), content);
    if (l.besideIsFolder) {
      ASSERT_TRUE(QDir().mkpath(programDir + QStringLiteral("/orbanta-install.ini")));
    }
    if (l.installed)
      TestEnvironment::writeFile(QDir::cleanPath(programDir + QStringLiteral("/../share/orbanta/orbanta-install.ini")),
                                 content);

    // Both sides are cleaned, so an answer such as "usr/bin/../share/orbanta" equals
    // "usr/share/orbanta".
    EXPECT_EQ(QDir::cleanPath(settings::installationFileFor(programDir)),
              QDir::cleanPath(root.filePath(QString::fromUtf8(l.expected))));
  }
}

// The suites run from the build folder, which is laid out like an installation.
TEST(InstallationFile, TheRunningProgramReadsTheFileBesideIt) {
  // This needs a real file beside the test program, with an initial password in it; without one
  // the second check fails.
  const QString file = settings::installationFile();
  EXPECT_TRUE(file.endsWith(QStringLiteral("/orbanta-install.ini"))) << file.toStdString();
  EXPECT_TRUE(settings::initialPassword().has_value()) << file.toStdString();
}
