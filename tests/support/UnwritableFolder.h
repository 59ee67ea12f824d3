#pragma once

#include <QFile>
#include <QProcess>
#include <QString>

// Keeps anything from being made in a folder for the life of the object, as
// on a read-only share: the immutable attribute for the superuser (whom
// permissions do not stop), a folder without write permission for anybody else.
class UnwritableFolder {
 public:
  explicit UnwritableFolder(const QString& folder) : folder_(folder) {
    if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), folder_}) == 0) {
      how_ = How::Attribute;
    } else {
      permissions_ = QFile::permissions(folder_);
      if (QFile::setPermissions(folder_, QFileDevice::ReadOwner | QFileDevice::ExeOwner)) how_ = How::Permissions;
    }
  }
  ~UnwritableFolder() {
    if (how_ == How::Attribute) QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), folder_});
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
  enum class How { None, Attribute, Permissions };
  QString folder_;
  How how_ = How::None;
  QFileDevice::Permissions permissions_;
};
