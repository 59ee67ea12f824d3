/*
 * Lists the .txt files whose names are not UTF-8 by reading the folder through the system's own
 * calls, below Qt. Names stay raw bytes while they are picked and sorted, and become text only at
 * the end, when shownName walks each one with characterLength to tell whole characters from stray
 * bytes. The Windows build returns an empty list.
 */
#include "results/UnreadableNames.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <vector>

#ifndef Q_OS_WIN
#include <dirent.h>
#include <sys/stat.h>
#endif

namespace {

// Decoding puts U+FFFD for a broken sequence, which encodes back to other bytes, so the round trip
// differs.
[[maybe_unused]] bool isUtf8(const QByteArray& bytes) { return QString::fromUtf8(bytes).toUtf8() == bytes; }

// The length of the UTF-8 character at `at`, or 0 when none starts there.
[[maybe_unused]] qsizetype characterLength(const QByteArray& bytes, qsizetype at) {
  // Past the end reads as 0, below every lower bound, so a character cut short by the end of the
  // name is refused.
  const auto byte = [&](qsizetype i) { return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0u; };
  const unsigned lead = byte(at);
  if (lead < 0x80) return 1;
  qsizetype length = 0;
  unsigned low = 0x80, high = 0xBF;  // the bounds of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // A narrower second byte keeps out overlong spellings: E0 80 80 would be U+0000 in three
    // bytes.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (qsizetype i = 2; i < length; ++i)
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
  return length;
}

// The name as it can be shown: its UTF-8 characters, and \xHH for each other byte.
[[maybe_unused]] QString shownName(const QByteArray& bytes) {
  QString shown;
  for (qsizetype i = 0; i < bytes.size();) {
    if (const qsizetype n = characterLength(bytes, i); n > 0) {
      shown += QString::fromUtf8(bytes.mid(i, n));
      i += n;
    } else {
      shown += QStringLiteral("\\x") +
               QString::number(static_cast<unsigned char>(bytes[i]), 16).toUpper().rightJustified(2, QLatin1Char('0'));
      // One byte only, so that the next is tried as a start: in 61 C5 2E the C5 lacks its second
      // byte, and the full stop after it is still kept.
      ++i;
    }
  }
  return shown;
}

}  // namespace

QStringList resultFilesWithUnreadableNames(const QString& folder) {
  QStringList paths;
#ifndef Q_OS_WIN
  const QByteArray where = QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder);
  DIR* dir = opendir(where.constData());
  // A folder that cannot be opened gives the same empty list as one without such files.
  if (dir == nullptr) return paths;
  std::vector<QByteArray> names;
  while (const dirent* entry = readdir(dir)) {
    const QByteArray name(entry->d_name);
    if (isUtf8(name) || !name.toLower().endsWith(".txt")) continue;
    struct stat st;
    // Followed through links, as Qt's listing of files follows them.
    if (stat((where + '/' + name).constData(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    names.push_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  const QDir shown(folder);
  for (const QByteArray& name : names) paths << shown.filePath(shownName(name));
#else
  Q_UNUSED(folder);
#endif
  return paths;
}
