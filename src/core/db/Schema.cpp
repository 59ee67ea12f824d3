#include "db/Schema.h"

#include <QSet>
#include <iterator>

#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/Dialect.h"
#include "db/GroupCounts.h"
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
  for (const QString& f : fields) d.types.insert(f, FieldType::Text);
  for (const QString& f : integers) d.types.insert(f, FieldType::Integer);
  for (const QString& f : floats) d.types.insert(f, FieldType::Float);
  d.keyFields = keys;
  return d;
}

QStringList split(const char* names) { return QString::fromLatin1(names).split(QLatin1Char(' ')); }

// A record's table: its fields in their columns' order, with their kinds.
// A result table begins with the person's Id, which the record does not hold.
template <class Record>
TableDef makeRecordTable(const QString& name, const QStringList& keys, bool startsWithId) {
  TableDef d;
  d.name = name;
  const auto fields = recordFields<Record>();
  d.fields.resize(static_cast<qsizetype>(fields.size()) + (startsWithId ? 1 : 0));
  if (startsWithId) {
    d.fields[0] = QStringLiteral("Id");
    d.types.insert(d.fields[0], FieldType::Text);
  }
  for (const RecordField<Record>& f : fields) {
    d.fields[f.column] = QLatin1String(f.name);
    d.types.insert(QLatin1String(f.name), f.kind());
  }
  d.keyFields = keys;
  return d;
}

TableDef makePerson() {
  TableDef d = makeRecordTable<TPerson>(QStringLiteral("person"), {QStringLiteral("Id")}, false);
  // The fields the browsing window searches by, each with a case-folded copy.
  for (const char* f : {"Imie", "Nazwisko", "PESEL"})
    d.foldColumns.insert(QLatin1String(f), QLatin1String(f) + QStringLiteral("Fold"));
  return d;
}

template <class Record>
TableDef makeResults() {
  return makeRecordTable<Record>(QLatin1String(screening::describe(screening::systemOfRecord<Record>).table),
                                 {QStringLiteral("Id"), QStringLiteral("Nr")}, true);
}

TableDef makeJournal() {
  return makeDef(QStringLiteral("journal"),
                 split("Lp Plik Folder Rozmiar Zmieniony SHA256 System Id Nr Zaimportowano Komputer Linia Pomylka "
                       "Usuniety"),
                 split("Lp Rozmiar Nr Usuniety"), {}, {QStringLiteral("Lp")});
}

QString createTableSql(dialect::Engine e, const TableDef& d) {
  QStringList columns;
  for (const QString& f : d.fields) {
    QString c = f + QLatin1Char(' ') + dialect::columnType(e, d.typeOf(f));
    if (d.keyFields.contains(f)) c += QStringLiteral(" NOT NULL");
    columns << c;
  }
  for (const QString& f : d.fields)
    if (d.foldColumns.contains(f))
      columns << d.foldColumns.value(f) + QLatin1Char(' ') + dialect::columnType(e, FieldType::Text);
  columns << QStringLiteral("PRIMARY KEY (%1)").arg(d.keyFields.join(QStringLiteral(", ")));
  return QStringLiteral("CREATE TABLE %1 (%2)%3")
      .arg(d.name, columns.join(QStringLiteral(", ")), dialect::tableOptions(e));
}

// The tables as the first version made them.
void createVersion1(DbConnection& db) {
  for (const TableDef* d : {&person(), &audimo(), &visimo(), &fonimo()}) {
    db.execute(createTableSql(db.engine(), *d));
    for (const QString& column : d->foldColumns)
      db.execute(QStringLiteral("CREATE INDEX %1_%2 ON %1 (%2)").arg(d->name, column));
  }
  db.execute(QStringLiteral("CREATE TABLE schema_info (version INTEGER NOT NULL)"));
  db.execute(QStringLiteral("INSERT INTO schema_info (version) VALUES (1)"));
}

