#pragma once

#include <QByteArray>
#include <QString>

// Writing to the terminal or a pipe: every write is checked, and what comes
// from files or the database is made harmless for a terminal first.

// Writes `bytes` to standard output and flushes it; false on a failed or
// short write (a full disk, a closed pipe).
bool writeStandardOutput(const QByteArray& bytes);

// `text` with control characters (C0, DEL, C1) written as \n, \r, \t or
// \xNN, so a file name or value cannot move the cursor, clear the screen or
// fake a line of its own.
QString printable(const QString& text);

// Writes one line to standard error (already printable).
void printError(const QString& line);
