/*
 * Checks which password is in force at start-up and what gets written to the settings when it is
 * loaded or changed. Each case builds a TestEnvironment, prepares the settings file in it, calls
 * loadStoredPassword or storeNewPassword, and then compares the returned value with what is really
 * stored. Failures to read or write are provoked by putting a folder where a file belongs, or the
 * reverse. The returned value has to be usable for loginCheck even when writing failed.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <stdexcept>

#include "access/PasswordHash.h"
#include "access/StoredPassword.h"
#include "settings/Settings.h"
#include "support/Platform.h"
#include "support/TestEnvironment.h"

using auth::loadStoredPassword;
using auth::loginCheck;
using auth::storeNewPassword;
using State = settings::StoredPasswordEntry::State;

namespace {

const QString kInitial = QStringLiteral("INITPASS");

QString programFile(const TestEnvironment& env) { return env.configDir() + QStringLiteral("/Zorvenia/Orbanta.conf"); }

void writeProgramFile(const TestEnvironment& env, const char* content) { env.writeProgramSettings(content); }

QByteArray readProgramFile(const TestEnvironment& env) { return env.readProgramSettings(); }

#ifdef Q_OS_WIN
// A key under HKEY_CURRENT_USER is the user's alone.
bool ownerOnly(const QString&) { return true; }
#else
// Passes only if no group or other bit is set and the owner can both read and write: mode 0600
// passes, 0640 fails on the group read bit.
bool ownerOnly(const QString& file) {
  const QFile::Permissions p = QFileInfo(file).permissions();
  const QFile::Permissions others =
      QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
  return (p & others) == 0 && (p & QFile::ReadOwner) && (p & QFile::WriteOwner);
}
#endif

// The stored value as a fresh reader sees it; empty unless it is a text.
QString storedText() {
  // Reads through settings and not through loadStoredPassword, which would itself write a hash
  // when none is stored and so hide a missing write.
  const settings::StoredPasswordEntry e = settings::readStoredPasswordEntry();
  return e.state == State::Text ? e.text : QString();
}

}  // namespace

// Missing key, key without "PASS" and an empty "PASS": the initial password
// is in force and its hash is written.
TEST(StoredPassword, SeedsTheHashedInitialPasswordWhenNoneIsStored) {
  struct Case {
    const char* what;
    const char* fileContent;  // nullptr: no file, so no key
  };
  const Case cases[] = {
      {"no key", nullptr},
      {"key without PASS", "[General]\nOTHER=1\n"},
      {"empty key file", ""},
      {"empty PASS", "[General]\nPASS=\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Declared inside the loop so that each case has its own environment and does not find the
    // hash seeded by the case before it.
    TestEnvironment env;
    // Tests the pointer, not the text: "" still creates an empty file, which is a different case
    // from having no file.
    if (c.fileContent) writeProgramFile(env, c.fileContent);

    const auth::LoadedPassword loaded = loadStoredPassword(kInitial);

    EXPECT_FALSE(loaded.writeFailed);
    EXPECT_TRUE(auth::isHashedForm(loaded.stored));
    EXPECT_TRUE(loginCheck(kInitial, loaded.stored));
    // An empty PASS must not turn into a login with an empty text.
    EXPECT_FALSE(loginCheck(QString(), loaded.stored));
    const QString written = storedText();
    // Each hashing uses a new salt, so equality shows that the very hash returned was written, not
    // a second one made from the same password.
    EXPECT_EQ(written, loaded.stored);
    EXPECT_FALSE(QString::fromUtf8(readProgramFile(env)).contains(kInitial));
    EXPECT_TRUE(ownerOnly(programFile(env)));
  }
}

TEST(StoredPassword, KeepsAStoredValueAsItIsAndWritesNothing) {
  const QString otherHash = auth::hashPassword(QStringLiteral("OTHER"));
  struct Case {
    const char* what;
    QString value;
  };
  const Case cases[] = {
      {"plain value of an older installation", QStringLiteral("LEGACY")},
      {"hashed form", otherHash},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestEnvironment env;
    ASSERT_TRUE(settings::writeStoredPassword(c.value));
    // Taken after the setup write, so the byte comparison at the end covers loading alone. It also
    // shows that a plain value is not converted to a hash on loading.
    const QByteArray before = readProgramFile(env);

    const auth::LoadedPassword loaded = loadStoredPassword(kInitial);

    EXPECT_FALSE(loaded.writeFailed);
    EXPECT_EQ(loaded.stored, c.value);
    // Once another password is stored, the initial one no longer opens the program.
    EXPECT_FALSE(loginCheck(kInitial, loaded.stored));
    EXPECT_EQ(readProgramFile(env), before);
  }
}

TEST(StoredPassword, UnreadableKeyLeavesTheInitialPasswordInForceWithoutWriting) {
  TestEnvironment env;
  QDir().mkpath(programFile(env));  // a folder where the file is expected

  const auth::LoadedPassword loaded = loadStoredPassword(kInitial);

  // False because no write was tried: an entry that cannot be read is not the same as a missing
  // one, and must not be replaced.
  EXPECT_FALSE(loaded.writeFailed);
  EXPECT_TRUE(loginCheck(kInitial, loaded.stored));
  EXPECT_TRUE(QFileInfo(programFile(env)).isDir());
}

TEST(StoredPassword, MissingKeyThatCannotBeWrittenLeavesTheInitialPasswordInForce) {
  SKIP_ON_WINDOWS("a settings file is made unwritable; the registry has no such file");
  TestEnvironment env;
  // A plain file takes the name of the settings folder, so there is no key to read and no place to
  // create one. Unlike an unreadable key, this leads to a write attempt, which fails.
  TestEnvironment::writeFile(env.configDir() + QStringLiteral("/Zorvenia"), "a file where a folder is expected");

  const auth::LoadedPassword loaded = loadStoredPassword(kInitial);

  EXPECT_TRUE(loaded.writeFailed);
  EXPECT_TRUE(loginCheck(kInitial, loaded.stored));
}

TEST(StoredPassword, RefusesAValueThatIsNotText) {
  TestEnvironment env;
  // QSettings splits an unquoted INI value at commas, so this reads as the two items A and B.
  writeProgramFile(env, "[General]\nPASS=A, B\n");  // a list, not a text
  // Falling back to the initial password here would put it in force over a value somebody has
  // stored.
  EXPECT_THROW(loadStoredPassword(kInitial), std::runtime_error);
}

TEST(StoredPassword, InitialPasswordMissingFromTheInstallation) {
  {
    SCOPED_TRACE("needed: nothing stored");
    TestEnvironment env;
    EXPECT_THROW(loadStoredPassword(std::nullopt), std::runtime_error);
    // An empty initial password counts as a missing one; otherwise the hash of an empty text would
    // be seeded.
    EXPECT_THROW(loadStoredPassword(QString()), std::runtime_error);
    // The refusal has to come before anything is written.
    EXPECT_FALSE(QFileInfo::exists(programFile(env)));
  }
  {
    SCOPED_TRACE("not needed: a password is stored");
    TestEnvironment env;
    ASSERT_TRUE(settings::writeStoredPassword(QStringLiteral("LEGACY")));
    // The initial password is needed only when nothing is stored, so its absence does not matter
    // here.
    EXPECT_EQ(loadStoredPassword(std::nullopt).stored, QStringLiteral("LEGACY"));
  }
}

TEST(StoredPassword, ANewPasswordIsWrittenHashedWithAFreshSalt) {
  TestEnvironment env;
  // Starts from an old plain value, so the checks below show that it is replaced and stops
  // working.
  ASSERT_TRUE(settings::writeStoredPassword(QStringLiteral("LEGACY")));

  const auth::ChangedPassword first = storeNewPassword(QStringLiteral("NOWE"));
  ASSERT_TRUE(first.written);
  EXPECT_EQ(storedText(), first.stored);
  EXPECT_TRUE(loginCheck(QStringLiteral("NOWE"), storedText()));
  EXPECT_FALSE(loginCheck(QStringLiteral("LEGACY"), storedText()));
  EXPECT_FALSE(readProgramFile(env).contains("NOWE"));
  EXPECT_TRUE(ownerOnly(programFile(env)));

  const auth::ChangedPassword second = storeNewPassword(QStringLiteral("NOWE"));
  ASSERT_TRUE(second.written);
  // The same password again still gives a new text, as its salt is new.
  EXPECT_NE(second.stored, first.stored);
  EXPECT_TRUE(loginCheck(QStringLiteral("NOWE"), storedText()));
}

TEST(StoredPassword, ANewPasswordThatCannotBeWrittenIsStillReturnedHashed) {
  SKIP_ON_WINDOWS("a settings file is made unwritable; the registry has no such file");
  TestEnvironment env;
  // mkpath makes a folder with the name of the settings file, so the write cannot succeed.
  QDir().mkpath(programFile(env));

  const auth::ChangedPassword changed = storeNewPassword(QStringLiteral("NOWE"));

  EXPECT_FALSE(changed.written);
  // The caller gets the new hash in spite of the failed write and can go on checking logins
  // against it.
  EXPECT_TRUE(loginCheck(QStringLiteral("NOWE"), changed.stored));
}

TEST(StoredPassword, TheInstallationShipsAnInitialPasswordOfEightCapitals) {
  const std::optional<QString> initial = settings::initialPassword();
  // An assertion and not an expectation, because the lines below dereference the optional.
  ASSERT_TRUE(initial.has_value()) << settings::installationFile().toStdString();
  EXPECT_EQ(initial->size(), 8);
  // The range admits only the 26 basic capitals; a Polish letter such as Ł (U+0141) lies above Z
  // and fails.
  for (const QChar c : *initial) EXPECT_TRUE(c >= QLatin1Char('A') && c <= QLatin1Char('Z')) << initial->toStdString();
}
