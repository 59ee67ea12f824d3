#include "db/Loading.h"

#include "db/DbError.h"
#include "db/TDM.h"
#include "results/ScreeningSystem.h"

#include <type_traits>

namespace {

using screening::SystemDescription;

// One field read from the table's current row into the record. The
// integers and scores read an empty field as 0.
template <class Record>
void readField(TTable& t, Record& r, const RecordField<Record>& f) {
  const QString name = QLatin1String(f.name);
  std::visit(
      [&](auto member) {
        using Value = std::remove_reference_t<decltype(r.*member)>;
        if constexpr (std::is_same_v<Value, QString>)
          r.*member = t.fieldText(name);
        else if constexpr (std::is_same_v<Value, float>)
          r.*member = static_cast<float>(t.fieldFloat(name));
        else
          r.*member = t.fieldInt(name);
      },
      f.member);
}

bool isCounter(const char* field) {
  for (const screening::System s : screening::kSystems)
    if (qstrcmp(screening::describe(s).counter, field) == 0) return true;
  return false;
}

// Reads the person fields the reports use, and of the counters only the system's own.
void readPerson(TTable& t, TPerson& p, const SystemDescription& system) {
  t.edit();
  for (const RecordField<TPerson>& f : recordFields<TPerson>()) {
    if (!f.reported || (isCounter(f.name) && qstrcmp(f.name, system.counter) != 0)) continue;
    readField(t, p, f);
  }
}

// Reads the result fields the report pages use.
template <class Record>
void readResult(TTable& t, Record& r) {
  t.edit();
  for (const RecordField<Record>& f : recordFields<Record>())
    if (f.reported) readField(t, r, f);
}

// The person stage, then the result stage; a failing stage ends the load.
template <class Record>
bool load(TDM& dm, TPerson* person, Record* result, TTable& table, QString* reason) {
  const auto failed = [reason](const QString& why) {
    if (reason != nullptr) *reason = why;
    return false;
  };
  if (person == nullptr || result == nullptr) return failed(QStringLiteral("Brak rekordu do wypełnienia."));
  try {
    readPerson(dm.PersonTable, *person, screening::describe(screening::systemOfRecord<Record>));
  } catch (const DbError& e) {
    return failed(e.message());
  }
  try {
    readResult(table, *result);
  } catch (const DbError& e) {
    return failed(e.message());
  }
  return true;
}

}  // namespace

bool LoadAudimoResult(TDM& dm, TPerson* person, TAudimo* result, QString* reason) {
  return load(dm, person, result, dm.AudimoTable, reason);
}

bool LoadVisimoResult(TDM& dm, TPerson* person, TVisimo* result, QString* reason) {
  return load(dm, person, result, dm.VisimoTable, reason);
}

bool LoadFonimoResult(TDM& dm, TPerson* person, TFonimo* result, QString* reason) {
  return load(dm, person, result, dm.FonimoTable, reason);
}
