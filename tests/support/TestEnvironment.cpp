#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

TestEnvironment::TestEnvironment() {
  QDir().mkpath(configDir());
  QDir().mkpath(dataDir());
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, configDir());
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, configDir());
  qputenv("XDG_CONFIG_HOME", configDir().toUtf8());
  qputenv("XDG_DATA_HOME", dataDir().toUtf8());
}

TestEnvironment::~TestEnvironment() = default;

QString TestEnvironment::configDir() const { return dir_.path() + QStringLiteral("/config"); }

QString TestEnvironment::dataDir() const { return dir_.path() + QStringLiteral("/data"); }

void TestEnvironment::writeSystemFolders(const QString& archiveDir, const QString& resultsDir) const {
  QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Zorvenia"), QStringLiteral("Systemy"));
  s.setValue(QStringLiteral("AppDir"), archiveDir);
  s.setValue(QStringLiteral("DataDir"), resultsDir);
  s.sync();
}

QString TestEnvironment::makeDir(const QString& name) const {
  const QString path = dir_.path() + QLatin1Char('/') + name;
  QDir().mkpath(path);
  return path;
}

void TestEnvironment::writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}
