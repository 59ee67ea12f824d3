#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <limits>
#include <optional>
#include <utility>

#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/Schema.h"
#include "db/TableGridModel.h"
#include "results/FloatText.h"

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

// The rows a model shows, in its order: the key fields, then `fields`.
inline QList<QVariantList> shown(TableGridModel& m, const QStringList& fields = {}) {
  return m.reader().rowsNear({}, KeysetPageReader::Direction::Forward, 0, std::numeric_limits<int>::max(), fields);
}

// The values of the first field of the rows a model shows (the person's Id, a result's Id).
inline QStringList shownKeys(TableGridModel& m) {
  QStringList out;
  for (const QVariantList& row : shown(m)) out << row.value(0).toString();
  return out;
}

// The positions of the rows a model shows, in its order.
inline QList<TBookmark> shownMarks(TableGridModel& m) {
  QList<TBookmark> out;
  const qsizetype keys = m.definition().keyFields.size();
  for (const QVariantList& row : shown(m)) out << TBookmark{row.mid(0, keys)};
  return out;
}

// Makes the model's first (or last) shown row current; false when it shows none.
inline bool goToEnd(TableGridModel& m, bool last) {
  const std::optional<QVariantList> key = m.reader().keyNear(std::nullopt, last);
  return key && m.gotoBookmark(TBookmark{*key});
}
inline bool goFirst(TableGridModel& m) { return goToEnd(m, false); }
inline bool goLast(TableGridModel& m) { return goToEnd(m, true); }

// The record number of the current row: 1 for the first row shown, 0 when none is current.
inline int recNo(TableGridModel& m) { return m.currentRow() + 1; }

// The current row's field as stored; throws when no row is current or it is gone.
inline QVariant currentValue(TableGridModel& m, const QString& field) {
  const TableDef& def = m.definition();
  const QString f = m.reader().column(field);
  if (!m.current().isValid()) throw DbError(QStringLiteral("no current row of ") + def.name);
  QStringList where;
  for (const QString& k : def.keyFields) where << k + QStringLiteral(" = ?");
  const QList<QVariantList> rows = m.connection().select(
      QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(f, def.name, where.join(QStringLiteral(" AND "))),
      m.current().key);
  if (rows.isEmpty()) throw DbError(QStringLiteral("current row gone from ") + def.name);
  return rows.first().value(0);
}
inline QString currentText(TableGridModel& m, const QString& field) {
  const QVariant v = currentValue(m, field);
  if (v.isNull()) return QString::fromLatin1("");
  // A score as the program writes it, whatever the engine hands back.
  if (m.definition().typeOf(m.reader().column(field)) == FieldType::Float && v.typeId() != QMetaType::QString)
    return floatText(static_cast<float>(v.toDouble()));
  return v.toString();
}
inline int currentInt(TableGridModel& m, const QString& field) {
  const QVariant v = currentValue(m, field);
  if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty())) return 0;
  const std::optional<qlonglong> n = wholeNumber(v);
  if (!n || *n < std::numeric_limits<qint32>::min() || *n > std::numeric_limits<qint32>::max())
    throw DbError(QStringLiteral("no whole number in ") + field);
  return static_cast<int>(*n);
}

inline double currentFloat(TableGridModel& m, const QString& field) {
  const QVariant v = currentValue(m, field);
  if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty())) return 0.0;
  bool ok = false;
  const double d = v.toDouble(&ok);
  if (!ok) throw DbError(QStringLiteral("no number in ") + field);
  return d;
}

// Deletes the current row through the model's connection, as another part of
// the program would; the model then moves on by itself.
inline void deleteCurrent(TableGridModel& m) {
  const TableDef& def = m.definition();
  if (!m.current().isValid()) throw DbError(QStringLiteral("no current row of ") + def.name);
  QStringList where;
  for (const QString& k : def.keyFields) where << k + QStringLiteral(" = ?");
  m.connection().execute(QStringLiteral("DELETE FROM %1 WHERE %2").arg(def.name, where.join(QStringLiteral(" AND "))),
                         m.current().key);
  m.connection().changed();
}

// Shows in `results` the results of the current row of `persons`, as the database window does.
inline void follow(TableGridModel& persons, TableGridModel& results) {
  const auto link = [&persons, &results] {
    const TBookmark p = persons.current();
    results.setRange(p.isValid() ? std::optional<QString>(p.key.value(0).toString()) : std::nullopt);
  };
  QObject::connect(&persons, &TableGridModel::currentChanged, &results, link);
  link();
}

// The models of the database window's grids over one connection: the result
// models follow the person model's current row.
struct WindowModels {
  explicit WindowModels(DbConnection& db)
      : persons(db, schema::person(), false, {}),
        audimo(db, schema::audimo(), true, {}),
        visimo(db, schema::visimo(), true, {}),
        fonimo(db, schema::fonimo(), true, {}) {
    for (TableGridModel* m : {&audimo, &visimo, &fonimo}) follow(persons, *m);
  }
  TableGridModel persons, audimo, visimo, fonimo;
};

}  // namespace tablerows
