#include "db/Storing.h"

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QSysInfo>
#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/Schema.h"
#include "db/StoredFindings.h"
#include "db/StoredRecords.h"
#include "db/TDM.h"
#include "db/WriteUnit.h"
#include "results/FileStamp.h"
#include "results/RecordFields.h"
#include "results/ScreeningSystem.h"

namespace {

QString firstCharacter(const QString& text, const QString& fallback) {
  if (text.isEmpty()) return fallback;
  // One character, even where it takes two UTF-16 units.
  return text.left(text.front().isHighSurrogate() && text.size() > 1 ? 2 : 1);
}

struct PersonRow {
  bool added = false;
  QVariantList counters;  // each system's counter as stored, in the order of the systems
  TPerson stored;         // the person as stored: names, and the fields the report pages decode
};

bool isCounter(const char* field) {
  for (const screening::System s : screening::kSystems)
    if (qstrcmp(screening::describe(s).counter, field) == 0) return true;
  return false;
}

// A text field of the person by its name; empty for any other name.
QString textField(const TPerson& p, const QString& name) {
  for (const RecordField<TPerson>& f : recordFields<TPerson>()) {
    const auto* text = std::get_if<QString TPerson::*>(&f.member);
    if (text != nullptr && name == QLatin1String(f.name)) return p.**text;
  }
  return {};
}

// The statements of the person row, made once from its fields: the lookup
// reads the counters, then the fields the report pages decode; the insert
// writes every field with the counters at 0, then the case-folded copies.
struct PersonStatements {
  QStringList read;  // the decoded fields, after the counters
  QString select;
  QString insert;