// Version 2: the journal of imported files. A deleted result marks its
// journal rows, so that its file, imported again, is stored again.
void addJournal(DbConnection& db) {
  const QString text = dialect::columnType(db.engine(), FieldType::Text);
  db.execute(QStringLiteral("CREATE TABLE journal (%1, Plik %2 NOT NULL, Folder %2 NOT NULL, "
                            "Rozmiar INTEGER NOT NULL, Zmieniony %2 NOT NULL, SHA256 %2 NOT NULL, System %2 NOT NULL, "
                            "Id %2 NOT NULL, Nr INTEGER NOT NULL, Zaimportowano %2 NOT NULL, Komputer %2 NOT NULL, "
                            "Linia %2 NOT NULL, Pomylka %2 NOT NULL, Usuniety INTEGER NOT NULL)")
                 .arg(dialect::journalKeyColumn(db.engine()), text));
  db.execute(QStringLiteral("CREATE INDEX journal_SHA256 ON journal (SHA256)"));
  db.execute(QStringLiteral("CREATE INDEX journal_result ON journal (Id, Nr)"));
  const QStringList results{audimo().name, visimo().name, fonimo().name};
  for (const QString& sql : dialect::journalTriggers(db.engine(), results)) db.execute(sql);
}

// Version 3: each result's finding and each child's counts per system (see
// StoredFindings.h), the counts per group of children (GroupCounts.h), the
// index that chooses one school, and the journal looked up by time first.
void addFindings(DbConnection& db) {
  findings::addToSchema(db);
  groupcounts::addToSchema(db);
  // A file is looked up by its modification time first: new files have
  // recent times, so their journal rows meet in a few hot index pages, where
  // the content's hash scattered them over the whole index.
  db.execute(QStringLiteral("DROP INDEX journal_SHA256"));
  db.execute(QStringLiteral("CREATE INDEX journal_file ON journal (Zmieniony, Rozmiar, SHA256)"));
  db.execute(QStringLiteral("CREATE INDEX person_school ON person (SzkolaNr, Kod)"));
}

// Version 4: no index of schools. Every new child went into it at a random
// place, so storing slowed down as the table grew (a tenth at a million
// persons); a school's children are found by reading the person rows, which
// referrals and report batches do rarely, and statistics of whole schools
// take their sums from the group counts.
void dropSchoolIndex(DbConnection& db) { db.execute(QStringLiteral("DROP INDEX IF EXISTS person_school")); }

// Version 5: a test code outside the report's tables (a hearing verdict 7,
// a plate number 8, a speech result of another length or with another part)
// makes a result unreadable, where version 4 took it for one without a
// finding. Every stored result is judged again; the triggers carry each
// changed finding into its person row and the counts per group.
void reJudgeFindings(DbConnection& db) { findings::judgeStoredResults(db); }

struct UpgradeStep {
  int to;
  void (*run)(DbConnection&);
};

// One step per version after the first, in order.
const UpgradeStep kSteps[] = {{2, addJournal}, {3, addFindings}, {4, dropSchoolIndex}, {5, reJudgeFindings}};

static_assert(std::size(kSteps) == kVersion - 1, "every version has its upgrade step");

}  // namespace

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
  if (version != nullptr) *version = found;
  if (!ok || found < 1) return State::Foreign;
  if (found > kVersion) return State::Newer;

  QList<const TableDef*> expected{&person(), &audimo(), &visimo(), &fonimo()};
  if (found >= 2) expected << &journal();
  if (found >= 3 && !tables.contains(QLatin1String(groupcounts::kTable))) return State::Foreign;
  for (const TableDef* d : expected) {
    if (!tables.contains(d->name)) return State::Foreign;
    QSet<QString> columns;
    for (const QVariantList& row : db.select(dialect::columnNamesSql(db.engine()), {d->name}))
      columns.insert(row.value(0).toString().toLower());
    QStringList needed = d->fields;
    needed += d->foldColumns.values();
    if (found >= 3) needed += findings::columnsAdded(d->name);
    for (const QString& c : needed)
      if (!columns.contains(c.toLower())) return State::Foreign;
  }
  return found < kVersion ? State::Older : State::Current;
}

void bringUpToDate(DbConnection& db, State state, int version) {
  if (state == State::Current) return;
  if (state == State::Empty) {
    createVersion1(db);
    version = 1;
  } else if (state != State::Older) {
    throw DbError(QStringLiteral("Ta baza danych nie może zostać uaktualniona."));
  }
  for (const UpgradeStep& step : kSteps) {
    if (step.to <= version) continue;
    step.run(db);
    db.execute(QStringLiteral("UPDATE schema_info SET version = ?"), {step.to});
    version = step.to;
  }
}

}  // namespace schema
