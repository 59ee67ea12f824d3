/*
 * Reads and writes the user's settings through short-lived QSettings objects, so calls share
 * nothing but the key names. The screening systems' folders come from one application's store, the
 * password, database and server values from another under the same organisation. The initial
 * password comes instead from an INI file located from the program's folder. Absence shows in the
 * result as an empty optional, a state or an empty string.
 */
#include "settings/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace settings {
namespace {

// These names locate data already stored: after a change here, values saved earlier are no longer
// found.
const QString kOrganisation = QStringLiteral("Zorvenia");
const QString kSystemsApp = QStringLiteral("Systemy");
const QString kProgramApp = QStringLiteral("Orbanta");
const QString kPassKey = QStringLiteral("PASS");
const QString kAliasKey = QStringLiteral("Database/ORBANTA");
const QString kServerPasswordKey = QStringLiteral("Database/PASSWORD");

bool keyExists(QSettings& s) {
  if (!s.allKeys().isEmpty()) return true;
#ifndef Q_OS_WIN
  // The key is the file: an existing but empty file is an existing key.
  return QFileInfo::exists(s.fileName());
#else
  // An empty registry key lists no values, so here it counts as missing.
  return false;
#endif
}

void restrictToOwner([[maybe_unused]] const QString& fileName) {
#ifndef Q_OS_WIN
  if (QFileInfo::exists(fileName)) QFile::setPermissions(fileName, QFile::ReadOwner | QFile::WriteOwner);
#endif
}

}  // namespace

SystemFolders readSystemFolders() {
  QSettings s(QSettings::NativeFormat, QSettings::UserScope, kOrganisation, kSystemsApp);
  SystemFolders folders;
  // On failure the folders stay empty and keyFound stays false. With keyFound true a folder can
  // still be empty, when its value is missing.
  if (s.status() != QSettings::NoError || !keyExists(s)) return folders;
  folders.keyFound = true;
  folders.archiveDir = s.value(QStringLiteral("AppDir")).toString();
  folders.resultsDir = s.value(QStringLiteral("DataDir")).toString();
  return folders;
}

bool programKeyExists() {
  QSettings s(QSettings::NativeFormat, QSettings::UserScope, kOrganisation, kProgramApp);
  return s.status() == QSettings::NoError && keyExists(s);
}

std::optional<QString> readStoredPassword() {
  QSettings s(QSettings::NativeFormat, QSettings::UserScope, kOrganisation, kProgramApp);
  // contains() is asked first so that a stored empty text is returned as such and not taken for a
  // missing value.
  if (s.status() != QSettings::NoError || !s.contains(kPassKey)) return std::nullopt;
  return s.value(kPassKey).toString();
}

StoredPasswordEntry readStoredPasswordEntry() {
  using State = StoredPasswordEntry::State;
  QSettings s(QSettings::NativeFormat, QSettings::UserScope, kOrganisation, kProgramApp);
  // The order matters: a store that cannot be read may list no values, and would pass for NoKey or
  // NoValue if status() were not checked first.
  if (s.status() != QSettings::NoError) return {State::Unreadable, {}};
  if (!keyExists(s)) return {State::NoKey, {}};
  if (!s.contains(kPassKey)) return {State::NoValue, {}};
  const QVariant value = s.value(kPassKey);
  // The store can return other types, such as a number from the registry or a string list from an
  // unquoted comma in the file. toString() alone would hide that.
  if (value.typeId() != QMetaType::QString) return {State::NotText, {}};
  return {State::Text, value.toString()};
}

bool writeStoredPassword(const QString& value) {
  QSettings s(QSettings::NativeFormat, QSettings::UserScope, kOrganisation, kProgramApp);
#ifndef Q_OS_WIN
  // Create the file private before the secret ever reaches it.
  const QString fileName = s.fileName();
  if (!QFileInfo::exists(fileName)) {
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QFile f(fileName);
    if (f.open(QIODevice::WriteOnly)) f.close();
  }
  restrictToOwner(fileName);
#endif
  // setValue() only changes the copy in memory. sync() writes it out, so status() tells of a
  // failed write only after that call.
  s.setValue(kPassKey, value);
  s.sync();
  const bool ok = s.status() == QSettings::NoError;
  // Repeated because sync() may put a new file in place of the one restricted above.
  restrictToOwner(s.fileName());
  return ok;
}

QString defaultDatabasePath() {
  const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  return dir + QStringLiteral("/orbanta.sqlite");
}

QString databasePath() {
  QSettings s(QSettings::NativeFormat, QSettings::UserScope, kOrganisation, kProgramApp);
  const QString configured = s.value(kAliasKey).toString();
  return configured.isEmpty() ? defaultDatabasePath() : configured;
}

QString databasePassword() {
  QSettings s(QSettings::NativeFormat, QSettings::UserScope, kOrganisation, kProgramApp);
#ifndef Q_OS_WIN
  // Like libpq's password file: a file others may read holds no secret.
  const QFile::Permissions others =
      QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
  // Any single bit for group or others is enough: mode 0640 gives an empty password, 0600 goes on
  // to read it.
  if (QFileInfo::exists(s.fileName()) && (QFile::permissions(s.fileName()) & others)) return {};
#endif
  return s.value(kServerPasswordKey).toString();
}

QString sendToServer() {
  QSettings s(QSettings::NativeFormat, QSettings::UserScope, kOrganisation, kProgramApp);
  return s.value(QStringLiteral("Database/SEND_TO")).toString().trimmed();
}

QString installationFileFor(const QString& programDir) {
  const QString name = QStringLiteral("/orbanta-install.ini");
  const QString beside = programDir + name;
  // isFile() passes over a folder of the same name. With neither file present the path beside the
  // program is returned, so callers must still check that it exists.
  if (QFileInfo(beside).isFile()) return beside;
  // Relative to the program, so that an installation works under any prefix.
  const QString installed = QDir::cleanPath(programDir + QStringLiteral("/../share/orbanta") + name);
  if (QFileInfo(installed).isFile()) return installed;
  return beside;
}

QString installationFile() { return installationFileFor(QCoreApplication::applicationDirPath()); }

std::optional<QString> initialPassword() {
  const QString file = installationFile();
  if (!QFileInfo::exists(file)) return std::nullopt;
  QSettings s(file, QSettings::IniFormat);
  const QString value = s.value(QStringLiteral("Access/InitialPassword")).toString();
  // An empty value counts as none, so a returned optional holds at least one character.
  if (value.isEmpty()) return std::nullopt;
  return value;
}

}  // namespace settings
