#pragma once

#include <QString>

// The hashed form of a password and the login check. The hashed form is an
// Argon2id string from libsodium: algorithm, cost, a fresh random salt and the
// hash in one text. A plain password left by an older installation is still
// recognised and compared as it stands.
namespace auth {

// The hashed form of `password`, with a fresh salt every call.
// Throws std::bad_alloc when the hash cannot get its working memory.
QString hashPassword(const QString& password);

// True when `stored` is a hashed form rather than a plain password. Typed
// passwords never hold lower-case letters, so the lower-case algorithm prefix
// cannot be the start of a plain one.
bool isHashedForm(const QString& stored);

// Whether the typed text is the stored password: a hashed form matches when
// hashing `typed` with its salt gives its hash, a plain one when it equals
// `typed` exactly. An empty stored password matches nothing.
bool loginCheck(const QString& typed, const QString& stored);

}  // namespace auth
