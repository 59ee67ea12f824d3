#include "db/Storing.h"

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <algorithm>
#include <optional>
#include <tuple>
#include <utility>

#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/Schema.h"
#include "db/StoreRows.h"
#include "db/StoredRecords.h"
#include "db/WriteUnit.h"
#include "results/FileStamp.h"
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

// The person's row as stored, when there is one.
std::optional<PersonRow> readPerson(DbConnection& db, const QString& id) {
  static const QString select = QStringLiteral("SELECT %1 FROM person WHERE Id = ?")
                                    .arg(storerows::personReadColumns().join(QStringLiteral(", ")));
  const QList<QVariantList> rows = db.select(select, {id});
  if (rows.isEmpty()) return std::nullopt;
  PersonRow found;
  found.stored = storerows::personFromRead(id, rows.first(), &found.counters);
  return found;
}

PersonRow insertPerson(DbConnection& db, const TPerson& p,
                       const QVariantList& counters = QVariantList(std::size(screening::kSystems), 0)) {
  static const QString insert = storerows::insertStatement(QStringLiteral("person"), storerows::personColumns());
  db.execute(insert, storerows::personValues(p, counters));
  return {true, counters, p};
}

PersonRow findOrInsertPerson(DbConnection& db, const TPerson& p) {
  if (std::optional<PersonRow> found = readPerson(db, p.Id)) return *std::move(found);
  return insertPerson(db, p);
}

// A match in the journal: the stored result of the same file.
struct JournalMatch {
  QString id;
  int nr = 0;
  qint64 row = 0;         // the journal row's Lp
  bool samePath = false;  // the row names this very file: its name in its folder
};

// The stored result of the same examination, when the journal knows one
// whose result still exists (the caller found its person): the same size
// and content (the digest earlier versions kept counts as well), and the
// same examination day (`day`, the date the result gets) or a modification
// time within the slack of a copy (which may cross midnight), wherever the
// file lay and whatever its name; a row naming this very file comes first.
// Failing that, the same file read while it was shorter: a row of fewer
// bytes with the same first line and day whose digest is that of the file's
// start (only such rows cost a read of the file). Looked up by the person's
// Id, through the journal's index of results, in one statement: a person has
// few rows there, and the insert that follows touches the same index pages.
// The rows are few, so they are put in order here rather than sorted by the
// engine, which would build a temporary tree for every look-up.
std::optional<JournalMatch> storedBefore(DbConnection& db, const QString& table, const QString& id, const FileOrigin& o,
                                         const QString& day) {
  QString earliest, latest;  // matching no journal row when the time cannot be read: the day alone decides
  const QDateTime modified = QDateTime::fromString(o.modified, Qt::ISODateWithMs);
  if (modified.isValid()) {
    const qint64 ms = modified.toMSecsSinceEpoch();
    earliest = utcIsoText(ms - storerows::kCopyTimeSlackMs);
    latest = utcIsoText(ms + storerows::kCopyTimeSlackMs);
  }
  const QString earlier = o.earlierSha256.isEmpty() ? o.sha256 : o.earlierSha256;
  QList<QVariantList> rows = db.select(
      QStringLiteral(
          "SELECT j.Id, j.Nr, j.Lp, j.Plik, j.Folder, j.Rozmiar, j.SHA256 FROM journal j "
          "JOIN %1 r ON r.Id = j.Id AND r.Nr = j.Nr "
          "WHERE j.Id = ? AND j.System = ? AND j.Usuniety = 0 "
          "AND ((j.SHA256 IN (?, ?) AND j.Rozmiar = ? AND (r.DataBad = ? OR (j.Zmieniony >= ? AND j.Zmieniony <= ?))) "
          "OR (? = 1 AND j.Rozmiar > 0 AND j.Rozmiar < ? AND j.Linia = ? AND r.DataBad = ?))")
          .arg(table),
      {id, table, o.sha256, earlier, o.size, textValue(day), textValue(earliest), textValue(latest),
       o.prefixSha256 ? 1 : 0, o.size, textValue(o.firstLine), textValue(day)});
  const auto namesThisFile = [&](const QVariantList& r) {
    return r.value(3).toString() == o.name && r.value(4).toString() == o.folder;
  };
  // Rows of the same content first, then the grown file's candidates; of
  // each, the row naming this file first, then the oldest.
  const auto order = [&](const QVariantList& r) {
    return std::tuple(r.value(5).toLongLong() != o.size, !namesThisFile(r), r.value(2).toLongLong());
  };
  std::sort(rows.begin(), rows.end(),
            [&](const QVariantList& a, const QVariantList& b) { return order(a) < order(b); });
  QHash<qint64, QString> starts;  // the digests of the file's start, by length
  for (const QVariantList& r : rows) {
    const qint64 size = r.value(5).toLongLong();
    if (size != o.size) {
      auto start = starts.constFind(size);
      if (start == starts.cend()) start = starts.insert(size, o.prefixSha256(size));
      if (start->isEmpty() || *start != r.value(6).toString()) continue;
    }
    return JournalMatch{r.value(0).toString(), r.value(1).toInt(), r.value(2).toLongLong(), namesThisFile(r)};
  }
  return std::nullopt;
}

