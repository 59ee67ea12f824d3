#pragma once

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>

#ifdef Q_OS_WIN
#include <windows.h>

// Keeps a file from being deleted or moved for the life of the object, as
// another program does on Windows: it holds the file open and lets others
// only read it.
class Undeletable {
 public:
  explicit Undeletable(const QString& path)
      : handle_(CreateFileW(reinterpret_cast<const wchar_t*>(path.utf16()), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~Undeletable() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  Undeletable(const Undeletable&) = delete;
  Undeletable& operator=(const Undeletable&) = delete;
  bool works() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

#else

// Keeps a file from being deleted for the life of the object: the immutable
// attribute for the superuser (who may delete anything else), a read-only
// folder for anybody else.
class Undeletable {
 public:
  explicit Undeletable(const QString& path) : path_(path) {
    if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path_}) == 0) {
      how_ = How::Attribute;
      return;
    }
    const QString folder = QFileInfo(path_).absolutePath();
    folderPermissions_ = QFile::permissions(folder);
    if (QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner)) how_ = How::Folder;
  }
  ~Undeletable() {
    if (how_ == How::Attribute) QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path_});
    if (how_ == How::Folder) QFile::setPermissions(QFileInfo(path_).absolutePath(), folderPermissions_);
  }
  Undeletable(const Undeletable&) = delete;
  Undeletable& operator=(const Undeletable&) = delete;
  // Whether the file really cannot be deleted now.
  bool works() const {
    if (how_ == How::None) return false;
    QFile probe(path_ + QStringLiteral(".probe"));
    return !probe.open(QIODevice::WriteOnly) || how_ == How::Attribute;
  }

 private:
  enum class How { None, Attribute, Folder };
  QString path_;
  How how_ = How::None;
  QFileDevice::Permissions folderPermissions_;
};

#endif
