#include "school/Examinations.h"

#include "db/DbConnection.h"
#include "db/Schema.h"
#include "results/FloatText.h"

namespace school {

namespace {

// A grid selection is read in parts of this many Ids, to stay well within
// the number of values one statement may bind.
constexpr qsizetype kIdsPerStatement = 2000;

QString textOf(const QVariant& v) {
  if (v.isNull()) return QString::fromLatin1("");
  return v.toString();
}

void setPerson(TPerson& p, const QString& field, const QVariant& v) {
  static const std::pair<const char*, QString TPerson::*> texts[] = {{"Id", &TPerson::Id},
                                                                     {"Imie", &TPerson::Imie},
                                                                     {"Nazwisko", &TPerson::Nazwisko},
                                                                     {"PESEL", &TPerson::PESEL},
                                                                     {"Wojewodztwo", &TPerson::Wojewodztwo},
                                                                     {"Plec", &TPerson::Plec},
                                                                     {"Szkola", &TPerson::Szkola},
                                                                     {"Kod", &TPerson::Kod},
                                                                     {"Zamieszkanie", &TPerson::Zamieszkanie},
                                                                     {"Ocena", &TPerson::Ocena},
                                                                     {"Powtarza", &TPerson::Powtarza}};
  static const std::pair<const char*, std::int32_t TPerson::*> numbers[] = {
      {"SzkolaNr", &TPerson::SzkolaNr}, {"S", &TPerson::S}, {"M", &TPerson::M}, {"W", &TPerson::W}};
  for (const auto& [name, member] : texts)
    if (field == QLatin1String(name)) p.*member = textOf(v);
  for (const auto& [name, member] : numbers)
    if (field == QLatin1String(name)) p.*member = v.toInt();
}

template <typename Result>
void setResult(Result& r, const QString& field, const QVariant& v, const TableDef& def) {
  if (field == QLatin1String("Id")) return;
  if (field == QLatin1String("Nr")) {
    r.Nr = v.toInt();
    return;
  }
  if (field == QLatin1String("PID")) {
    r.PID = v.toInt();
    return;
  }
  if (def.typeOf(field) == FieldType::Float) {
    // The hearing record's word test scores: a missing score reads as a test not done.
    float value = v.isNull() || textOf(v).isEmpty() ? -1.0F : static_cast<float>(v.toDouble());
    if constexpr (std::is_same_v<Result, TAudimo>) {
      if (field == QLatin1String("TestWord")) r.TestWord = value;
      if (field == QLatin1String("TestIlustr")) r.TestIlustr = value;
    }
    return;
  }
  const QString text = textOf(v);
  if constexpr (std::is_same_v<Result, TAudimo>) {
    static const std::pair<const char*, QString TAudimo::*> fields[] = {
        {"SID", &TAudimo::SID},     {"Pyt1", &TAudimo::Pyt1},      {"Pyt2", &TAudimo::Pyt2},
        {"Pyt3", &TAudimo::Pyt3},   {"Pyt4", &TAudimo::Pyt4},      {"Pyt5", &TAudimo::Pyt5},
        {"Pyt6", &TAudimo::Pyt6},   {"TonalL", &TAudimo::TonalL},  {"TonalR", &TAudimo::TonalR},
        {"BID_X", &TAudimo::BID_X}, {"BID_Y", &TAudimo::BID_Y},    {"BID_Z", &TAudimo::BID_Z},
        {"Kalib", &TAudimo::Kalib}, {"DataBad", &TAudimo::DataBad}};
    for (const auto& [name, member] : fields)
      if (field == QLatin1String(name)) r.*member = text;
  } else if constexpr (std::is_same_v<Result, TVisimo>) {
    static const std::pair<const char*, QString TVisimo::*> fields[] = {
        {"SID", &TVisimo::SID},         {"Pyt1", &TVisimo::Pyt1},         {"Pyt2", &TVisimo::Pyt2},
        {"Pyt3", &TVisimo::Pyt3},       {"Pyt4", &TVisimo::Pyt4},         {"Pyt5", &TVisimo::Pyt5},
        {"Pyt6", &TVisimo::Pyt6},       {"Kontrast", &TVisimo::Kontrast}, {"Dalton", &TVisimo::Dalton},
        {"Anaglif", &TVisimo::Anaglif}, {"DataBad", &TVisimo::DataBad}};
    for (const auto& [name, member] : fields)
      if (field == QLatin1String(name)) r.*member = text;
  } else {
    static const std::pair<const char*, QString TFonimo::*> fields[] = {
        {"SID", &TFonimo::SID},        {"Pyt1", &TFonimo::Pyt1},   {"Pyt2", &TFonimo::Pyt2},
        {"Pyt3", &TFonimo::Pyt3},      {"Pyt4", &TFonimo::Pyt4},   {"Pyt5", &TFonimo::Pyt5},
        {"Pyt6", &TFonimo::Pyt6},      {"Pyt7", &TFonimo::Pyt7},   {"Pyt8", &TFonimo::Pyt8},
        {"Pyt9", &TFonimo::Pyt9},      {"Pyt10", &TFonimo::Pyt10}, {"AR", &TFonimo::AR},
        {"SF", &TFonimo::SF},          {"MO", &TFonimo::MO},       {"PA_X", &TFonimo::PA_X},
        {"PA_Y", &TFonimo::PA_Y},      {"G1_X", &TFonimo::G1_X},   {"G1_Y", &TFonimo::G1_Y},
        {"G2", &TFonimo::G2},          {"G3", &TFonimo::G3},       {"PM", &TFonimo::PM},
        {"GR", &TFonimo::GR},          {"SL", &TFonimo::SL},       {"Wyniki", &TFonimo::Wyniki},
        {"DataBad", &TFonimo::DataBad}};
    for (const auto& [name, member] : fields)
      if (field == QLatin1String(name)) r.*member = text;
  }
}

const TableDef& tableOf(System system) {
  switch (system) {
    case System::Hearing:
      return schema::audimo();
    case System::Vision:
      return schema::visimo();
    case System::Speech:
      break;
  }
  return schema::fonimo();
}

// Runs the statement for one part of the choice.
void readPart(DbConnection& db, const Choice& choice, System system, bool latestOnly,
              const std::function<void(const Examination&)>& take) {
  const TableDef& person = schema::person();
  const TableDef& results = tableOf(system);
  QStringList columns;
  for (const QString& f : person.fields) columns << QStringLiteral("p.") + f;
  for (const QString& f : results.fields) columns << QStringLiteral("r.") + f;

  const Condition who = personCondition(choice, QStringLiteral("p"));
  const Condition when = dateCondition(choice, QStringLiteral("r"));
  QStringList where;
  QVariantList values;
  if (!who.sql.isEmpty()) where << who.sql;
  values += who.values;
  if (!when.sql.isEmpty()) where << when.sql;
  values += when.values;
  const QString sql =
      QStringLiteral("SELECT %1 FROM person p JOIN %2 r ON r.Id = p.Id%3 ORDER BY p.Id, r.Nr")
          .arg(columns.join(QStringLiteral(", ")), results.name,
               where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")));

  Examination pending;
  bool holding = false;
  const qsizetype personCount = person.fields.size();
  db.forEachRow(sql, values, [&](const QVariantList& row) {
    Examination e;
    e.system = system;
    for (qsizetype i = 0; i < personCount; ++i) setPerson(e.person, person.fields[i], row.value(i));
    for (qsizetype i = 0; i < results.fields.size(); ++i) {
      const QVariant& v = row.value(personCount + i);
      switch (system) {
        case System::Hearing:
          setResult(e.hearing, results.fields[i], v, results);
          break;
        case System::Vision:
          setResult(e.vision, results.fields[i], v, results);
          break;
        case System::Speech:
          setResult(e.speech, results.fields[i], v, results);
          break;
      }
    }
    if (!latestOnly) {
      take(e);
      return;
    }
    // Rows come by number within each child: a child's last row is its latest result.
    if (holding && pending.person.Id != e.person.Id) take(pending);
    pending = std::move(e);
    holding = true;
  });
  if (holding) take(pending);
}

}  // namespace

void setStoredValue(Examination& e, bool personTable, const QString& field, const QVariant& value) {
  if (personTable) {
    setPerson(e.person, field, value);
    return;
  }
  const TableDef& def = tableOf(e.system);
  switch (e.system) {
    case System::Hearing:
      setResult(e.hearing, field, value, def);
      break;
    case System::Vision:
      setResult(e.vision, field, value, def);
      break;
    case System::Speech:
      setResult(e.speech, field, value, def);
      break;
  }
}

QString tableName(System system) { return tableOf(system).name; }

QString systemKey(System system) {
  switch (system) {
    case System::Hearing:
      return QStringLiteral("hearing");
    case System::Vision:
      return QStringLiteral("vision");
    case System::Speech:
      break;
  }
  return QStringLiteral("speech");
}

QString systemWord(System system) {
  switch (system) {
    case System::Hearing:
      return QStringLiteral("słuch");
    case System::Vision:
      return QStringLiteral("wzrok");
    case System::Speech:
      break;
  }
  return QStringLiteral("mowa");
}

std::optional<System> systemOfKey(const QString& key) {
  for (const System s : kSystems)
    if (systemKey(s) == key) return s;
  return std::nullopt;
}

std::int32_t Examination::nr() const {
  switch (system) {
    case System::Hearing:
      return hearing.Nr;
    case System::Vision:
      return vision.Nr;
    case System::Speech:
      break;
  }
  return speech.Nr;
}

const QString& Examination::dataBad() const {
  switch (system) {
    case System::Hearing:
      return hearing.DataBad;
    case System::Vision:
      return vision.DataBad;
    case System::Speech:
      break;
  }
  return speech.DataBad;
}

void forEachResult(DbConnection& db, const Choice& choice, System system, bool latestOnly,
                   const std::function<void(const Examination&)>& take) {
  if (!choice.bySelection || choice.ids.size() <= kIdsPerStatement) {
    readPart(db, choice, system, latestOnly, take);
    return;
  }
  // A large selection in parts, in Id order so the children still come in the grid's order.
  QStringList ids = choice.ids;
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  for (qsizetype at = 0; at < ids.size(); at += kIdsPerStatement) {
    Choice part = choice;
    part.ids = ids.mid(at, kIdsPerStatement);
    readPart(db, part, system, latestOnly, take);
  }
}

}  // namespace school
