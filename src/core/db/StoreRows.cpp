/*
 * Builds the column lists and value lists for person, result and journal rows, and works out the
 * number a new result gets. Names and values are paired only by position, so each list of values
 * has to follow the order of its list of columns. For a person already stored, a row read by
 * personReadColumns() goes through personFromRead(), its counter through newNumber(), and the
 * number then goes into the result and journal rows. Nothing here runs SQL; the callers execute
 * the statements. The column lists are built at first use and kept.
 */
#include "db/StoreRows.h"

#include <QDateTime>
#include <QSysInfo>
#include <algorithm>
#include <limits>
#include <optional>

#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/Schema.h"
#include "db/StoredFindings.h"
#include "db/StoredRecords.h"
#include "db/Storing.h"
#include "results/FileStamp.h"
#include "results/ScreeningSystem.h"

namespace storerows {
namespace {

bool isCounter(const char* field) {
  for (const screening::System s : screening::kSystems)
    if (qstrcmp(screening::describe(s).counter, field) == 0) return true;
  return false;
}

// The place of a counter among the systems' counters.
qsizetype counterPlace(const char* field) {
  // The system's enum value serves as the index, while personReadColumns() lists the counters in
  // the order of kSystems; the two orders must agree or a count lands under another system. -1
  // means the field is no counter.
  for (const screening::System s : screening::kSystems)
    if (qstrcmp(screening::describe(s).counter, field) == 0) return static_cast<qsizetype>(s);
  return -1;
}

// A text field of the person by its name; empty for any other name.
QString textField(const TPerson& p, const QString& name) {
  for (const RecordField<TPerson>& f : recordFields<TPerson>()) {
    // A record field may point to a member of another type; get_if gives null for those, so only
    // QString members can match.
    const auto* text = std::get_if<QString TPerson::*>(&f.member);
    if (text != nullptr && name == QLatin1String(f.name)) return p.**text;
  }
  return {};
}

// The decoded fields a store reads back: all but the Id and the counters.
const QStringList& personReadFields() {
  // This one list fixes the order for both the SELECT and personFromRead(), so the two cannot
  // drift apart.
  static const QStringList fields = [] {
    QStringList out;
    for (const RecordField<TPerson>& f : recordFields<TPerson>())
      if (qstrcmp(f.name, "Id") != 0 && !isCounter(f.name)) out << QLatin1String(f.name);
    return out;
  }();
  return fields;
}

const QString& computerName() {
  static const QString name = QSysInfo::machineHostName();
  return name;
}

QVariant columnValue(const QString& text) { return textValue(text); }
QVariant columnValue(std::int32_t number) { return number; }
QVariant columnValue(float number) { return static_cast<double>(number); }

template <typename Result>
QVariantList valuesOf(const Result& r, const QString& id, int nr, const TPerson& stored) {
  // Same order as resultColumns(): Id, Nr, the other fields, then the finding. The record's own Nr
  // is skipped because the number given here takes its place.
  QVariantList values{id, nr};
  forEachField(r, [&](const char* name, const auto& value) {
    if (qstrcmp(name, "Nr") != 0) values << columnValue(value);
  });
  values << static_cast<int>(findings::judge(stored, r));
  return values;
}

}  // namespace

const QStringList& personColumns() {
  static const QStringList columns = [] {
    QStringList out;
    for (const RecordField<TPerson>& f : recordFields<TPerson>()) out << QLatin1String(f.name);
    // The folded columns come last, in the order of the schema's fields; personValues() walks the
    // same list to match them.
    const TableDef& person = schema::person();
    for (const QString& f : person.fields)
      if (person.foldColumns.contains(f)) out << person.foldColumns.value(f);
    return out;
  }();
  return columns;
}

QVariantList personValues(const TPerson& p, const QVariantList& counters) {
  QVariantList values;
  forEachField(p, [&](const char* name, const auto& value) {
    // Counters come from the list given, not from the person record; a place the list lacks
    // becomes 0, so an empty list starts every system at 0.
    if (isCounter(name))
      values << counters.value(counterPlace(name), 0);
    else if constexpr (std::is_same_v<std::decay_t<decltype(value)>, QString>)
      values << textValue(value);
    else
      values << value;
  });
  const TableDef& person = schema::person();
  for (const QString& f : person.fields)
    if (person.foldColumns.contains(f)) values << textValue(schema::fold(textField(p, f)));
  return values;
}

const QStringList& personReadColumns() {
  static const QStringList columns = [] {
    QStringList out;
    for (const screening::System s : screening::kSystems) out << QLatin1String(screening::describe(s).counter);
    return out + personReadFields();
  }();
  return columns;
}

TPerson personFromRead(const QString& id, const QVariantList& row, QVariantList* counters) {
  constexpr qsizetype kCounters = std::size(screening::kSystems);
  if (counters != nullptr) *counters = row.mid(0, kCounters);
  TPerson stored;
  stored.Id = id;
  const QStringList& read = personReadFields();
  // The fields start right after the counters: with three systems, row[3] belongs to read[0]. The
  // Id is not among them and is set from the argument.
  for (qsizetype i = 0; i < read.size(); ++i) stored::setPersonField(stored, read[i], row.value(kCounters + i));
  return stored;
}

QVariantList resultValues(const TAudimo& r, const QString& id, int nr, const TPerson& stored) {
  return valuesOf(r, id, nr, stored);
}
QVariantList resultValues(const TVisimo& r, const QString& id, int nr, const TPerson& stored) {
  return valuesOf(r, id, nr, stored);
}
QVariantList resultValues(const TFonimo& r, const QString& id, int nr, const TPerson& stored) {
  return valuesOf(r, id, nr, stored);
}

const QStringList& journalColumns() {
  static const QStringList columns = QStringLiteral(
                                         "Plik Folder Rozmiar Zmieniony SHA256 System Id Nr Zaimportowano Komputer "
                                         "Linia Pomylka Usuniety")
                                         .split(QLatin1Char(' '));
  return columns;
}

QVariantList journalValues(const QString& table, const FileOrigin& o, const QString& id, int nr, const QString& mixup) {
  // Thirteen values in the order of journalColumns(); the closing 0 is Usuniety, the value
  // storedBefore() looks for when it matches files.
  return {textValue(o.name),
          textValue(o.folder),
          o.size,
          textValue(o.modified),
          textValue(o.sha256),
          table,
          id,
          nr,
          o.importedAt.isEmpty() ? utcIsoText(QDateTime::currentMSecsSinceEpoch()) : o.importedAt,
          textValue(o.computer.isEmpty() ? computerName() : o.computer),
          textValue(o.firstLine),
          textValue(mixup),
          0};
}

int nextNumber(const QVariant& stored, const char* counter) {
  const std::optional<qlonglong> n = wholeNumber(stored);
  // Checked before the narrowing cast below, which would otherwise cut a larger number down to a
  // wrong one.
  if (!n || *n > std::numeric_limits<qint32>::max() || *n < std::numeric_limits<qint32>::min())
    throw DbError(QStringLiteral("Licznik wyników %1 osoby nie jest liczbą.").arg(QLatin1String(counter)));
  if (*n == std::numeric_limits<qint32>::max())
    throw DbError(QStringLiteral("Licznik wyników %1 osoby osiągnął największą wartość.").arg(QLatin1String(counter)));
  // A stored 7 gives 8; a stored -4 is raised to 0 and gives 1. The largest qint32 was refused
  // above, as one more would not fit.
  return static_cast<int>(std::max<qlonglong>(*n, 0) + 1);
}

int newNumber(const QVariant& counter, const QVariant& highest, const char* counterName) {
  const int number = nextNumber(counter, counterName);
  // Counter 4 proposes 5. With a highest Nr of 4 or none, 5 stands; with 5 it is taken, so the
  // answer is 6, and with 9 it is 10. The counter is read first, so an unreadable one throws
  // whatever the highest is.
  if (highest.isNull() || highest.toLongLong() < number) return number;
  return nextNumber(highest, counterName);
}

QString mixupText(const TPerson& file, const TPerson& s) {
  if (file.Imie == s.Imie && file.Nazwisko == s.Nazwisko) return {};
  // All four names go in by one arg() call, so a "%1" inside a name is not replaced in turn.
  return QStringLiteral("w pliku: %1 %2; w bazie: %3 %4").arg(file.Imie, file.Nazwisko, s.Imie, s.Nazwisko);
}

QString insertStatement(const QString& table, const QStringList& columns, int rows) {
  // Three columns give "(?, ?, ?)". At least one column and one row are needed for a valid
  // statement; with several rows, the values are bound row after row.
  const QString row = QStringLiteral("(") + QStringLiteral("?, ").repeated(columns.size() - 1) + QStringLiteral("?)");
  QStringList all;
  all.reserve(rows);
  for (int i = 0; i < rows; ++i) all << row;
  return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
      .arg(table, columns.join(QStringLiteral(", ")), all.join(QStringLiteral(", ")));
}

}  // namespace storerows
