#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <limits>
#include <utility>

#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/Schema.h"
#include "db/TTable.h"

// Rows written straight into the program's tables for a test: each searchable
// text with its hidden case-folded copy beside it, as the stores write them,
// and the table objects told afterwards.
namespace tablerows {

using Fields = QList<std::pair<QString, QVariant>>;

// A number given as text is stored as a number, an empty one as no value.
inline QVariant stored(const TableDef& def, const QString& field, const QVariant& value) {
  const FieldType type = def.typeOf(field);
  if (type == FieldType::Text) return textValue(value.isNull() ? QString() : value.toString());
  if (value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty())) return {};
  if (value.typeId() != QMetaType::QString) return value;
  bool ok = false;
  if (type == FieldType::Integer) {
    const qlonglong n = value.toLongLong(&ok);
    return ok ? QVariant(n) : value;
  }
  const double d = value.toDouble(&ok);
  return ok ? QVariant(d) : value;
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

// The rows a table object shows, in its order: the key fields, then `fields`.
inline QList<QVariantList> shown(TTable& t, const QStringList& fields = {}) {
  return t.pages().rowsNear({}, KeysetPageReader::Direction::Forward, 0, std::numeric_limits<int>::max(), fields);
}

// The values of the first field of the rows a table shows (the person's Id, a result's Id).
inline QStringList shownKeys(TTable& t) {
  QStringList out;
  for (const QVariantList& row : shown(t)) out << row.value(0).toString();
  return out;
}

// The positions of the rows a table shows, in its order.
inline QList<TBookmark> shownMarks(TTable& t) {
  QList<TBookmark> out;
  const qsizetype keys = t.definition().keyFields.size();
  for (const QVariantList& row : shown(t)) out << TBookmark{row.mid(0, keys)};
  return out;
}

// Makes the table's first (or last) shown row current; false when it shows none.
inline bool goToEnd(TTable& t, bool last) {
  const std::optional<QVariantList> key = t.pages().keyNear(std::nullopt, last);
  return key && t.gotoBookmark(TBookmark{*key});
}
inline bool goFirst(TTable& t) { return goToEnd(t, false); }
inline bool goLast(TTable& t) { return goToEnd(t, true); }

}  // namespace tablerows
