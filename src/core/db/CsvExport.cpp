#include "db/CsvExport.h"

#include "db/DbError.h"
#include "db/Schema.h"
#include "db/TDM.h"
#include "results/FloatText.h"

QString csvField(const QString& text) {
  const bool quote = text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) ||
                     text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
  if (!quote) return text;
  QString out = text;
  out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + out + QLatin1Char('"');
}

bool exportCsv(TDM& dm, const QString& table, QIODevice& out) {
  const TableDef* def = schema::byName(table);
  if (def == nullptr) throw DbError(QStringLiteral("Nie ma tabeli \"%1\".").arg(table));

  bool ok = out.write("\xEF\xBB\xBF") == 3;
  QStringList header;
  for (const QString& f : def->fields) header << csvField(f);
  ok = ok && out.write((header.join(QLatin1Char(',')) + QStringLiteral("\r\n")).toUtf8()) >= 0;

  QList<FieldType> types;
  for (const QString& f : def->fields) types << def->typeOf(f);
  QString line;
  dm.connection().forEachRow(
      QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
          .arg(def->fields.join(QStringLiteral(", ")), def->name, def->keyFields.join(QStringLiteral(", "))),
      {}, [&](const QVariantList& row) {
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
        ok = out.write(line.toUtf8()) >= 0;
      });
  return ok;
}
