/*
 * Both exports hand writeCsv a function that feeds it rows, so one routine writes the header and
 * the records. Each row passes from the database callback through one reused line buffer to the
 * device. A failed write is kept in a flag that becomes the answer, while exceptions from the row
 * source pass through uncaught.
 */
#include "db/CsvExport.h"

#include <QLocale>

#include "db/DbError.h"
#include "db/Schema.h"
#include "results/FloatText.h"

QString csvField(const QString& text) {
  QString out = text;
  // A cell a spreadsheet would run as a formula becomes text; numbers such
  // as -1 or +3 stay numbers.
  static const QString formulaStarts = QStringLiteral("=+-@\t\r");
  if (!out.isEmpty() && formulaStarts.contains(out.front())) {
    bool number = false;
    QLocale::c().toDouble(out, &number);
    if (!number) out.prepend(QLatin1Char('\''));
  }
  // Looked at after the apostrophe is added, so that it lands inside the quotes: =A1,"x" becomes
  // "'=A1,""x""".
  const bool quote = out.contains(QLatin1Char(',')) || out.contains(QLatin1Char('"')) ||
                     out.contains(QLatin1Char('\r')) || out.contains(QLatin1Char('\n'));
  if (!quote) return out;
  out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + out + QLatin1Char('"');
}

bool writeAll(QIODevice& out, const QByteArray& bytes) { return out.write(bytes) == bytes.size(); }

namespace {

// The header of `def`'s fields, then every row `rows` gives, as CSV.
bool writeCsv(const TableDef& def, const std::function<void(const ExportRow&)>& rows, QIODevice& out) {
  bool ok = writeAll(out, QByteArrayLiteral("\xEF\xBB\xBF"));
  QStringList header;
  for (const QString& f : def.fields) header << csvField(f);
  ok = ok && writeAll(out, (header.join(QLatin1Char(',')) + QStringLiteral("\r\n")).toUtf8());

  // Looked up by column position below, so rows must come in the order of def.fields and be no
  // longer than it.
  QList<FieldType> types;
  for (const QString& f : def.fields) types << def.typeOf(f);
  QString line;
  rows([&](const QVariantList& row) {
    // The callback cannot stop the row source; after a failed write the remaining rows are still
    // read, but skipped.
    if (!ok) return;
    line.clear();
    for (int i = 0; i < row.size(); ++i) {
      if (i > 0) line += QLatin1Char(',');
      const QVariant& v = row[i];
      // The comma is already written, so NULL leaves an empty field, the same as empty text.
      if (v.isNull()) continue;
      // Floating-point values read as the command-line tool writes them elsewhere.
      if (types[i] == FieldType::Float && v.typeId() == QMetaType::Double)
        line += floatText(static_cast<float>(v.toDouble()));
      else
        line += csvField(v.toString());
    }
    line += QStringLiteral("\r\n");
    ok = writeAll(out, line.toUtf8());
  });
  return ok;
}

}  // namespace

bool exportCsv(DbConnection& db, const QString& table, QIODevice& out) {
  const TableDef* def = schema::byName(table);
  if (def == nullptr) throw DbError(QStringLiteral("Nie ma tabeli \"%1\".").arg(table));
  return writeCsv(
      *def, [&](const ExportRow& row) { forEachTableRow(db, *def, row); }, out);
}

bool exportJournalCsv(DbConnection& db, const JournalFilter& filter, QIODevice& out) {
  return writeCsv(
      schema::journal(), [&](const ExportRow& row) { forEachJournalRow(db, filter, row); }, out);
}
