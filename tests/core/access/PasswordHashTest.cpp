/*
 * Checks how passwords are hashed, how a stored value is recognised as a hash, and how a typed
 * text is compared with either form. Hashes are made by hashPassword at run time and fed to the
 * other two functions, because a fresh salt makes their text different on each run. Stored plain
 * values must still log in, by exact comparison.
 */
#include <gtest/gtest.h>

#include <functional>

#include "access/PasswordHash.h"

using auth::hashPassword;
using auth::isHashedForm;
using auth::loginCheck;

namespace {

// A u8 literal is an array of char8_t in C++20 and does not convert to const char*, hence the
// cast.
QString s(const char8_t* text) { return QString::fromUtf8(reinterpret_cast<const char*>(text)); }

}  // namespace

TEST(PasswordHash, EveryHashHasItsOwnSaltAndBothVerify) {
  const QString a = hashPassword(s(u8"ZORVENIA"));
  const QString b = hashPassword(s(u8"ZORVENIA"));
  // Equal passwords give different texts, so hashing the typed text again and comparing strings
  // cannot work; loginCheck has to use the salt kept inside the stored value.
  EXPECT_NE(a, b);
  EXPECT_TRUE(a.startsWith(QStringLiteral("$argon2id$"))) << a.toStdString();
  EXPECT_FALSE(a.contains(QStringLiteral("ZORVENIA")));
  EXPECT_TRUE(loginCheck(s(u8"ZORVENIA"), a));
  EXPECT_TRUE(loginCheck(s(u8"ZORVENIA"), b));
}

TEST(PasswordHash, TellsAHashedFormFromAPlainValue) {
  struct Case {
    QString stored;
    bool hashed;
  };
  // The lower-case prefix with its dollar signs decides: the same word in capitals or without the
  // dollar signs counts as a plain value.
  const Case cases[] = {
      {hashPassword(s(u8"ABC")), true}, {s(u8"ZORVENIA"), false}, {s(u8""), false},
      {s(u8"$ARGON2ID$V=19"), false},  // what a typed (upper-cased) password could look like
      {s(u8"ARGON2ID"), false},
  };
  for (const Case& c : cases) EXPECT_EQ(isHashedForm(c.stored), c.hashed) << c.stored.toStdString();
}

TEST(PasswordHash, LoginCheckAgainstHashedAndPlainStoredPasswords) {
  const QString hashedAbc = hashPassword(s(u8"ABC"));
  const QString hashedPolish = hashPassword(s(u8"ŁÓDŹ"));
  struct Case {
    const char* what;
    QString typed;
    QString stored;
    bool match;
  };
  // A value that starts like a hash is never matched as plain text, so typing the hash itself
  // fails. A hash cut by four characters matches nothing, and an empty stored value refuses even
  // an empty typed text.
  const Case cases[] = {
      {"hash, same text", s(u8"ABC"), hashedAbc, true},
      {"hash, other letter case", s(u8"abc"), hashedAbc, false},
      {"hash, longer text", s(u8"ABCD"), hashedAbc, false},
      {"hash, prefix only", s(u8"AB"), hashedAbc, false},
      {"hash, empty text", s(u8""), hashedAbc, false},
      {"hash, the hash itself typed", hashedAbc, hashedAbc, false},
      {"hash, Polish letters", s(u8"ŁÓDŹ"), hashedPolish, true},
      {"hash, Polish letters in small", s(u8"łódź"), hashedPolish, false},
      {"plain, same text", s(u8"LEGACY"), s(u8"LEGACY"), true},
      {"plain, other letter case", s(u8"LEGACY"), s(u8"legacy"), false},
      {"plain in small letters, exact", s(u8"legacy"), s(u8"legacy"), true},
      {"plain, trailing space", s(u8"LEGACY "), s(u8"LEGACY"), false},
      {"empty stored, empty typed", s(u8""), s(u8""), false},
      {"empty stored, any typed", s(u8"X"), s(u8""), false},
      {"damaged hash", s(u8"ABC"), hashedAbc.left(hashedAbc.size() - 4), false},
      {"hash-like garbage", s(u8"ABC"), s(u8"$argon2id$nonsense"), false},
  };
  for (const Case& c : cases) EXPECT_EQ(loginCheck(c.typed, c.stored), c.match) << c.what;
}