void addJournalRow(DbConnection& db, const QString& table, const FileOrigin& o, const QString& id, int nr,
                   const QString& mixup) {
  static const QString insert = storerows::insertStatement(QStringLiteral("journal"), storerows::journalColumns());
  db.execute(insert, storerows::journalValues(table, o, id, nr, mixup));
}

// The number of the person's new result: past the counter, and past every
// result stored under the Id (one left by a person whose row was deleted
// without it), so no stray row refuses the store.
int newNumber(DbConnection& db, const QString& table, const QString& id, const QVariant& stored, const char* counter) {
  const QVariant highest = db.selectValue(QStringLiteral("SELECT MAX(Nr) FROM %1 WHERE Id = ?").arg(table), {id});
  return storerows::newNumber(stored, highest, counter);
}

// How often a store of its own is tried when the server keeps undoing it.
constexpr int kStoreAttempts = 5;

StoreOutcome failed(const QString& reason, int failureCode = 0) {
  StoreOutcome out;
  out.reason = reason;
  out.failureCode = failureCode;
  return out;
}

StoreOutcome done(StoreReceipt receipt) {
  StoreOutcome out;
  out.stored = true;
  out.receipt = std::move(receipt);
  return out;
}

const QString& noPeselText() {
  static const QString text = QStringLiteral("Brak numeru PESEL: nie można utworzyć identyfikatora osoby.");
  return text;
}

// Appends a result row of the record (StoreRows.h).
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
      if (it == statements.cend())
        it = statements.insert(table_, storerows::insertStatement(table_, storerows::resultColumns<Result>()));
      sql = *it;
    }
    db.execute(sql, storerows::resultValues(record_, id, nr, stored));
  }

 private:
  QString table_;
  const Result& record_;
};

