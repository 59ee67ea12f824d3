#include "db/Storing.h"

#include <QDateTime>
#include <QHash>
#include <QSysInfo>
#include <limits>
#include <optional>
#include <utility>

#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/Schema.h"
#include "db/StoredFindings.h"
#include "db/StoredRecords.h"
#include "db/TDM.h"
#include "results/FileStamp.h"
#include "results/RecordFields.h"

namespace {

QString firstCharacter(const QString& text, const QString& fallback) {
  if (text.isEmpty()) return fallback;
  // One character, even where it takes two UTF-16 units.
  return text.left(text.front().isHighSurrogate() && text.size() > 1 ? 2 : 1);
}

// One store as one unit of work: a savepoint inside the caller's transaction,
// or a transaction of its own. Undone unless commit() is reached.
class StoreScope {
 public:
  explicit StoreScope(DbConnection& db) : db_(db), nested_(db.inTransaction()) {
    if (nested_)
      db_.execute(QStringLiteral("SAVEPOINT orbanta_store"));
    else
      db_.begin();
  }
  ~StoreScope() {
    if (done_) return;
    try {
      if (nested_) {
        db_.execute(QStringLiteral("ROLLBACK TO orbanta_store"));
        db_.execute(QStringLiteral("RELEASE orbanta_store"));
      } else {
        db_.rollback();
      }
    } catch (const DbError&) {
      // The engine already ended the transaction (disk full, I/O error);
      // the caller's commit must not claim the earlier stores.
      if (nested_) db_.markTransactionLost();
    }
  }
  StoreScope(const StoreScope&) = delete;
  StoreScope& operator=(const StoreScope&) = delete;

  void commit() {
    if (nested_)
      db_.execute(QStringLiteral("RELEASE orbanta_store"));
    else
      db_.commit();
    done_ = true;
  }

 private:
  DbConnection& db_;
  bool nested_;
  bool done_ = false;
};

struct PersonRow {
  bool added = false;
  QVariantList counters;  // S, M, W as stored
  TPerson stored;         // the person as stored: names, and the fields the report pages decode
};

PersonRow findOrInsertPerson(DbConnection& db, const TPerson& p) {
  static const QStringList kRead{
      QStringLiteral("Imie"),        QStringLiteral("Nazwisko"), QStringLiteral("PESEL"),
      QStringLiteral("Wojewodztwo"), QStringLiteral("Plec"),     QStringLiteral("Szkola"),
      QStringLiteral("SzkolaNr"),    QStringLiteral("Kod"),      QStringLiteral("Zamieszkanie"),
      QStringLiteral("Ocena"),       QStringLiteral("Powtarza")};
  const QList<QVariantList> rows = db.select(
      QStringLiteral("SELECT S, M, W, %1 FROM person WHERE Id = ?").arg(kRead.join(QStringLiteral(", "))), {p.Id});
  if (!rows.isEmpty()) {
    const QVariantList& r = rows.first();
    PersonRow found{false, r.mid(0, 3), {}};
    found.stored.Id = p.Id;
    for (qsizetype i = 0; i < kRead.size(); ++i) stored::setPersonField(found.stored, kRead[i], r.value(3 + i));
    return found;
  }
  db.execute(QStringLiteral("INSERT INTO person (Id, Imie, Nazwisko, PESEL, Wojewodztwo, Plec, Szkola, SzkolaNr, Kod, "
                            "Zamieszkanie, Ocena, Powtarza, S, M, W, ImieFold, NazwiskoFold, PESELFold) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {p.Id, textValue(p.Imie), textValue(p.Nazwisko), textValue(p.PESEL), textValue(p.Wojewodztwo),
              textValue(p.Plec), textValue(p.Szkola), p.SzkolaNr, textValue(p.Kod), textValue(p.Zamieszkanie),
              textValue(p.Ocena), textValue(p.Powtarza), 0, 0, 0, textValue(schema::fold(p.Imie)),
              textValue(schema::fold(p.Nazwisko)), textValue(schema::fold(p.PESEL))});
  return {true, {0, 0, 0}, p};
}

// The stored result of the same file, when the journal knows one that still
// exists: same size, modification time and content, wherever the file lay
// and whatever its name.
std::optional<std::pair<QString, int>> storedBefore(DbConnection& db, const QString& table, const FileOrigin& o) {
  const QList<QVariantList> rows = db.select(
      QStringLiteral("SELECT j.Id, j.Nr FROM journal j WHERE j.SHA256 = ? AND j.Rozmiar = ? AND j.Zmieniony = ? "
                     "AND j.System = ? AND j.Usuniety = 0 "
                     "AND EXISTS (SELECT 1 FROM %1 r WHERE r.Id = j.Id AND r.Nr = j.Nr) LIMIT 1")
          .arg(table),
      {o.sha256, o.size, o.modified, table});
  if (rows.isEmpty()) return std::nullopt;
  return std::make_pair(rows.first().value(0).toString(), rows.first().value(1).toInt());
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
              utcIsoText(QDateTime::currentMSecsSinceEpoch()), textValue(computerName()), textValue(o.firstLine),
              textValue(mixup)});
}

