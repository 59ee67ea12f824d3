// On Windows the database holds children's data just as on Linux: what the
// program makes of it is for the user alone, by the access list of each new
// file and folder (where Linux has modes 0600 and 0700). The system itself
// and the computer's administrators are let into every user's files on
// Windows; nobody else may be: not Everyone, not the Users of the computer,
// not every signed-in user.

#include <gtest/gtest.h>

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <windows.h>
// after windows.h
#include <aclapi.h>
#include <sddl.h>

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "db/Storing.h"
#include "db/TDM.h"
#include "support/TestEnvironment.h"

namespace {

QString sidText(PSID sid) {
  LPWSTR text = nullptr;
  if (!ConvertSidToStringSidW(sid, &text)) return QStringLiteral("<unknown>");
  const QString out = QString::fromWCharArray(text);
  LocalFree(text);
  return out;
}

QString currentUser() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  QByteArray buffer(qsizetype(size), '\0');
  QString out;
  if (GetTokenInformation(token, TokenUser, buffer.data(), size, &size))
    out = sidText(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid);
  CloseHandle(token);
  return out;
}

// Everyone the file's access list lets in.
QStringList allowed(const QString& path) {
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const QString native = QDir::toNativeSeparators(path);
  if (GetNamedSecurityInfoW(reinterpret_cast<LPCWSTR>(native.utf16()), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                            nullptr, nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS)
    return {QStringLiteral("<unreadable>")};
  QStringList sids;
  if (dacl == nullptr) sids << QStringLiteral("<everyone: no access list>");
  for (DWORD i = 0; dacl != nullptr && i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    if (!GetAce(dacl, i, &ace)) continue;
    if (static_cast<ACE_HEADER*>(ace)->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
    auto* allowedAce = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    if (allowedAce->Mask != 0) sids << sidText(&allowedAce->SidStart);
  }
  LocalFree(descriptor);
  sids.removeDuplicates();
  return sids;
}

// Those let in who are not the user, the system or the administrators.
QStringList others(const QString& path, const QString& user) {
  QStringList out = allowed(path);
  out.removeAll(user);
  out.removeAll(QStringLiteral("S-1-5-18"));      // the system
  out.removeAll(QStringLiteral("S-1-5-32-544"));  // the administrators
  return out;
}

TEST(PrivateFilesWindows, ANewDatabaseAndItsNewFoldersLetInTheUserAlone) {
  TestEnvironment env;
  const QString folder = env.root() + QStringLiteral("/Dokumenty szkoły/baza");
  const QString path = folder + QStringLiteral("/orbanta.sqlite");
  const QString user = currentUser();
  ASSERT_FALSE(user.isEmpty());
  {
    TDM dm(path);
    TPerson p;
    p.Imie = QStringLiteral("Jan");
    p.Nazwisko = QStringLiteral("Kowalski");
    p.PESEL = QStringLiteral("85010112345");
    ASSERT_TRUE(findOrAddPerson(dm.connection(), p));
    // The engine makes the -wal and -shm files itself; Windows gives them
    // the inheritable access list of their folder, which for a folder the
    // program made is the user's alone. (Wine gives files an access list of
    // their Unix mode instead, so they are not checked here.)
    EXPECT_EQ(others(path, user), QStringList());
  }
  EXPECT_EQ(others(folder, user), QStringList());
  EXPECT_EQ(others(QFileInfo(folder).path(), user), QStringList());
  EXPECT_TRUE(allowed(path).contains(user)) << allowed(path).join(QLatin1Char(' ')).toStdString();
}

}  // namespace

#endif
