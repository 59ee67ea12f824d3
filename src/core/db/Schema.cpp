/*
 * Defines the tables the program works with and decides whether an opened database matches them.
 * The definitions of person and the result tables are derived from the records' field lists, so
 * their columns, kinds and titles follow the records, while the journal is spelled out by hand.
 * inspect() compares the database's tables, version and columns with these definitions and answers
 * a state. bringUpToDate() takes that state and version, runs the steps still lacking and then the
 * data passes they asked for.
 */
#include "db/Schema.h"

#include <QList>
#include <QSet>

#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/Dialect.h"
#include "db/GroupCounts.h"
#include "db/SchemaSteps.h"
#include "db/StoredFindings.h"
#include "results/ScreeningSystem.h"

QString TableDef::canonicalField(const QString& name) const {
  for (const QString& f : fields)
    if (f.compare(name, Qt::CaseInsensitive) == 0) return f;
  return {};
}

namespace schema {
namespace {

TableDef makeDef(const QString& name, const QStringList& fields, const QStringList& integers, const QStringList& floats,
                 const QStringList& keys) {
  TableDef d;
  d.name = name;
  d.fields = fields;
  // Every field starts as Text and the next loops overwrite the kinds of the listed ones, so Lp in
  // the journal ends as Integer.
  for (const QString& f : fields) d.types.insert(f, FieldType::Text);
  for (const QString& f : integers) d.types.insert(f, FieldType::Integer);
  for (const QString& f : floats) d.types.insert(f, FieldType::Float);
  d.keyFields = keys;
  return d;
}

// Names must be parted by exactly one space, since a second one would yield an empty field name.
QStringList split(const char* names) { return QString::fromLatin1(names).split(QLatin1Char(' ')); }

// A record's table: its fields in their columns' order, with their kinds and
// titles. A result table begins with the person's Id, which the record does
// not hold.
template <class Record>
TableDef makeRecordTable(const QString& name, const QStringList& keys, bool startsWithId) {
  TableDef d;
  d.name = name;
  const auto fields = recordFields<Record>();
  d.fields.resize(static_cast<qsizetype>(fields.size()) + (startsWithId ? 1 : 0));
  if (startsWithId) {
    d.fields[0] = QStringLiteral("Id");
    d.types.insert(d.fields[0], FieldType::Text);
    d.titles.insert(d.fields[0], kPersonFields[0].title());
  }
  for (const RecordField<Record>& f : fields) {
    // column is the position in the whole table: with an Id in slot 0 a record of three fields
    // needs the columns 1 to 3, without it 0 to 2. A gap would leave a field without a name.
    d.fields[f.column] = QLatin1String(f.name);
    d.types.insert(QLatin1String(f.name), f.kind());
    if (f.caption != nullptr) d.titles.insert(QLatin1String(f.name), f.title());
  }
  d.keyFields = keys;
  return d;
}

TableDef makePerson() {
  TableDef d = makeRecordTable<TPerson>(QStringLiteral("person"), {QStringLiteral("Id")}, false);
  // The fields the browsing window searches by, each with a case-folded copy.
  for (const char* f : {"Imie", "Nazwisko", "PESEL"})
    d.foldColumns.insert(QLatin1String(f), QLatin1String(f) + QStringLiteral("Fold"));
  // Every person is counted in the group counts of its province, sex and school.
  d.keptCountSql = QStringLiteral("SELECT COALESCE(SUM(Dzieci), 0) FROM group_counts");
  d.keptCountSince = 3;
  return d;
}

template <class Record>
TableDef makeResults() {
  return makeRecordTable<Record>(QLatin1String(screening::describe(screening::systemOfRecord<Record>).table),
                                 {QStringLiteral("Id"), QStringLiteral("Nr")}, true);
}

TableDef makeJournal() {
  TableDef d = makeDef(QStringLiteral("journal"),
                       split("Lp Plik Folder Rozmiar Zmieniony SHA256 System Id Nr Zaimportowano Komputer Linia "
                             "Pomylka Usuniety"),
                       split("Lp Rozmiar Nr Usuniety"), {}, {QStringLiteral("Lp")});
  d.titles = {{QStringLiteral("Id"), kPersonFields[0].title()},
              {QStringLiteral("Lp"), QStringLiteral("Lp.")},
              {QStringLiteral("Rozmiar"), QStringLiteral("Rozmiar (bajty)")},
              {QStringLiteral("SHA256"), QStringLiteral("SHA-256")},
              {QStringLiteral("Linia"), QStringLiteral("Pierwszy wiersz")},
              {QStringLiteral("Pomylka"), QStringLiteral("Pomyłka")},
              {QStringLiteral("Usuniety"), QStringLiteral("Usunięty")}};
  return d;
}

// Work a step asked for, done with today's code on the current tables.
void runDataPass(DbConnection& db, DataPass pass) {
  switch (pass) {
    case DataPass::JudgeEveryResult:
      findings::judgeStoredResults(db);
      return;
    case DataPass::None:
      return;
  }
}

}  // namespace

// Built at the first call and kept to the program's end, so references to it and the pointers
// byName() gives stay good.
const TableDef& person() {
  static const TableDef d = makePerson();
  return d;
}
const TableDef& audimo() {
  static const TableDef d = makeResults<TAudimo>();
  return d;
}
const TableDef& visimo() {
  static const TableDef d = makeResults<TVisimo>();
  return d;
}
const TableDef& fonimo() {
  static const TableDef d = makeResults<TFonimo>();
  return d;
}

const TableDef& journal() {
  static const TableDef d = makeJournal();
  return d;
}

const TableDef& results(screening::System system) {
  switch (system) {
    case screening::System::Hearing:
      return audimo();
    case screening::System::Vision:
      return visimo();
    case screening::System::Speech:
      break;
  }
  return fonimo();
}

// The name must match in letter case, and the journal is not looked up: its name gives nullptr.
const TableDef* byName(const QString& name) {
  for (const TableDef* d : {&person(), &audimo(), &visimo(), &fonimo()})
    if (d->name == name) return d;
  return nullptr;
}

QString fold(const QString& text) { return text.toCaseFolded(); }

State inspect(DbConnection& db, int* version) {
  QSet<QString> tables;
  // Compared in small letters: the server keeps unquoted names that way.
  for (const QVariantList& row : db.select(dialect::tableNamesSql(db.engine())))
    tables.insert(row.value(0).toString().toLower());
  if (tables.isEmpty()) return State::Empty;
  if (!tables.contains(QStringLiteral("schema_info"))) return State::Foreign;

  const QVariant v = db.selectValue(QStringLiteral("SELECT MAX(version) FROM schema_info"));
  bool ok = false;
  const int found = v.toInt(&ok);
  // Written before the checks below, so the caller gets the number for Newer too; Empty or a
  // missing schema_info returns earlier and leaves the variable untouched.
  if (version != nullptr) *version = found;
  // An empty schema_info gives a null maximum, which toInt() refuses, so it counts as Foreign.
  if (!ok || found < 1) return State::Foreign;
  if (found > kVersion) return State::Newer;

  QList<const TableDef*> expected{&person(), &audimo(), &visimo(), &fonimo()};
  if (found >= 2) expected << &journal();
  if (found >= 3 && !tables.contains(QLatin1String(groupcounts::kTable))) return State::Foreign;
  if (found >= 6 && db.engine() == dialect::Engine::PostgreSQL && !tables.contains(QStringLiteral("changes")))
    return State::Foreign;
  for (const TableDef* d : expected) {
    if (!tables.contains(d->name)) return State::Foreign;
    QSet<QString> columns;
    for (const QVariantList& row : db.select(dialect::columnNamesSql(db.engine()), {d->name}))
      columns.insert(row.value(0).toString().toLower());
    QStringList needed = d->fields;
    needed += d->foldColumns.values();
    // Only absent columns matter; extra ones pass. A column that a later step adds must be asked
    // for from that step's version on, as here, or an older database without it would be judged
    // Foreign and never upgraded.
    if (found >= 3) needed += findings::columnsAdded(d->name);
    for (const QString& c : needed)
      if (!columns.contains(c.toLower())) return State::Foreign;
  }
  return found < kVersion ? State::Older : State::Current;
}

void bringUpToDate(DbConnection& db, State state, int version) {
  if (state == State::Current) return;
  if (state == State::Empty)
    version = 0;
  else if (state != State::Older)
    throw DbError(QStringLiteral("Ta baza danych nie może zostać uaktualniona."));
  QList<DataPass> passes;
  for (const Step& step : steps()) {
    // A database at version 10 skips the steps numbered 10 and below.
    if (step.version <= version) continue;
    for (const QString& sql : step.statements(db.engine())) db.execute(sql);
    // An UPDATE touches only existing rows, so the first step's statements must also put a row
    // into schema_info.
    db.execute(QStringLiteral("UPDATE schema_info SET version = ?"), {step.version});
    // Two steps asking for the same pass make it run once, after the last step.
    if (step.pass != DataPass::None && !passes.contains(step.pass)) passes << step.pass;
  }
  for (const DataPass pass : passes) runDataPass(db, pass);
}

}  // namespace schema
