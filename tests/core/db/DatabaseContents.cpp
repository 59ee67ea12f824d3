#include "DatabaseContents.h"

#include <algorithm>

#include "RawDb.h"
#include "db/Dialect.h"

namespace {

bool onServer(const QString& alias) { return dialect::engineOf(alias) == dialect::Engine::PostgreSQL; }

QString line(const QVariantList& row) {
  QStringList cells;
  for (const QVariant& v : row)
    cells << (v.isNull() ? QStringLiteral("<null>")
                         : QString::fromLatin1(v.typeName()) + QLatin1Char(':') + v.toString());
  return cells.join(QLatin1Char('|'));
}

QStringList lines(const QString& title, const QList<QVariantList>& rows) {
  QStringList out;
  for (const QVariantList& r : rows) out << title + QLatin1Char(' ') + line(r);
  return out;
}

QStringList tables(RawDb& raw, const QString& alias) {
  QStringList out;
  for (const QVariantList& r : raw.rows(dialect::tableNamesSql(dialect::engineOf(alias)))) out << r.value(0).toString();
  std::sort(out.begin(), out.end());
  return out;
}

// What names the server's objects of the database's own schema.
const char kOwnSchema[] = "n.nspname = current_schema()";

QStringList serverSchema(RawDb& raw) {
  QStringList out = lines(QStringLiteral("column"),
                          raw.rows(QStringLiteral("SELECT table_name, ordinal_position, column_name, data_type, "
                                                  "collation_name, is_nullable, column_default, is_identity "
                                                  "FROM information_schema.columns WHERE table_schema = "
                                                  "current_schema() ORDER BY 1, 2")));
  out += lines(QStringLiteral("index"), raw.rows(QStringLiteral("SELECT tablename, indexname, indexdef FROM pg_indexes "
                                                                "WHERE schemaname = current_schema() ORDER BY 2")));
  out += lines(QStringLiteral("trigger"),
               raw.rows(QStringLiteral("SELECT t.tgname, pg_get_triggerdef(t.oid) FROM pg_trigger t "
                                       "JOIN pg_class c ON c.oid = t.tgrelid JOIN pg_namespace n ON n.oid = "
                                       "c.relnamespace WHERE %1 AND NOT t.tgisinternal ORDER BY 1")
                            .arg(QLatin1String(kOwnSchema))));
  out += lines(QStringLiteral("function"),
               raw.rows(QStringLiteral("SELECT p.proname, p.prosrc FROM pg_proc p JOIN pg_namespace n "
                                       "ON n.oid = p.pronamespace WHERE %1 ORDER BY 1")
                            .arg(QLatin1String(kOwnSchema))));
  out += lines(QStringLiteral("constraint"),
               raw.rows(QStringLiteral("SELECT c.conname, pg_get_constraintdef(c.oid) FROM pg_constraint c "
                                       "JOIN pg_namespace n ON n.oid = c.connamespace WHERE %1 ORDER BY 1")
                            .arg(QLatin1String(kOwnSchema))));
  return out;
}

QStringList fileSchema(RawDb& raw, const QStringList& tableNames) {
  // The statements as given, which the engine keeps (an added column appended).
  QStringList out =
      lines(QStringLiteral("object"),
            raw.rows(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY 1, 2")));
  for (const QString& t : tableNames)
    out +=
        lines(QStringLiteral("column ") + t,
              raw.rows(QStringLiteral("SELECT cid, name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?) "
                                      "ORDER BY cid"),
                       {t}));
  return out;
}

}  // namespace

QStringList schemaOf(const QString& alias) {
  RawDb raw(alias);
  const QStringList names = tables(raw, alias);
  QStringList out = lines(QStringLiteral("table"), {QVariantList{names.join(QLatin1Char(' '))}});
  out += onServer(alias) ? serverSchema(raw) : fileSchema(raw, names);
  return out;
}

QStringList rowsOf(const QString& alias) {
  RawDb raw(alias);
  QStringList out;
  for (const QString& t : tables(raw, alias)) {
    // The server's mark of writes counts the transactions that wrote, which
    // differ with how the rows came; its row is there all the same.
    const QString columns = t == QLatin1String("changes") ? QStringLiteral("id") : QStringLiteral("*");
    QStringList rows = lines(t, raw.rows(QStringLiteral("SELECT %1 FROM %2").arg(columns, t)));
    std::sort(rows.begin(), rows.end());
    out += rows;
  }
  return out;
}