  PersonStatements() {
    QStringList counters, columns;
    for (const screening::System s : screening::kSystems) counters << QLatin1String(screening::describe(s).counter);
    for (const RecordField<TPerson>& f : recordFields<TPerson>()) {
      columns << QLatin1String(f.name);
      if (qstrcmp(f.name, "Id") != 0 && !isCounter(f.name)) read << QLatin1String(f.name);
    }
    const TableDef& person = schema::person();
    for (const QString& f : person.fields)
      if (person.foldColumns.contains(f)) columns << person.foldColumns.value(f);
    select = QStringLiteral("SELECT %1, %2 FROM person WHERE Id = ?")
                 .arg(counters.join(QStringLiteral(", ")), read.join(QStringLiteral(", ")));
    insert = QStringLiteral("INSERT INTO person (%1) VALUES (%2)")
                 .arg(columns.join(QStringLiteral(", ")),
                      QStringLiteral("?, ").repeated(columns.size() - 1) + QStringLiteral("?"));
  }
};

PersonRow findOrInsertPerson(DbConnection& db, const TPerson& p) {
  static const PersonStatements statements;
  constexpr qsizetype kCounters = std::size(screening::kSystems);
  const QList<QVariantList> rows = db.select(statements.select, {p.Id});
  if (!rows.isEmpty()) {
    const QVariantList& r = rows.first();
    PersonRow found{false, r.mid(0, kCounters), {}};
    found.stored.Id = p.Id;
    for (qsizetype i = 0; i < statements.read.size(); ++i)
      stored::setPersonField(found.stored, statements.read[i], r.value(kCounters + i));
    return found;
  }
  QVariantList values;
  forEachField(p, [&](const char* name, const auto& value) {
    if (isCounter(name))
      values << 0;
    else if constexpr (std::is_same_v<std::decay_t<decltype(value)>, QString>)
      values << textValue(value);
    else
      values << value;
  });
  const TableDef& person = schema::person();
  for (const QString& f : person.fields)
    if (person.foldColumns.contains(f)) values << textValue(schema::fold(textField(p, f)));
  db.execute(statements.insert, values);
  return {true, QVariantList(kCounters, 0), p};
}

// How far a copy's modification time may lie from the original's: copying
// through FAT, a zip or a network share rounds it to 2 s.
constexpr qint64 kCopyTimeSlackMs = 2000;

// A match in the journal: the stored result of the same file.
struct JournalMatch {
  QString id;
  int nr = 0;
  qint64 row = 0;         // the journal row's Lp
  bool samePath = false;  // the row names this very file: its name in its folder
};

// The stored result of the same examination, when the journal knows one
// whose result and person still exist: the same size and content, and the
// same examination day (`day`, the date the result gets) or a modification
// time within the slack of a copy (which may cross midnight), wherever the
// file lay and whatever its name; a row naming this very file comes first.
// Looked up by the person's Id, through the
// journal's index of results: a person has few rows there, and the insert
// that follows touches the same index pages.
std::optional<JournalMatch> storedBefore(DbConnection& db, const QString& table, const QString& id, const FileOrigin& o,
                                         const QString& day) {
  QString earliest, latest;  // matching no journal row when the time cannot be read: the day alone decides
  const QDateTime modified = QDateTime::fromString(o.modified, Qt::ISODateWithMs);
  if (modified.isValid()) {
    const qint64 ms = modified.toMSecsSinceEpoch();
    earliest = utcIsoText(ms - kCopyTimeSlackMs);
    latest = utcIsoText(ms + kCopyTimeSlackMs);
  }
  const QList<QVariantList> rows = db.select(
      QStringLiteral(
          "SELECT j.Id, j.Nr, j.Lp, j.Plik, j.Folder FROM journal j JOIN %1 r ON r.Id = j.Id AND r.Nr = j.Nr "
          "WHERE j.Id = ? AND j.SHA256 = ? AND j.Rozmiar = ? AND j.System = ? AND j.Usuniety = 0 "
          "AND (r.DataBad = ? OR (j.Zmieniony >= ? AND j.Zmieniony <= ?)) "
          "AND EXISTS (SELECT 1 FROM person p WHERE p.Id = j.Id) "
          "ORDER BY CASE WHEN j.Plik = ? AND j.Folder = ? THEN 0 ELSE 1 END LIMIT 1")
          .arg(table),
      {id, o.sha256, o.size, table, textValue(day), textValue(earliest), textValue(latest), o.name, o.folder});
  if (rows.isEmpty()) return std::nullopt;
  const QVariantList& r = rows.first();
  return JournalMatch{r.value(0).toString(), r.value(1).toInt(), r.value(2).toLongLong(),
                      r.value(3).toString() == o.name && r.value(4).toString() == o.folder};
}

// Names the difference when a file's person was stored under other names
// (the Id takes only the initials and the PESEL).
QString mixupText(const TPerson& file, const PersonRow& stored) {
  const TPerson& s = stored.stored;
  if (stored.added || (file.Imie == s.Imie && file.Nazwisko == s.Nazwisko)) return {};
  return QStringLiteral("w pliku: %1 %2; w bazie: %3 %4").arg(file.Imie, file.Nazwisko, s.Imie, s.Nazwisko);
}

const QString& computerName() {
  static const QString name = QSysInfo::machineHostName();
  return name;
}

void addJournalRow(DbConnection& db, const QString& table, const FileOrigin& o, const QString& id, int nr,
                   const QString& mixup) {
  db.execute(QStringLiteral("INSERT INTO journal (Plik, Folder, Rozmiar, Zmieniony, SHA256, System, Id, Nr, "
                            "Zaimportowano, Komputer, Linia, Pomylka, Usuniety) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
             {textValue(o.name), textValue(o.folder), o.size, textValue(o.modified), textValue(o.sha256), table, id, nr,
              o.importedAt.isEmpty() ? utcIsoText(QDateTime::currentMSecsSinceEpoch()) : o.importedAt,
              textValue(o.computer.isEmpty() ? computerName() : o.computer), textValue(o.firstLine), textValue(mixup)});
}

// The next number of a counter as stored: an empty or unreadable counter is
// an error, a negative one counts from 0.
int nextNumber(const QVariant& stored, const char* counter) {
  const std::optional<qlonglong> n = wholeNumber(stored);
  if (!n || *n > std::numeric_limits<qint32>::max() || *n < std::numeric_limits<qint32>::min())
    throw DbError(QStringLiteral("Licznik wyników %1 osoby nie jest liczbą.").arg(QLatin1String(counter)));
  if (*n == std::numeric_limits<qint32>::max())
    throw DbError(QStringLiteral("Licznik wyników %1 osoby osiągnął największą wartość.").arg(QLatin1String(counter)));
  return static_cast<int>(std::max<qlonglong>(*n, 0) + 1);
}

// The number of the person's new result: past the counter, and past every
// result stored under the Id (one left by a person whose row was deleted
// without it), so no stray row refuses the store.
int newNumber(DbConnection& db, const QString& table, const QString& id, const QVariant& stored, const char* counter) {
  const int number = nextNumber(stored, counter);
  const QVariant highest = db.selectValue(QStringLiteral("SELECT MAX(Nr) FROM %1 WHERE Id = ?").arg(table), {id});
  if (highest.isNull() || highest.toLongLong() < number) return number;
  return nextNumber(highest, counter);
}

// How often a store of its own is tried when the server keeps undoing it.
constexpr int kStoreAttempts = 5;

bool fail(const QString& reason, QString* error) {
  if (error != nullptr) *error = reason;
  return false;
}

// Appends a result row: the person's Id, the new number as Nr, every other
// field of the record under its own name, and its finding as the report page
// of the stored person shows it.
template <typename Result>
class ResultInsert {
 public:
  ResultInsert(const QString& table, const Result& r) : table_(table), record_(r) {}

  void operator()(DbConnection& db, const TPerson& stored, const QString& id, int nr) const {
    // Made once per table, not per row; batches on other threads store too.
    static QMutex mutex;
    static QHash<QString, QString> statements;
    QString sql;
    {
      const QMutexLocker locker(&mutex);
      auto it = statements.constFind(table_);
      if (it == statements.cend()) it = statements.insert(table_, statement(table_));
      sql = *it;
    }
    QVariantList values{id, nr};
    forEachField(record_, [&](const char* name, const auto& value) {
      if (qstrcmp(name, "Nr") != 0) values << columnValue(value);
    });
    values << static_cast<int>(findings::judge(stored, record_));
    db.execute(sql, values);
  }

 private:
  static QString statement(const QString& table) {
    QStringList columns{QStringLiteral("Id"), QStringLiteral("Nr")};
    forEachField(Result{}, [&](const char* name, const auto&) {
      if (qstrcmp(name, "Nr") != 0) columns << QLatin1String(name);
    });
    columns << QStringLiteral("Wniosek");
    const QString marks = QStringLiteral("?, ").repeated(columns.size() - 1) + QStringLiteral("?");
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(QStringLiteral(", ")), marks);
  }
  static QVariant columnValue(const QString& text) { return textValue(text); }
  static QVariant columnValue(std::int32_t number) { return number; }
  static QVariant columnValue(float number) { return static_cast<double>(number); }

  QString table_;
  const Result& record_;
};

// The steps shared by the three systems. `counterIndex` is the counter's place
// among the systems' counters; `insert` appends the result row of the person numbered with
// the new counter; `day` is the result's examination day (DataBad).
template <typename Insert>
bool storeResult(TDM& dm, TPerson& person, int counterIndex, const char* counter, TTable& resultTable,
                 const QString& table, Insert insert, const QString& day, QString* error, const FileOrigin* origin,
                 StoreReceipt* receipt) {
  const QString id = personId(person);
  if (id.isEmpty()) return fail(QStringLiteral("Brak numeru PESEL: nie można utworzyć identyfikatora osoby."), error);
  person.Id = id;
  DbConnection& db = dm.connection();
  StoreReceipt done;
  int number = 0;
  // A store in its own transaction is done again when the server undid it
  // (a deadlock or a conflict with another station); inside a group, the
  // group's owner does the whole group again.
  for (int attempt = 1;; ++attempt) {
    try {
      WriteUnit scope(db, "orbanta_store");
      // Beside other stations' batches, the person is this store's alone
      // from here to the commit: its numbers, counters and journal rows.
      // Only tried, so that a station never waits while it holds persons.
      if (db.inSharedWrite() && !db.selectValue(dialect::personLockSql(db.engine(), false), {id}).toBool()) {
        done.id = id;
        done.failureCode = DbError::kPersonBusy;
        if (receipt != nullptr) *receipt = done;
        return fail(QStringLiteral("Wyniki tej osoby zapisuje w tej chwili inne stanowisko."), error);
      }
      // Looked up under the write lock (and the person's): two imports of
      // one file at the same moment store it once.
      if (origin != nullptr) {
        if (const std::optional<JournalMatch> before = storedBefore(db, table, id, *origin, day)) {
          scope.commit();
          done.id = before->id;
          done.nr = before->nr;
          done.journalRow = before->row;
          done.samePath = before->samePath;
          done.alreadyStored = true;
          if (receipt != nullptr) *receipt = done;
          return true;
        }
      }
      const PersonRow row = findOrInsertPerson(db, person);
      number = newNumber(db, table, id, row.counters.value(counterIndex), counter);
      db.execute(QStringLiteral("UPDATE person SET %1 = ? WHERE Id = ?").arg(QLatin1String(counter)), {number, id});
      insert(db, row.stored, id, number);
      if (origin != nullptr) {
        done.mixup = mixupText(person, row);
        addJournalRow(db, table, *origin, id, number, done.mixup);
      }
      scope.commit();
      break;
    } catch (const DbError& e) {
      if (e.isAborted() && !db.inTransaction() && attempt < kStoreAttempts) continue;
      if (receipt != nullptr) receipt->failureCode = e.engineCode();
      return fail(e.message(), error);
    }
  }
  done.id = id;
  done.nr = number;
  if (receipt != nullptr) *receipt = done;
  db.bump();
  dm.PersonTable.placeOn({id}, true);
  resultTable.placeOn({id, number}, true);
  db.notify();
  return true;
}

}  // namespace

