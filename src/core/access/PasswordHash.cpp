/*
 * Turns passwords into salted hash strings through libsodium and checks typed text against what is
 * stored. Hashing and verifying both initialise the library first and hold the UTF-8 password in a
 * wrapper that wipes it.
 */
#include "access/PasswordHash.h"

#include <sodium.h>

#include <QByteArray>
#include <array>
#include <new>
#include <stdexcept>

namespace auth {
namespace {

// libsodium's interactive limits: a login waits for one verification only.
constexpr unsigned long long kOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
// The limits apply to new hashes only: crypto_pwhash_str records them in its result and
// verification reads them from there, so changing them leaves stored hashes usable.
constexpr size_t kMemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;

void ensureSodium() {
  // sodium_init gives 0 the first time, 1 when already done and -1 on failure. The static runs it
  // once, even with several threads arriving.
  static const bool ready = sodium_init() >= 0;
  if (!ready) throw std::runtime_error("libsodium could not be initialised");
}

// Wipes the UTF-8 copy of a password when it goes out of scope.
class SecretBytes {
 public:
  explicit SecretBytes(const QString& text) : bytes_(text.toUtf8()) {}
  ~SecretBytes() {
    if (!bytes_.isEmpty()) sodium_memzero(bytes_.data(), static_cast<size_t>(bytes_.size()));
  }
  SecretBytes(const SecretBytes&) = delete;
  SecretBytes& operator=(const SecretBytes&) = delete;
  const char* data() const { return bytes_.constData(); }
  unsigned long long size() const { return static_cast<unsigned long long>(bytes_.size()); }

 private:
  QByteArray bytes_;
};

const QString kHashPrefix = QStringLiteral("$argon2");

}  // namespace

QString hashPassword(const QString& password) {
  ensureSodium();
  const SecretBytes secret(password);
  std::array<char, crypto_pwhash_STRBYTES> out{};
  if (crypto_pwhash_str(out.data(), secret.data(), secret.size(), kOpsLimit, kMemLimit) != 0) throw std::bad_alloc();
  return QString::fromLatin1(out.data());
}

bool isHashedForm(const QString& stored) { return stored.startsWith(kHashPrefix); }

bool loginCheck(const QString& typed, const QString& stored) {
  if (stored.isEmpty()) return false;
  if (!isHashedForm(stored)) return typed == stored;
  const QByteArray hash = stored.toLatin1();
  // A hash string fits in crypto_pwhash_STRBYTES together with its closing zero, so a text this
  // long cannot be one.
  if (hash.size() >= static_cast<qsizetype>(crypto_pwhash_STRBYTES)) return false;
  ensureSodium();
  const SecretBytes secret(typed);
  return crypto_pwhash_str_verify(hash.constData(), secret.data(), secret.size()) == 0;
}

}  // namespace auth
