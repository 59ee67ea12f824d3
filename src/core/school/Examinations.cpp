#include "school/Examinations.h"

#include "db/DbConnection.h"
#include "db/Schema.h"
#include "db/StoredRecords.h"

namespace school {

namespace {

// Children of a choice made by their Ids; beyond, a whole province or so, the
// parts by Id would cost more than reading the person rows per system.
constexpr int kChosenOnceAtMost = 20000;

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

  const Condition where =
      allOf({personCondition(choice, QStringLiteral("p")), dateCondition(choice, QStringLiteral("r"))});
  const QString sql = QStringLiteral("SELECT %1 FROM person p JOIN %2 r ON r.Id = p.Id%3 ORDER BY p.Id, r.Nr")
                          .arg(columns.join(QStringLiteral(", ")), results.name, whereClause(where));

  Examination pending;
  bool holding = false;
  const qsizetype personCount = person.fields.size();
  db.forEachRow(sql, where.values, [&](const QVariantList& row) {
    Examination e;
    e.system = system;
    for (qsizetype i = 0; i < personCount; ++i) stored::setPersonField(e.person, person.fields[i], row.value(i));
    for (qsizetype i = 0; i < results.fields.size(); ++i) {
      const QVariant& v = row.value(personCount + i);
      switch (system) {
        case System::Hearing:
          stored::setResultField(e.hearing, results.fields[i], v);
          break;
        case System::Vision:
          stored::setResultField(e.vision, results.fields[i], v);
          break;
        case System::Speech:
          stored::setResultField(e.speech, results.fields[i], v);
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
    stored::setPersonField(e.person, field, value);
    return;
  }
  switch (e.system) {
    case System::Hearing:
      stored::setResultField(e.hearing, field, value);
      break;
    case System::Vision:
      stored::setResultField(e.vision, field, value);
      break;
    case System::Speech:
      stored::setResultField(e.speech, field, value);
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
  // Each part's children are others, so a child's results all come in one part.
  DbConnection::ReadTogether together(db);
  for (const Choice& part : inParts(choice)) readPart(db, part, system, latestOnly, take);
}

Choice chosenOnce(DbConnection& db, const Choice& choice) {
  if (choice.bySelection) return choice;
  // Everybody: one read per system is the least.
  if (personCondition(choice, QStringLiteral("p")).sql.isEmpty()) return choice;
  QStringList ids = chosenIds(db, choice, kChosenOnceAtMost + 1);
  if (ids.size() > kChosenOnceAtMost) return choice;
  Choice once;
  once.bySelection = true;
  once.ids = std::move(ids);
  once.from = choice.from;
  once.to = choice.to;
  return once;
}

}  // namespace school
