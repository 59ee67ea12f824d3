// What clang-format would change, asked of clang-format itself in one run
// over the tracked files (--dry-run names each place it would change).

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <filesystem>

#include "style/StyleRules.h"

namespace style {

namespace {

// The tracked C++ files; a tree that is no git checkout (an unpacked source
// archive) has all its files checked.
QStringList trackedFiles(const std::string& root) {
  QProcess git;
  git.setWorkingDirectory(QString::fromStdString(root));
  git.start(QStringLiteral("git"), {QStringLiteral("ls-files"), QStringLiteral("-z"), QStringLiteral("--"),
                                    QStringLiteral("*.cpp"), QStringLiteral("*.h")});
  if (git.waitForFinished(60000) && git.exitStatus() == QProcess::NormalExit && git.exitCode() == 0) {
    QStringList files = QString::fromUtf8(git.readAllStandardOutput()).split(QChar(0), Qt::SkipEmptyParts);
    // A tracked file deleted in the worktree and not yet committed is no file to format.
    files.removeIf(
        [&](const QString& f) { return !std::filesystem::exists(std::filesystem::path(root) / f.toStdString()); });
    return files;
  }
  QStringList files;
  for (const std::string& f : sourceFiles(root)) files << QString::fromStdString(f);
  return files;
}

}  // namespace

std::vector<Violation> unformatted(const std::string& root, const std::string& clangFormat, std::string* error) {
  QProcess version;
  version.start(QString::fromStdString(clangFormat), {QStringLiteral("--version")});
  const bool ran = version.waitForFinished(60000) && version.exitStatus() == QProcess::NormalExit;
  const QString said = QString::fromUtf8(version.readAllStandardOutput()).trimmed();
  // Other versions lay some code out otherwise; the tree is kept as Debian 12's clang-format 14 lays it out.
  if (!ran || !said.contains(QLatin1String("version 14."))) {
    *error = clangFormat + " is not clang-format 14 (" + (ran ? said.toStdString() : std::string("not found")) +
             "): scripts/install-deps.sh installs it";
    return {};
  }
  std::vector<Violation> found;
  QProcess format;
  format.setWorkingDirectory(QString::fromStdString(root));
  format.setProcessChannelMode(QProcess::MergedChannels);
  format.start(QString::fromStdString(clangFormat),
               QStringList{QStringLiteral("--dry-run"), QStringLiteral("--style=file")} + trackedFiles(root));
  if (!format.waitForFinished(600000) || format.exitStatus() != QProcess::NormalExit) {
    *error = "clang-format did not finish";
    return {};
  }
  static const QRegularExpression place(QStringLiteral("^(.+):(\\d+):\\d+: warning: code should be clang-formatted"),
                                        QRegularExpression::MultilineOption);
  QString last;
  for (auto m = place.globalMatch(QString::fromUtf8(format.readAll())); m.hasNext();) {
    const QRegularExpressionMatch one = m.next();
    if (one.captured(1) == last) continue;  // the first place of each file
    last = one.captured(1);
    found.push_back({last.toStdString(), one.captured(2).toInt(), "clang-format would change it", {}});
  }
  return found;
}

}  // namespace style
