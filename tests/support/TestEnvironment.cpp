/*
 * Gives each test settings and data of its own by redirecting the process's QSettings paths and
 * XDG folders into the object's temporary folder, or on Windows by clearing the real places at
 * both ends of its life. The redirection is process-wide, so an object must exist before the code
 * under test opens its settings. The read and write helpers go through QSettings with the same
 * names, and so reach whichever place is then in force.
 */
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <cstdio>
#include <cstdlib>

namespace {

#ifdef Q_OS_WIN
// The program's settings live in the registry and its default database in
// AppData, neither of which a process can point elsewhere. The tests run in a
// Wine prefix of their own (scripts/windows/wine-run), where both are
// cleared before each case; anywhere else they would be a real user's.
void clearProgramState() {
  // This check has to stay ahead of the deletions below. It ends the whole test process, not just
  // one case, because later cases would delete the same data.
  if (qgetenv("ORBANTA_THROWAWAY_PREFIX") != "1") {
    std::fputs(
        "These tests change the current user's Orbanta settings and data; they run only in a throwaway "
        "Wine prefix (scripts/windows/wine-run sets ORBANTA_THROWAWAY_PREFIX=1).\n",
        stderr);
    std::exit(2);
  }
  // Removing the empty name deletes every key and group below this path, not a single value.
  QSettings(QStringLiteral("HKEY_CURRENT_USER\\Software\\Zorvenia"), QSettings::NativeFormat).remove(QString());
  QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
}
#endif

}  // namespace

TestEnvironment::TestEnvironment() {
#ifdef Q_OS_WIN
  clearProgramState();
#endif
  QDir().mkpath(configDir());
  QDir().mkpath(dataDir());
  // A path set here counts only for QSettings objects made afterwards.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, configDir());
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, configDir());
  // The variables also reach child processes started with a copy of this environment, which the
  // QSettings paths above cannot do.
  qputenv("XDG_CONFIG_HOME", configDir().toUtf8());
  qputenv("XDG_DATA_HOME", dataDir().toUtf8());
}

TestEnvironment::~TestEnvironment() {
#ifdef Q_OS_WIN
  clearProgramState();
#endif
}

QString TestEnvironment::configDir() const { return dir_.path() + QStringLiteral("/config"); }

QString TestEnvironment::dataDir() const { return dir_.path() + QStringLiteral("/data"); }

void TestEnvironment::writeProgramSettings(const QByteArray& ini) const {
#ifdef Q_OS_WIN
  const QString file = root() + QStringLiteral("/program-settings.ini");
  writeFile(file, ini);
  // QSettings parses the INI text here, so groups and escapes are read by its own rules before the
  // values are copied. Keys already in the registry but absent from the text keep their values.
  const QSettings given(file, QSettings::IniFormat);
  QSettings key(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Zorvenia"), QStringLiteral("Orbanta"));
  for (const QString& name : given.allKeys()) key.setValue(name, given.value(name));
  key.sync();
#else
  // The file of the environment made last, as the program would find it.
  writeFile(
      QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Zorvenia"), QStringLiteral("Orbanta"))
          .fileName(),
      ini);
#endif
}

QByteArray TestEnvironment::readProgramSettings() const {
#ifdef Q_OS_WIN
  const QSettings key(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Zorvenia"),
                      QStringLiteral("Orbanta"));
  QByteArray text;
  // Names come with their groups, so value 5 of key b in group a gives the line "a/b=5".
  for (const QString& name : key.allKeys())
    text += (name + QLatin1Char('=') + key.value(name).toString() + QLatin1Char('\n')).toUtf8();
  return text;
#else
  QFile f(
      QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Zorvenia"), QStringLiteral("Orbanta"))
          .fileName());
  // A settings file that does not exist reads as empty, the same as one with nothing in it.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
#endif
}

void TestEnvironment::writeSystemFolders(const QString& archiveDir, const QString& resultsDir) const {
  QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Zorvenia"), QStringLiteral("Systemy"));
  s.setValue(QStringLiteral("AppDir"), archiveDir);
  s.setValue(QStringLiteral("DataDir"), resultsDir);
  // Flushes the values now, so that a reader opened next, even in another process, finds them.
  s.sync();
}

QString TestEnvironment::makeDir(const QString& name) const {
  const QString path = dir_.path() + QLatin1Char('/') + name;
  QDir().mkpath(path);
  return path;
}

void TestEnvironment::writeFile(const QString& path, const QByteArray& bytes) {
  // Parent folders come first, since opening a file for writing does not create them.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}
