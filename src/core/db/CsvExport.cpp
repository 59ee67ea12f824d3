#include "db/CsvExport.h"

#include <QDateTime>
#include <QLocale>

#include "db/DbError.h"
#include "db/Schema.h"
#include "db/TDM.h"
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
  const bool quote = out.contains(QLatin1Char(',')) || out.contains(QLatin1Char('"')) ||
                     out.contains(QLatin1Char('\r')) || out.contains(QLatin1Char('\n'));
  if (!quote) return out;
  out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + out + QLatin1Char('"');
}

bool writeAll(QIODevice& out, const QByteArray& bytes) { return out.write(bytes) == bytes.size(); }

namespace {

// The header of `def`'s fields, then every row the query answers, as CSV.
bool writeCsv(TDM& dm, const TableDef& def, const QString& sql, const QVariantList& values, QIODevice& out) {
  bool ok = writeAll(out, QByteArrayLiteral("\xEF\xBB\xBF"));
  QStringList header;
  for (const QString& f : def.fields) header << csvField(f);
  ok = ok && writeAll(out, (header.join(QLatin1Char(',')) + QStringLiteral("\r\n")).toUtf8());

  QList<FieldType> types;
  for (const QString& f : def.fields) types << def.typeOf(f);
  QString line;
  dm.connection().forEachRow(sql, values, [&](const QVariantList& row) {
    if (!ok) return;
    line.clear();
    for (int i = 0; i < row.size(); ++i) {
      if (i > 0) line += QLatin1Char(',');
      const QVariant& v = row[i];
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

bool exportCsv(TDM& dm, const QString& table, QIODevice& out) {
  const TableDef* def = schema::byName(table);
  if (def == nullptr) throw DbError(QStringLiteral("Nie ma tabeli \"%1\".").arg(table));
  return writeCsv(
      dm, *def,
      QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
          .arg(def->fields.join(QStringLiteral(", ")), def->name, def->keyFields.join(QStringLiteral(", "))),
      {}, out);
}

bool exportJournalCsv(TDM& dm, const JournalFilter& filter, QIODevice& out) {
  const TableDef& def = schema::journal();
  QStringList conditions;
  QVariantList values;
  if (filter.since.isValid()) {
    // Import times are kept in UTC; the day starts at local midnight.
    conditions << QStringLiteral("Zaimportowano >= ?");
    values << filter.since.startOfDay().toUTC().toString(Qt::ISODateWithMs);
  }
  if (filter.mixupsOnly) conditions << QStringLiteral("Pomylka <> ''");
  const QString where =
      conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
  return writeCsv(dm, def,
                  QStringLiteral("SELECT %1 FROM journal%2 ORDER BY Zaimportowano DESC, Lp DESC")
                      .arg(def.fields.join(QStringLiteral(", ")), where),
                  values, out);
}
