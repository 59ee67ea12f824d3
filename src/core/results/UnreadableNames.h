#pragma once

#include <QString>
#include <QStringList>

// Result files that no QString path can name. On Linux a file name is any
// bytes, and Qt takes names as UTF-8: a name that is not (written under
// another code page, "z\xFF\xFEzly.txt") is left out of every Qt listing and
// cannot be opened through one, so such a file would be passed over without
// a word. Windows names are UTF-16 and never fall here.

// The *.txt files of `folder` (any letter case, hidden ones too, as the
// program's file list takes them) whose names are not UTF-8, sorted by their
// bytes, each as a path within the folder with every byte that is not part
// of a UTF-8 character written as \xHH. Empty on Windows.
QStringList resultFilesWithUnreadableNames(const QString& folder);
