/*
 * Writes bytes and messages to the standard streams and escapes control characters, for example
 * ESC (0x1b) as \x1b.
 */
#include "Output.h"

#include <cstdio>

bool writeStandardOutput(const QByteArray& bytes) {
  const size_t size = static_cast<size_t>(bytes.size());
  const bool written = size == 0 || std::fwrite(bytes.constData(), 1, size, stdout) == size;
  // The write goes through a buffer, so a full disk may show only at the flush; it runs first,
  // even after a short write.
  return std::fflush(stdout) == 0 && written && !std::ferror(stdout);
}

QString printable(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u == u'\n') {
      out += QStringLiteral("\\n");
    } else if (u == u'\r') {
      out += QStringLiteral("\\r");
    } else if (u == u'\t') {
      out += QStringLiteral("\\t");
    } else if (u < 0x20 || (u >= 0x7f && u < 0xa0)) {
      out += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
    } else {
      out += c;
    }
  }
  return out;
}

void printError(const QString& line) {
  const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
}