// The next number of a counter as stored: an empty or unreadable counter is
// an error, a negative one counts from 0.
int nextNumber(const QVariant& stored, const char* counter) {
  bool ok = !stored.isNull() && !stored.toString().isEmpty();
  qlonglong n = 0;
  if (ok) {
    if (stored.typeId() == QMetaType::Double) {
      const double d = stored.toDouble();
      ok = d == static_cast<double>(static_cast<qlonglong>(d));
      n = static_cast<qlonglong>(d);
    } else {
      n = stored.toLongLong(&ok);
    }
  }
  if (!ok || n > std::numeric_limits<qint32>::max() || n < std::numeric_limits<qint32>::min())
    throw DbError(QStringLiteral("Licznik wyników %1 osoby nie jest liczbą.").arg(QLatin1String(counter)));
  if (n < 0) n = 0;
  if (n == std::numeric_limits<qint32>::max())
    throw DbError(QStringLiteral("Licznik wyników %1 osoby osiągnął największą wartość.").arg(QLatin1String(counter)));
  return static_cast<int>(n + 1);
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
    // Made once per table, not per row.
    static QHash<QString, QString> statements;
    auto it = statements.find(table_);
    if (it == statements.end()) it = statements.insert(table_, statement(table_));
    const QString& sql = *it;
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
// in (S, M, W); `insert` appends the result row of the person numbered with
// the new counter.
template <typename Insert>
bool storeResult(TDM& dm, TPerson& person, int counterIndex, const char* counter, TTable& resultTable,
                 const QString& table, Insert insert, QString* error, const FileOrigin* origin, StoreReceipt* receipt) {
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
      StoreScope scope(db);
      // Looked up under the write lock: two imports of one file at the same
      // moment store it once.
      if (origin != nullptr) {
        if (const auto before = storedBefore(db, table, *origin)) {
          scope.commit();
          done.id = before->first;
          done.nr = before->second;
          done.alreadyStored = true;
          if (receipt != nullptr) *receipt = done;
          return true;
        }
      }
      const PersonRow row = findOrInsertPerson(db, person);
      number = nextNumber(row.counters.value(counterIndex), counter);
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
    StoreScope scope(db);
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

bool storeAudimo(TDM& dm, TPerson& person, const TAudimo& r, QString* error, const FileOrigin* origin,
                 StoreReceipt* receipt) {
  const QString table = QStringLiteral("audimo");
  return storeResult(dm, person, 0, "S", dm.AudimoTable, table, ResultInsert(table, r), error, origin, receipt);
}

bool storeVisimo(TDM& dm, TPerson& person, const TVisimo& r, QString* error, const FileOrigin* origin,
                 StoreReceipt* receipt) {
  const QString table = QStringLiteral("visimo");
  return storeResult(dm, person, 2, "W", dm.VisimoTable, table, ResultInsert(table, r), error, origin, receipt);
}

bool storeFonimo(TDM& dm, TPerson& person, const TFonimo& r, QString* error, const FileOrigin* origin,
                 StoreReceipt* receipt) {
  const QString table = QStringLiteral("fonimo");
  return storeResult(dm, person, 1, "M", dm.FonimoTable, table, ResultInsert(table, r), error, origin, receipt);
}
