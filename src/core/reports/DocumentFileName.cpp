#include "reports/DocumentFileName.h"

#include <QDate>
#include <QStringList>

namespace reports {

namespace {

// Characters, not bytes: NTFS and ext4 both allow 255 UTF-16 units or
// bytes, and a Polish letter takes two bytes in UTF-8.
constexpr qsizetype kMaxStemLength = 100;

bool forbidden(QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f || QStringView(u"<>:\"/\\|?*").contains(c); }

// Windows opens the device, not a file, for these names with any extension.
bool reservedName(const QString& stem) {
  const QString base = stem.section(QLatin1Char('.'), 0, 0).trimmed().toUpper();
  static const QStringList devices{QStringLiteral("CON"), QStringLiteral("PRN"),    QStringLiteral("AUX"),
                                   QStringLiteral("NUL"), QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
  if (devices.contains(base)) return true;
  if (base.size() == 4 && (base.startsWith(QLatin1String("COM")) || base.startsWith(QLatin1String("LPT"))))
    return base[3] >= QLatin1Char('0') && base[3] <= QLatin1Char('9');
  return false;
}

QString trimEnds(QString text) {
  const auto drop = [](QChar c) { return c == QLatin1Char('.') || c.isSpace(); };
  qsizetype begin = 0;
  while (begin < text.size() && drop(text[begin])) ++begin;
  qsizetype end = text.size();
  while (end > begin && drop(text[end - 1])) --end;
  return text.mid(begin, end - begin);
}

}  // namespace

QString safeFileStem(const QString& stem, const QString& fallback) {
  QString out;
  out.reserve(stem.size());
  for (const QChar c : stem) {
    if (c.isSpace()) {
      if (!out.endsWith(QLatin1Char(' '))) out += QLatin1Char(' ');
    } else if (forbidden(c)) {
      out += QLatin1Char('_');
    } else {
      out += c;
    }
  }
  out = trimEnds(out);
  if (out.size() > kMaxStemLength) {
    // Never split a surrogate pair.
    qsizetype cut = kMaxStemLength;
    if (out[cut - 1].isHighSurrogate()) --cut;
    out = trimEnds(out.left(cut));
  }
  if (out.isEmpty()) return fallback;
  // The device name is what comes before the first dot.
  if (reservedName(out)) {
    const qsizetype dot = out.indexOf(QLatin1Char('.'));
    out.insert(dot < 0 ? out.size() : dot, QLatin1Char('_'));
  }
  return out;
}

QString personReportFileName(const QString& surname, const QString& firstName, const QString& program,
                             const QString& day) {
  QStringList parts;
  for (const QString& part : {surname, firstName, program})
    if (!part.trimmed().isEmpty()) parts << part.trimmed();
  // A day that could not be read is stored as a word, which names no day.
  if (QDate::fromString(day.trimmed(), Qt::ISODate).isValid()) parts << day.trimmed();
  return safeFileStem(parts.join(QLatin1Char(' ')), program) + QStringLiteral(".pdf");
}

}  // namespace reports
