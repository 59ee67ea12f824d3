#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

// Keeps anything from being made in a folder for the life of the object, as
// on a read-only share: the immutable attribute for the superuser (whom
// permissions do not stop), a folder without write permission for anybody else.
// Under Wine, whose files are Linux files with Linux permissions, the attribute is set by
// the Linux program on the folder's Linux path.
class UnwritableFolder {
 public:
  explicit UnwritableFolder(const QString& folder) : folder_(folder) {
    if (chattr(QStringLiteral("+i"))) {
      how_ = How::Attribute;
    } else {
      permissions_ = QFile::permissions(folder_);
      if (QFile::setPermissions(folder_, QFileDevice::ReadOwner | QFileDevice::ExeOwner)) how_ = How::Permissions;
    }
  }
  ~UnwritableFolder() {
    if (how_ == How::Attribute) chattr(QStringLiteral("-i"));
    if (how_ == How::Permissions) QFile::setPermissions(folder_, permissions_);
  }
  UnwritableFolder(const UnwritableFolder&) = delete;
  UnwritableFolder& operator=(const UnwritableFolder&) = delete;
  // Whether nothing can be made in the folder now.
  bool works() const {
    QFile probe(folder_ + QStringLiteral("/probe"));
    if (!probe.open(QIODevice::WriteOnly)) return true;
    probe.remove();
    return false;
  }

 private:
  bool chattr(const QString& flag) const {
#ifdef Q_OS_WIN
    using UnixName = char* (*)(const wchar_t*);
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    void* found =
        kernel != nullptr ? reinterpret_cast<void*>(GetProcAddress(kernel, "wine_get_unix_file_name")) : nullptr;
    if (found == nullptr) return false;  // Windows itself
    const QString native = QDir::toNativeSeparators(folder_);
    char* unixName = reinterpret_cast<UnixName>(found)(reinterpret_cast<const wchar_t*>(native.utf16()));
    if (unixName == nullptr) return false;
    const QString unixPath = QString::fromUtf8(unixName);
    HeapFree(GetProcessHeap(), 0, unixName);
    return QProcess::execute(QStringLiteral("start.exe"), {QStringLiteral("/wait"), QStringLiteral("/unix"),
                                                           QStringLiteral("/usr/bin/chattr"), flag, unixPath}) == 0;
#else
    return QProcess::execute(QStringLiteral("chattr"), {flag, folder_}) == 0;
#endif
  }

  enum class How { None, Attribute, Permissions };
  QString folder_;
  How how_ = How::None;
  QFileDevice::Permissions permissions_;
};
