/*
 * Builds the text in one pass: every value is escaped straight into one shared UTF-16 buffer,
 * which is turned into UTF-8 once at the end.
 */
#include "db/CopyText.h"

#include <QString>

namespace {

void appendValue(QString& out, const QVariant& v) {
  if (v.isNull()) {
    out += QLatin1String("\\N");
    return;
  }
  const QString text = v.toString();
  qsizetype copied = 0;
  // Plain stretches are copied whole: for a, tab, b the a goes out at i = 1, and copied = 2 leaves
  // b for the append after the loop.
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c != u'\\' && c != u'\t' && c != u'\n' && c != u'\r') continue;
    out += QStringView(text).mid(copied, i - copied);
    copied = i + 1;
    out += c == u'\\'   ? QLatin1String("\\\\")
           : c == u'\t' ? QLatin1String("\\t")
           : c == u'\n' ? QLatin1String("\\n")
                        : QLatin1String("\\r");
  }
  out += QStringView(text).mid(copied);
}

}  // namespace

QByteArray copytext::rows(const std::vector<QVariantList>& rows) {
  QString out;
  out.reserve(static_cast<qsizetype>(rows.size()) * 256);
  for (const QVariantList& row : rows) {
    for (qsizetype i = 0; i < row.size(); ++i) {
      if (i > 0) out += QLatin1Char('\t');
      appendValue(out, row[i]);
    }
    out += QLatin1Char('\n');
  }
  return out.toUtf8();
}
