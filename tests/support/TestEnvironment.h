#pragma once

#include <QString>
#include <QTemporaryDir>

// Points the user's settings and data folders at a fresh temporary folder for
// the lifetime of the object, so no test touches a real user's files.
class TestEnvironment {
 public:
  TestEnvironment();
  ~TestEnvironment();
  TestEnvironment(const TestEnvironment&) = delete;
  TestEnvironment& operator=(const TestEnvironment&) = delete;

  QString root() const { return dir_.path(); }
  QString configDir() const;  // holds Zorvenia/Orbanta.conf and Zorvenia/Systemy.conf
  QString dataDir() const;
  // Writes the program's own settings as the INI text gives them: into its
  // settings file on Linux, into its registry key on Windows. Like every
  // settings reader, these use the environment made last.
  void writeProgramSettings(const QByteArray& ini) const;
  // The program's settings as text: the settings file's bytes on Linux,
  // "name=value" lines of the registry key on Windows.
  QByteArray readProgramSettings() const;
  // Writes the screening systems' key; an empty optional value is left out.
  void writeSystemFolders(const QString& archiveDir, const QString& resultsDir) const;
  // A new sub-folder of root().
  QString makeDir(const QString& name) const;
  // Writes `bytes` to `path` (created with its folders).
  static void writeFile(const QString& path, const QByteArray& bytes);

 private:
  QTemporaryDir dir_;
};
