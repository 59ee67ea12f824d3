#include "school/Examinations.h"

#include "db/DbConnection.h"
#include "db/Schema.h"
#include "db/StoredRecords.h"

namespace school {

namespace {

// Children of a choice made by their Ids; beyond, a whole province or so, the
// parts by Id would cost more than reading the person rows per system.
constexpr int kChosenOnceAtMost = 20000;

const TableDef& tableOf(System system) { return schema::results(system); }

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
    e.result = screening::emptyResult(system);
    for (qsizetype i = 0; i < personCount; ++i) stored::setPersonField(e.person, person.fields[i], row.value(i));
    withResult(e, [&](auto& result) {
      for (qsizetype i = 0; i < results.fields.size(); ++i)
        stored::setResultField(result, results.fields[i], row.value(personCount + i));
    });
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
  withResult(e, [&](auto& result) { stored::setResultField(result, field, value); });
}

QString tableName(System system) { return tableOf(system).name; }

QString systemKey(System system) { return QLatin1String(screening::describe(system).key); }

QString systemWord(System system) { return QString::fromUtf8(screening::describe(system).word); }

std::optional<System> systemOfKey(const QString& key) { return screening::systemOfKey(key); }

std::int32_t Examination::nr() const {
  return withResult(*this, [](const auto& result) { return result.Nr; });
}

const QString& Examination::dataBad() const {
  return withResult(*this, [](const auto& result) -> const QString& { return result.DataBad; });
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
