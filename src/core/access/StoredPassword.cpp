/*
 * Decides which password is in force: the stored one, or a hash of the initial one when the
 * settings hold none or cannot be read. A failed write is reported in the returned struct rather
 * than thrown, and the password in that struct counts all the same.
 */
#include "access/StoredPassword.h"

#include <stdexcept>

#include "access/PasswordHash.h"
#include "settings/Settings.h"

namespace auth {
namespace {

QString hashedInitial(const std::optional<QString>& initial) {
  if (!initial || initial->isEmpty()) {
    const QString text =
        QStringLiteral("Brak hasła początkowego w pliku instalacyjnym: ") + settings::installationFile();
    throw std::runtime_error(text.toStdString());
  }
  return hashPassword(*initial);
}

LoadedPassword seed(const std::optional<QString>& initial) {
  LoadedPassword loaded;
  loaded.stored = hashedInitial(initial);
  loaded.writeFailed = !settings::writeStoredPassword(loaded.stored);
  return loaded;
}

}  // namespace

LoadedPassword loadStoredPassword(const std::optional<QString>& initial) {
  using State = settings::StoredPasswordEntry::State;
  const settings::StoredPasswordEntry entry = settings::readStoredPasswordEntry();
  switch (entry.state) {
    case State::Text:
      if (!entry.text.isEmpty()) return {entry.text, false};
      return seed(initial);
    case State::NoKey:
    case State::NoValue:
      return seed(initial);
    case State::Unreadable:
      // The unreadable entry may hold a password the operator has set, so the initial one must not
      // be written over it. writeFailed stays false because no write was tried.
      return {hashedInitial(initial), false};
    case State::NotText:
      break;
  }
  throw std::runtime_error(QStringLiteral("Wartość \"PASS\" w ustawieniach programu nie jest tekstem.").toStdString());
}

ChangedPassword storeNewPassword(const QString& newPassword) {
  ChangedPassword changed;
  changed.stored = hashPassword(newPassword);
  changed.written = settings::writeStoredPassword(changed.stored);
  return changed;
}

}  // namespace auth
