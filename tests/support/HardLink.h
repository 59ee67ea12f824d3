#pragma once

#include <QString>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <unistd.h>
#include <QFile>
#endif

// Gives the file at `existing` a second name `added` (a hard link): one file
// reached by two names, neither of them a link to the other.
inline bool makeHardLink(const QString& existing, const QString& added) {
#ifdef Q_OS_WIN
  return CreateHardLinkW(reinterpret_cast<const wchar_t*>(added.utf16()),
                         reinterpret_cast<const wchar_t*>(existing.utf16()), nullptr) != 0;
#else
  return ::link(QFile::encodeName(existing).constData(), QFile::encodeName(added).constData()) == 0;
#endif
}