// The steps shared by the three systems. `insert` appends the result row of
// the person numbered with the new counter; `day` is the result's
// examination day (DataBad).
template <typename Insert>
StoreOutcome storeResult(DbConnection& db, const TPerson& given, screening::System system, Insert insert,
                         const QString& day, const FileOrigin* origin) {
  const QString id = personId(given);
  if (id.isEmpty()) return failed(noPeselText());
  TPerson person = given;
  person.Id = id;
  const screening::SystemDescription& d = screening::describe(system);
  const QString table = QLatin1String(d.table);
  const int counterIndex = static_cast<int>(system);
  StoreReceipt receipt;
  receipt.id = id;
  receipt.system = system;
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
        StoreOutcome busy =
            failed(QStringLiteral("Wyniki tej osoby zapisuje w tej chwili inne stanowisko."), DbError::kPersonBusy);
        busy.receipt = receipt;
        return busy;
      }
      // Looked up under the write lock (and the person's): two imports of
      // one file at the same moment store it once. A person not stored has
      // no result a journal row could name.
      std::optional<PersonRow> found = readPerson(db, id);
      if (origin != nullptr && found) {
        if (const std::optional<JournalMatch> before = storedBefore(db, table, id, *origin, day)) {
          scope.commit();
          receipt.id = before->id;
          receipt.nr = before->nr;
          receipt.journalRow = before->row;
          receipt.samePath = before->samePath;
          receipt.alreadyStored = true;
          return done(std::move(receipt));
        }
      }
      PersonRow row;
      int number = 0;
      if (found) {
        row = *std::move(found);
        number = newNumber(db, table, id, row.counters.value(counterIndex), d.counter);
        db.execute(QStringLiteral("UPDATE person SET %1 = ? WHERE Id = ?").arg(QLatin1String(d.counter)), {number, id});
      } else {
        // A new person is written with its counter: one statement fewer.
        number = newNumber(db, table, id, 0, d.counter);
        QVariantList counters(std::size(screening::kSystems), 0);
        counters[counterIndex] = number;
        row = insertPerson(db, person, counters);
      }
      insert(db, row.stored, id, number);
      if (origin != nullptr) {
        receipt.mixup = row.added ? QString() : storerows::mixupText(person, row.stored);
        addJournalRow(db, table, *origin, id, number, receipt.mixup);
      }
      scope.commit();
      receipt.nr = number;
      break;
    } catch (const DbError& e) {
      if (e.isAborted() && !db.inTransaction() && attempt < kStoreAttempts) continue;
      return failed(e.message(), e.engineCode());
    }
  }
  // Within a transaction the listeners are told once, at its end.
  db.changed();
  return done(std::move(receipt));
}

template <class Record>
StoreOutcome store(DbConnection& db, const TPerson& person, const Record& r, const FileOrigin* origin) {
  const screening::System system = screening::systemOfRecord<Record>;
  return storeResult(db, person, system, ResultInsert(QLatin1String(screening::describe(system).table), r), r.DataBad,
                     origin);
}

}  // namespace

void waitForPerson(DbConnection& db, const QString& id) {
  if (db.inSharedWrite()) db.selectValue(dialect::personLockSql(db.engine(), true), {id});
}

QString personId(const TPerson& person) {
  if (person.PESEL.isEmpty()) return {};
  return firstCharacter(person.Imie, QStringLiteral("X")) + firstCharacter(person.Nazwisko, QStringLiteral("X")) +
         person.PESEL;
}

StoreOutcome findOrAddPerson(DbConnection& db, const TPerson& given) {
  const QString id = personId(given);
  if (id.isEmpty()) return failed(noPeselText());
  TPerson person = given;
  person.Id = id;
  bool added = false;
  try {
    WriteUnit scope(db, "orbanta_store");
    added = findOrInsertPerson(db, person).added;
    scope.commit();
  } catch (const DbError& e) {
    return failed(e.message(), e.engineCode());
  }
  if (added) db.changed();
  StoreReceipt receipt;
  receipt.id = id;
  return done(std::move(receipt));
}

StoreOutcome storeAudimo(DbConnection& db, const TPerson& person, const TAudimo& r, const FileOrigin* origin) {
  return store(db, person, r, origin);
}

StoreOutcome storeVisimo(DbConnection& db, const TPerson& person, const TVisimo& r, const FileOrigin* origin) {
  return store(db, person, r, origin);
}

StoreOutcome storeFonimo(DbConnection& db, const TPerson& person, const TFonimo& r, const FileOrigin* origin) {
  return store(db, person, r, origin);
}

qint64 lastJournalRow(DbConnection& db) {
  return db.selectValue(QStringLiteral("SELECT COALESCE(MAX(Lp), 0) FROM journal")).toLongLong();
}
