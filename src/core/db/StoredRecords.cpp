/*
 * Fills report records from stored values: each public setter hands its record to one template,
 * which finds the member by field name and converts the value to that member's type.
 */
#include "db/StoredRecords.h"

#include <type_traits>

namespace stored {

namespace {

// A null gives an empty string rather than a null QString, which toString() would return.
QString textOf(const QVariant& v) {
  if (v.isNull()) return QString::fromLatin1("");
  return v.toString();
}

template <class Record>
void setField(Record& r, const QString& field, const QVariant& v) {
  for (const RecordField<Record>& f : recordFields<Record>()) {
    if (field != QLatin1String(f.name)) continue;
    std::visit(
        [&](auto member) {
          using Value = std::remove_reference_t<decltype(r.*member)>;
          if constexpr (std::is_same_v<Value, QString>) {
            r.*member = textOf(v);
          } else if constexpr (std::is_same_v<Value, float>) {
            // A missing score reads as a test not done.
            r.*member = v.isNull() || textOf(v).isEmpty() ? -1.0F : static_cast<float>(v.toDouble());
          } else {
            // toInt() gives 0 for a null or for text that is no number, so a missing whole number
            // cannot be told from a stored 0.
            r.*member = v.toInt();
          }
        },
        f.member);
    // The name has been matched, so the rest of the list is skipped.
    return;
  }
}

}  // namespace

void setPersonField(TPerson& p, const QString& field, const QVariant& value) { setField(p, field, value); }
void setResultField(TAudimo& r, const QString& field, const QVariant& value) { setField(r, field, value); }
void setResultField(TVisimo& r, const QString& field, const QVariant& value) { setField(r, field, value); }
void setResultField(TFonimo& r, const QString& field, const QVariant& value) { setField(r, field, value); }

}  // namespace stored
