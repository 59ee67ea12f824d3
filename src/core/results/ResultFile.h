#pragma once

#include <QIODevice>
#include <QString>
#include <optional>

#include "results/FileStamp.h"

// Reading result files: Windows-1250 text of which only the first line
// matters.

// The longest first line read, in bytes. Real result lines are a few hundred
// bytes; anything near this bound is not a result file.
inline constexpr qint64 kMaxFirstLineBytes = 1 << 20;

// Reads the first line of a result file (Windows-1250, lines end at CR LF, LF
// or CR), decoded to QString. Answers nullopt when the file cannot be read or
// its first line is longer than kMaxFirstLineBytes (error text in *error); ""
// for a file without text. The file is read in chunks up to the first line
// end, never whole.
std::optional<QString> readFirstLine(const QString& path, QString* error = nullptr);

// The same from an open device, with the bound on the line length given.
std::optional<QString> readFirstLine(QIODevice& device, QString* error = nullptr,
                                     qint64 maxLineBytes = kMaxFirstLineBytes);

// What an import needs of a result file, read with the file opened once.
struct ResultFileStart {
  QString firstLine;
  QString dateText;  // as fileDateText() gives it
  FileStamp stamp;   // the file as it was when reading began
  QString sha256;    // hex SHA-256 of the bytes read: the whole file, as sha256sum gives it
  // How many bytes were read and hashed: the stamp's size, unless the file
  // was written to while it was read (its stamp then no longer matches it).
  qint64 size = 0;
  // The digest earlier versions kept for a file of over 1 MiB (of its start
  // only); empty when it is `sha256`. Looked up in the journal, never written.
  QString earlierSha256;
  // The first bytes read, up to kKeptStartBytes: a file stored while it was
  // shorter is known by them even when it is gone by the time of the store.
  QByteArray start;
};

// How many of a file's first bytes its ResultFileStart keeps: a result file
// whole, with room to grow, and little memory for a batch's files read ahead.
inline constexpr qsizetype kKeptStartBytes = 8 * 1024;
// Fails (nullopt, error text in *error) exactly when readFirstLine() does.
std::optional<ResultFileStart> readResultFileStart(const QString& path, QString* error = nullptr);

// The hex SHA-256 of the first `bytes` bytes of the file at `path` as it is
// now; empty when it has fewer or cannot be read.
QString sha256OfStart(const QString& path, qint64 bytes);
// The same of a file read with readResultFileStart(): from the bytes kept of
// it when they are enough, else from the file as it is now.
QString sha256OfStart(const QByteArray& kept, const QString& path, qint64 bytes);

// The file date text: yyyy-MM-dd of the file's last modification in local
// time, or "ERROR" when the file cannot be opened for reading.
QString fileDateText(const QString& path);
