/*
 * Reads one person and one numbered result from the database into plain records for a report. Each
 * public loader picks the record type and hands over to load(), which takes the table and the
 * counter's name from the system's description, then reads the person first and the result second.
 * Both reads go through readRow(), which selects just the reported fields and lets readField()
 * convert each one by the type of its member. A DbError raised in either read is caught there and
 * becomes a failure carrying its message.
 */
#include "db/Loading.h"

#include <QStringList>
#include <limits>
#include <type_traits>

#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/Schema.h"
#include "results/FloatText.h"
#include "results/ScreeningSystem.h"

namespace {

bool isEmptyValue(const QVariant& v) {
  return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

// One stored value into a member. The integers and scores read an empty
// field as 0; a value of the wrong kind throws.
template <class Record>
void readField(Record& r, const RecordField<Record>& f, const QVariant& v, FieldType type) {
  const QString name = QLatin1String(f.name);
  std::visit(
      [&](auto member) {
        using Value = std::remove_reference_t<decltype(r.*member)>;
        // The member's type, not the column's, picks the branch. Text turns null into an empty but
        // non-null string, and a numeric value from a Float column goes through float and
        // floatText(), while a value that arrives as text is kept as it stands.
        if constexpr (std::is_same_v<Value, QString>) {
          if (v.isNull())
            r.*member = QString::fromLatin1("");
          else if (type == FieldType::Float && v.typeId() != QMetaType::QString)
            r.*member = floatText(static_cast<float>(v.toDouble()));
          else
            r.*member = v.toString();
        } else if constexpr (std::is_same_v<Value, float>) {
          bool ok = true;
          const double d = isEmptyValue(v) ? 0.0 : v.toDouble(&ok);
          if (!ok) throw DbError(QStringLiteral("Pole %1 nie zawiera liczby.").arg(name));
          r.*member = static_cast<float>(d);
        } else {
          const std::optional<qlonglong> n = isEmptyValue(v) ? std::optional<qlonglong>(0) : wholeNumber(v);
          // The check comes before the narrowing cast: 2147483648 is whole but one past the qint32
          // maximum, so it throws instead of wrapping.
          if (!n || *n < std::numeric_limits<qint32>::min() || *n > std::numeric_limits<qint32>::max())
            throw DbError(QStringLiteral("Pole %1 nie zawiera liczby całkowitej.").arg(name));
          r.*member = static_cast<std::int32_t>(*n);
        }
      },
      f.member);
}

bool isCounter(const char* field) {
  for (const screening::System s : screening::kSystems)
    if (qstrcmp(screening::describe(s).counter, field) == 0) return true;
  return false;
}

// The fields a report reads of a record: of the person's counters only the system's own.
template <class Record>
QList<const RecordField<Record>*> reportedFields(const char* counter) {
  QList<const RecordField<Record>*> out;
  for (const RecordField<Record>& f : recordFields<Record>()) {
    // With the hearing system's counter given, that field stays and the other systems' counters
    // drop out; a null counter, as for result tables, switches this test off.
    if (!f.reported || (counter != nullptr && isCounter(f.name) && qstrcmp(f.name, counter) != 0)) continue;
    out << &f;
  }
  return out;
}

// Reads one row's reported fields into `record`; false when there is no such row.
template <class Record>
bool readRow(DbConnection& db, const TableDef& def, const QString& where, const QVariantList& key, Record& record,
             const char* counter) {
  const QList<const RecordField<Record>*> fields = reportedFields<Record>(counter);
  QStringList names;
  for (const RecordField<Record>* f : fields) names << def.canonicalField(QLatin1String(f->name));
  const QList<QVariantList> rows = db.select(
      QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(names.join(QStringLiteral(", ")), def.name, where), key);
  if (rows.isEmpty()) return false;
  // names was built in the order of fields, so one index serves the value, its member and its
  // type.
  for (qsizetype i = 0; i < fields.size(); ++i)
    readField(record, *fields[i], rows.first().value(i), def.typeOf(names[i]));
  return true;
}

template <class Record>
LoadedResult<Record> load(DbConnection& db, const QString& id, int nr) {
  using Failure = typename LoadedResult<Record>::Failure;
  const screening::SystemDescription& system = screening::describe(screening::systemOfRecord<Record>);
  const TableDef& resultDef = *schema::byName(QLatin1String(system.table));
  LoadedResult<Record> out;
  // Answers a copy of out, so whatever was read before the failure goes along with it.
  const auto failed = [&out](Failure failure, const QString& why) {
    out.failure = failure;
    out.reason = why;
    return out;
  };
  try {
    if (!readRow(db, schema::person(), QStringLiteral("Id = ?"), {id}, out.person, system.counter))
      return failed(Failure::NoPerson, QStringLiteral("Nie ma osoby o identyfikatorze „%1” w tabeli person.").arg(id));
  } catch (const DbError& e) {
    return failed(Failure::Unreadable, e.message());
  }
  try {
    if (!readRow(db, resultDef, QStringLiteral("Id = ? AND Nr = ?"), {id, nr}, out.result, nullptr))
      return failed(Failure::NoResult, QStringLiteral("Osoba „%1” nie ma wyniku numer %2 w tabeli %3.")
                                           .arg(id, QString::number(nr), resultDef.name));
  } catch (const DbError& e) {
    return failed(Failure::Unreadable, e.message());
  }
  return out;
}

}  // namespace

LoadedResult<TAudimo> loadAudimoResult(DbConnection& db, const QString& id, int nr) {
  return load<TAudimo>(db, id, nr);
}

LoadedResult<TVisimo> loadVisimoResult(DbConnection& db, const QString& id, int nr) {
  return load<TVisimo>(db, id, nr);
}

LoadedResult<TFonimo> loadFonimoResult(DbConnection& db, const QString& id, int nr) {
  return load<TFonimo>(db, id, nr);
}