void waitForPerson(TDM& dm, const QString& id) {
  DbConnection& db = dm.connection();
  if (db.inSharedWrite()) db.selectValue(dialect::personLockSql(db.engine(), true), {id});
}

QString personId(const TPerson& person) {
  if (person.PESEL.isEmpty()) return {};
  return firstCharacter(person.Imie, QStringLiteral("X")) + firstCharacter(person.Nazwisko, QStringLiteral("X")) +
         person.PESEL;
}

bool findOrAddPerson(TDM& dm, TPerson& person, QString* error) {
  const QString id = personId(person);
  if (id.isEmpty()) return fail(QStringLiteral("Brak numeru PESEL: nie można utworzyć identyfikatora osoby."), error);
  person.Id = id;
  DbConnection& db = dm.connection();
  bool added = false;
  try {
    WriteUnit scope(db, "orbanta_store");
    added = findOrInsertPerson(db, person).added;
    scope.commit();
  } catch (const DbError& e) {
    return fail(e.message(), error);
  }
  if (added) db.bump();
  dm.PersonTable.placeOn({id}, true);
  if (added) db.notify();
  return true;
}

namespace {

template <class Record>
bool store(TDM& dm, TPerson& person, const Record& r, QString* error, const FileOrigin* origin, StoreReceipt* receipt) {
  const screening::System system = screening::systemOfRecord<Record>;
  const screening::SystemDescription& d = screening::describe(system);
  const QString table = QLatin1String(d.table);
  return storeResult(dm, person, static_cast<int>(system), d.counter, dm.resultTable(system), table,
                     ResultInsert(table, r), r.DataBad, error, origin, receipt);
}

}  // namespace

bool storeAudimo(TDM& dm, TPerson& person, const TAudimo& r, QString* error, const FileOrigin* origin,
                 StoreReceipt* receipt) {
  return store(dm, person, r, error, origin, receipt);
}

bool storeVisimo(TDM& dm, TPerson& person, const TVisimo& r, QString* error, const FileOrigin* origin,
                 StoreReceipt* receipt) {
  return store(dm, person, r, error, origin, receipt);
}

bool storeFonimo(TDM& dm, TPerson& person, const TFonimo& r, QString* error, const FileOrigin* origin,
                 StoreReceipt* receipt) {
  return store(dm, person, r, error, origin, receipt);
}

qint64 lastJournalRow(TDM& dm) {
  return dm.connection().selectValue(QStringLiteral("SELECT COALESCE(MAX(Lp), 0) FROM journal")).toLongLong();
}
