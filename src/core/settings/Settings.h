#pragma once

#include <QString>
#include <optional>

// Typed access to everything the program keeps in the current user's
// settings (the registry on Windows, ~/.config/Zorvenia on Linux).
// Every call opens the settings for one use and releases them at once.
namespace settings {

// The folders of the screening systems, read from their own key, which this
// program never writes.
struct SystemFolders {
  bool keyFound = false;  // false: the key does not exist or cannot be read
  QString archiveDir;     // "AppDir"
  QString resultsDir;     // "DataDir"
};
SystemFolders readSystemFolders();

// The program's own key and its stored password "PASS".
bool programKeyExists();
// The stored text, or nothing when the value is missing.
std::optional<QString> readStoredPassword();
// What "PASS" holds, told apart finely enough for the login window to decide
// between using it, seeding it and refusing to start.
struct StoredPasswordEntry {
  enum class State {
    NoKey,       // the program's key does not exist
    Unreadable,  // the key exists but cannot be read
    NoValue,     // the key exists without "PASS"
    NotText,     // "PASS" holds something other than a text
    Text,        // "PASS" holds `text` (which may be empty)
  };
  State state = State::NoKey;
  QString text;
};
StoredPasswordEntry readStoredPasswordEntry();
// Writes "PASS" (creating the key); false when it could not be written.
// On Linux the file holding it is made readable by its user only.
bool writeStoredPassword(const QString& value);

// Where the database alias "ORBANTA" points: the configured path, or the
// default file in the user's data folder when none is configured.
QString databasePath();
QString defaultDatabasePath();
// The password of the database server ("Database/PASSWORD"), for an alias
// naming a server; empty when none is set or when the settings file may be
// read by others than its owner.
QString databasePassword();

// The server this station sends its results to ("Database/SEND_TO", a
// postgresql:// address); empty when the station sends nowhere.
QString sendToServer();

// The installation's initial password, from the settings file shipped with
// the program; nothing when the file or the value is missing.
std::optional<QString> initialPassword();
// The installation file read by initialPassword(): see installationFileFor().
QString installationFile();
// The installation file of a program in `programDir`: beside the program (a
// build folder, or an installation on Windows) or, when there is none, in the
// data folder of the installation prefix (`programDir`/../share/orbanta). When
// neither exists, the file beside the program is named.
QString installationFileFor(const QString& programDir);

}  // namespace settings
