#pragma once

#include <QString>
#include <optional>

// The stored password "PASS" under the program's key: read or seeded when the
// login window is created, replaced when the operator changes it. Only the
// hashed form is ever written.
namespace auth {

struct LoadedPassword {
  QString stored;            // what the login check compares against from now on
  bool writeFailed = false;  // the initial password had to be written and could not be
};

// Reads "PASS". When the key or the value is missing, or the value is empty
// (an empty value must never let an empty password in), the hashed initial
// password is in force and is written. When the key exists but cannot be read,
// the hashed initial password is in force and nothing is written.
// Throws std::runtime_error when "PASS" is not a text, or when the initial
// password is needed and `initial` holds none.
LoadedPassword loadStoredPassword(const std::optional<QString>& initial);

struct ChangedPassword {
  QString stored;        // the new hashed form, in force even when not written
  bool written = false;  // whether it reached the settings
};

// Hashes `newPassword` with a fresh salt and writes it as "PASS".
ChangedPassword storeNewPassword(const QString& newPassword);

}  // namespace auth
