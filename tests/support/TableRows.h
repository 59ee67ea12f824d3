#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <utility>

#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/Schema.h"

// Rows written straight into the program's tables for a test: each searchable
// text with its hidden case-folded copy beside it, as the stores write them,
// and the table objects told afterwards.
namespace tablerows {

using Fields = QList<std::pair<QString, QVariant>>;

inline QVariant stored(const TableDef& def, const QString& field, const QVariant& value) {
  if (def.typeOf(field) != FieldType::Text) return value.isNull() ? QVariant() : value;
  return textValue(value.isNull() ? QString() : value.toString());
}

// Adds one row of `table` with the fields given (the others stay empty).
inline void insert(DbConnection& db, const QString& table, const Fields& fields) {
  const TableDef* def = schema::byName(table);
  if (def == nullptr) throw DbError(QStringLiteral("no table ") + table);
  QStringList columns;
  QStringList marks;
  QVariantList values;
  for (const auto& [name, value] : fields) {
    const QString field = def->canonicalField(name);
    if (field.isEmpty()) throw DbError(QStringLiteral("no field ") + name);
    columns << field;
    values << stored(*def, field, value);
    if (def->foldColumns.contains(field)) {
      columns << def->foldColumns.value(field);
      values << textValue(schema::fold(value.toString()));
    }
  }
  for (qsizetype i = 0; i < columns.size(); ++i) marks << QStringLiteral("?");
  db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                 .arg(def->name, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
             values);
  db.changed();
}

// Sets fields of the row of `table` whose key fields equal `key`.
inline void update(DbConnection& db, const QString& table, const QVariantList& key, const Fields& fields) {
  const TableDef* def = schema::byName(table);
  if (def == nullptr) throw DbError(QStringLiteral("no table ") + table);
  QStringList sets;
  QVariantList values;
  for (const auto& [name, value] : fields) {
    const QString field = def->canonicalField(name);
    sets << field + QStringLiteral(" = ?");
    values << stored(*def, field, value);
    if (def->foldColumns.contains(field)) {
      sets << def->foldColumns.value(field) + QStringLiteral(" = ?");
      values << textValue(schema::fold(value.toString()));
    }
  }
  QStringList where;
  for (const QString& k : def->keyFields) where << k + QStringLiteral(" = ?");
  values += key;
  db.execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                 .arg(def->name, sets.join(QStringLiteral(", ")), where.join(QStringLiteral(" AND "))),
             values);
  db.changed();
}

}  // namespace tablerows
