/*
 * Pages through the reader by key, starting each page after the last key of the one before, and
 * writes each row as one line; a refused write ends the paging.
 */
#include "db/TableCsv.h"

#include "db/CsvExport.h"
#include "db/KeysetPageReader.h"
#include "results/FloatText.h"

bool exportVisibleCsv(KeysetPageReader& reader, QIODevice& out) {
  constexpr int kPage = 1000;
  const TableDef& def = reader.definition();
  bool ok = writeAll(out, QByteArrayLiteral("\xEF\xBB\xBF"));
  QStringList header;
  for (const QString& f : def.fields) header << csvField(f);
  ok = ok && writeAll(out, (header.join(QLatin1Char(',')) + QStringLiteral("\r\n")).toUtf8());

  const qsizetype keys = def.keyFields.size();
  TBookmark after;
  QString line;
  while (ok) {
    const QList<QVariantList> rows = reader.rowsNear(after, KeysetPageReader::Direction::Forward, 0, kPage, def.fields);
    for (const QVariantList& row : rows) {
      line.clear();
      // The key values lead each row, so with two keys row[2] belongs to def.fields[0].
      for (qsizetype i = keys; i < row.size(); ++i) {
        if (i > keys) line += QLatin1Char(',');
        const QVariant& v = row[i];
        if (v.isNull()) continue;
        if (def.typeOf(def.fields[i - keys]) == FieldType::Float && v.typeId() == QMetaType::Double)
          line += floatText(static_cast<float>(v.toDouble()));
        else
          line += csvField(v.toString());
      }
      line += QStringLiteral("\r\n");
      ok = ok && writeAll(out, line.toUtf8());
    }
    // A short page is the last one; exactly 2000 rows take a third, empty read, which stops here
    // before rows.last() could run on an empty list.
    if (rows.size() < kPage) break;
    after = TBookmark{rows.last().mid(0, keys)};
  }
  return ok;
}
