#include "sync/StationSync.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QHash>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <variant>
#include <vector>

#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/Schema.h"
#include "db/StoredRecords.h"
#include "db/Storing.h"
#include "results/FileStamp.h"
#include "results/ScreeningSystem.h"
#include "sync/GroupMerge.h"
#include "sync/OutgoingResult.h"

namespace {

// Where the server keeps a result the station sent.
struct SentResult {
  StationResult station;
  QString serverId;
  int serverNr = 0;
};

// The results of a system's table the station has not recorded as sent.
QString unsentRows(const QString& table) {
  // Begins at FROM so that the caller puts its own columns in front: the keys for the list,
  // COUNT(*) for the number. The table's name also serves as the value of sent.System, so both
  // places are filled by the same %1 and recordSent() must write that very name.
  return QStringLiteral(
             "FROM %1 r WHERE NOT EXISTS (SELECT 1 FROM sent s WHERE s.System = '%1' AND s.Id = r.Id "
             "AND s.Nr = r.Nr)")
      .arg(table);
}

// A child's results of every system next to each other, so that a group
// holds the child whole: the server writes its person row once.
std::vector<StationResult> waitingResults(DbConnection& db) {
  std::vector<StationResult> out;
  for (screening::System system : screening::kSystems) {
    const QString table = QLatin1String(screening::describe(system).table);
    db.forEachRow(QStringLiteral("SELECT r.Id, r.Nr %1 ORDER BY r.Id, r.Nr").arg(unsentRows(table)), {},
                  [&](const QVariantList& row) {
                    out.push_back({system, row.value(0).toString(), row.value(1).toInt()});
                  });
  }
  std::stable_sort(out.begin(), out.end(), [](const StationResult& a, const StationResult& b) { return a.id < b.id; });
  return out;
}

std::optional<TPerson> stationPerson(DbConnection& db, const QString& id) {
  const QStringList& fields = schema::person().fields;
  const QList<QVariantList> rows =
      db.select(QStringLiteral("SELECT %1 FROM person WHERE Id = ?").arg(fields.join(QStringLiteral(", "))), {id});
  if (rows.isEmpty()) return std::nullopt;
  TPerson p;
  // The SELECT names the columns in the order of `fields`, so value i belongs to field i.
  for (qsizetype i = 0; i < fields.size(); ++i) stored::setPersonField(p, fields[i], rows.first().value(i));
  return p;
}

template <class Record>
std::optional<Record> stationRecord(DbConnection& db, const StationResult& key, QStringList* values) {
  const QString table = QLatin1String(screening::describe(key.system).table);
  const QStringList& fields = schema::results(key.system).fields;
  const QList<QVariantList> rows = db.select(
      QStringLiteral("SELECT %1 FROM %2 WHERE Id = ? AND Nr = ?").arg(fields.join(QStringLiteral(", ")), table),
      {key.id, key.nr});
  if (rows.isEmpty()) return std::nullopt;
  Record r;
  for (qsizetype i = 0; i < fields.size(); ++i) {
    stored::setResultField(r, fields[i], rows.first().value(i));
    // What identifies a result kept without its file: everything but its
    // number and the finding judged from it.
    if (fields[i] != QLatin1String("Nr") && fields[i] != QLatin1String("Wniosek"))
      *values << fields[i] + QLatin1Char('=') + rows.first().value(i).toString();
  }
  return r;
}

// The journal row of the file the result came from; for a result stored
// before the journal was kept, an origin made of the result's own content,
// so that it too reaches the server once.
FileOrigin originOf(DbConnection& db, const StationResult& key, const QStringList& values) {
  const QString table = QLatin1String(screening::describe(key.system).table);
  const QList<QVariantList> rows = db.select(
      QStringLiteral("SELECT Plik, Folder, Rozmiar, Zmieniony, SHA256, Linia, Zaimportowano, Komputer FROM journal "
                     "WHERE System = ? AND Id = ? AND Nr = ? AND Usuniety = 0 ORDER BY Lp LIMIT 1"),
      {table, key.id, key.nr});
  FileOrigin o;
  if (!rows.isEmpty()) {
    const QVariantList& r = rows.first();
    o.name = r.value(0).toString();
    o.folder = r.value(1).toString();
    o.size = r.value(2).toLongLong();
    o.modified = r.value(3).toString();
    o.sha256 = r.value(4).toString();
    o.firstLine = r.value(5).toString();
    o.importedAt = r.value(6).toString();
    o.computer = r.value(7).toString();
    return o;
  }
  const QByteArray content =
      (table + QLatin1Char('\n') + key.id + QLatin1Char('\n') + values.join(QLatin1Char('\n'))).toUtf8();
  o.sha256 = QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());
  return o;
}

template <class Record>
bool readRecord(DbConnection& db, OutgoingResult& out) {
  QStringList values;
  std::optional<Record> record = stationRecord<Record>(db, out.station, &values);
  if (!record) return false;
  out.origin = originOf(db, out.station, values);
  out.record = std::move(*record);
  return true;
}

// The result with its person and origin, as the station keeps them; the
// reason it cannot be sent otherwise.
std::optional<OutgoingResult> readOutgoing(DbConnection& db, const StationResult& key,
                                           QHash<QString, std::optional<TPerson>>& persons, QString* refusal) {
  auto person = persons.find(key.id);
  if (person == persons.end()) person = persons.insert(key.id, stationPerson(db, key.id));
  if (!person->has_value()) {
    *refusal = QStringLiteral("brak osoby tego wyniku");
    return std::nullopt;
  }
  OutgoingResult out{key, **person, {}, {}};
  bool found = false;
  switch (key.system) {
    case screening::System::Hearing:
      found = readRecord<TAudimo>(db, out);
      break;
    case screening::System::Vision:
      found = readRecord<TVisimo>(db, out);
      break;
    case screening::System::Speech:
      found = readRecord<TFonimo>(db, out);
      break;
  }
  if (!found) {
    *refusal = QStringLiteral("wynik usunięto w trakcie wysyłania");
    return std::nullopt;
  }
  return out;
}

// A result stored on the server the way an import stores it: a savepoint of
// its own, so that one the server refuses leaves the others of its group.
// One the server undid with the whole transaction throws.
ResultOutcome storeOne(DbConnection& server, const OutgoingResult& r) {
  const StoreOutcome store = std::visit(
      [&](const auto& record) {
        using Record = std::decay_t<decltype(record)>;
        if constexpr (std::is_same_v<Record, TAudimo>)
          return storeAudimo(server, r.person, record, &r.origin);
        else if constexpr (std::is_same_v<Record, TVisimo>)
          return storeVisimo(server, r.person, record, &r.origin);
        else
          return storeFonimo(server, r.person, record, &r.origin);
      },
      r.record);
  if (!store.stored && store.failureCode == DbError::kAborted) throw DbError(store.reason, DbError::kAborted);
  if (!store.stored) return {ResultOutcome::Kind::Refused, {}, 0, store.reason};
  return {store.receipt.alreadyStored ? ResultOutcome::Kind::AlreadyThere : ResultOutcome::Kind::Sent,
          store.receipt.id,
          store.receipt.nr,
          {}};
}

// How often a group is sent again when the server keeps undoing it.
constexpr int kGroupAttempts = 5;

// The group on the server under its write lock, held alone: its look-ups
// of what the server keeps and its writes see every other station's whole
// groups. Merged in a few set statements; when one of them fails (a value
// the server refuses), the group is stored again one result at a time, so
// that only the refused results stay behind. A group the server undid
// (a deadlock, a conflict of serialization, at a statement or as it
// committed) throws, and nothing of it is kept.
std::vector<ResultOutcome> storeGroupOnce(DbConnection& server, const std::vector<OutgoingResult>& group) {
  std::vector<ResultOutcome> outcomes;
  server.begin(dialect::WriteLock::Exclusive);
  try {
    outcomes = mergeGroup(server, group);
    server.commit();
    return outcomes;
  } catch (const DbError& e) {
    if (server.inTransaction()) server.rollback();
    if (e.isAborted()) throw;
  }
  outcomes.clear();
  server.begin(dialect::WriteLock::Exclusive);
  try {
    for (const OutgoingResult& r : group) outcomes.push_back(storeOne(server, r));
    server.commit();
  } catch (...) {
    if (server.inTransaction()) server.rollback();
    throw;
  }
  return outcomes;
}

// The group, done again while the server undoes it: not a failure of the sync.
std::vector<ResultOutcome> storeGroup(DbConnection& server, const std::vector<OutgoingResult>& group) {
  for (int attempt = 1;; ++attempt) {
    try {
      return storeGroupOnce(server, group);
    } catch (const DbError& e) {
      if (!e.isAborted() || attempt >= kGroupAttempts) throw;
    }
  }
}

// The station's failures as the operator is told them.
QString notRecorded(const QString& reason) {
  return QStringLiteral(
             "Stanowisko nie mogło zapisać, które wyniki przyjął serwer (%1). Te wyniki są już na serwerze; "
             "następna synchronizacja zapisze je na stanowisku, nie wysyłając ich drugi raz.")
      .arg(reason);
}

QString notRead(const QString& reason) {
  return QStringLiteral("Nie można odczytać wyników stanowiska (%1). Pozostałe wyniki wyśle następna synchronizacja.")
      .arg(reason);
}

QString nameOf(const StationResult& r) {
  return QStringLiteral("%1 %2/%3").arg(QLatin1String(screening::describe(r.system).key), r.id).arg(r.nr);
}

// Recorded in one transaction of the station's; again for a result already
// recorded (the same mapping), so a repeated record changes nothing.
void recordSent(DbConnection& station, const std::vector<SentResult>& sent) {
  if (sent.empty()) return;
  const QString now = utcIsoText(QDateTime::currentMSecsSinceEpoch());
  station.begin();
  try {
    for (const SentResult& s : sent) {
      // Only while the result is still there: a row left for a result
      // deleted meanwhile would pass over the next result under its Id and Nr.
      const QString table = QLatin1String(screening::describe(s.station.system).table);
      station.execute(QStringLiteral("INSERT OR REPLACE INTO sent (System, Id, Nr, ServerId, ServerNr, Wyslano) "
                                     "SELECT ?, ?, ?, ?, ?, ? WHERE EXISTS (SELECT 1 FROM %1 WHERE Id = ? AND Nr = ?)")
                          .arg(table),
                      {table, s.station.id, s.station.nr, s.serverId, s.serverNr, now, s.station.id, s.station.nr});
    }
    station.commit();
  } catch (...) {
    if (station.inTransaction()) station.rollback();
    throw;
  }
}

// A group of the station's results as read, with the reasons of those that
// cannot be sent.
struct StationGroup {
  std::vector<OutgoingResult> group;
  QStringList refused;
};

StationGroup readGroup(DbConnection& db, const std::vector<StationResult>& waiting, int start, int end) {
  StationGroup out;
  out.group.reserve(static_cast<size_t>(end - start));
  QHash<QString, std::optional<TPerson>> persons;
  // One read transaction of the station's file for the group, not one per statement.
  const DbConnection::ReadTogether reading(db);
  for (int i = start; i < end; ++i) {
    const StationResult& key = waiting[static_cast<size_t>(i)];
    QString refusal;
    if (std::optional<OutgoingResult> r = readOutgoing(db, key, persons, &refusal))
      out.group.push_back(std::move(*r));
    else
      out.refused << nameOf(key) + QStringLiteral(": ") + refusal;
  }
  return out;
}

// Work on the station's file, done on a thread of its own one piece after
// another in the order it was given, so that the station's connection is
// used by one thread at a time. Work given before the end is done before.
class StationWork {
 public:
  StationWork() : thread_([this] { run(); }) {}
  ~StationWork() {
    {
      const std::lock_guard lock(mutex_);
      ending_ = true;
    }
    ready_.notify_one();
    thread_.join();
  }
  StationWork(const StationWork&) = delete;
  StationWork& operator=(const StationWork&) = delete;

  template <class Work>
  std::future<std::invoke_result_t<Work>> add(Work work) {
    auto task = std::make_shared<std::packaged_task<std::invoke_result_t<Work>()>>(std::move(work));
    std::future<std::invoke_result_t<Work>> result = task->get_future();
    {
      const std::lock_guard lock(mutex_);
      queue_.emplace_back([task] { (*task)(); });
    }
    ready_.notify_one();
    return result;
  }

 private:
  void run() {
    for (;;) {
      std::function<void()> work;
      {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return ending_ || !queue_.empty(); });
        if (queue_.empty()) return;
        work = std::move(queue_.front());
        queue_.pop_front();
      }
      work();
    }
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> queue_;
  bool ending_ = false;
  std::thread thread_;  // last: started once the rest is made
};

}  // namespace

int resultsWaitingToSend(DbConnection& station) {
  qint64 waiting = 0;
  for (screening::System system : screening::kSystems)
    waiting +=
        station
            .selectValue(
                QStringLiteral("SELECT COUNT(*) %1").arg(unsentRows(QLatin1String(screening::describe(system).table))))
            .toLongLong();
  return static_cast<int>(waiting);
}

SyncCounts sendStationResults(DbConnection& station, DbConnection& server, const SyncHooks& hooks, int groupSize) {
  DbConnection& from = station;
  if (from.engine() != dialect::Engine::SQLite)
    throw DbError(QStringLiteral("stanowisko wysyła wyniki ze swojego pliku bazy danych, a nie z serwera"));
  if (server.engine() != dialect::Engine::PostgreSQL)
    throw DbError(QStringLiteral("wyniki wysyła się na serwer bazy danych (adres postgresql://)"));
  const std::vector<StationResult> waiting = waitingResults(from);
  const int total = static_cast<int>(waiting.size());
  SyncCounts counts;
  groupSize = std::max(1, groupSize);
  const auto groupEnd = [&](int start) { return std::min(total, start + groupSize); };
  // While the server stores a group, the station's thread reads the next
  // one and records what the server took of the one before.
  StationWork work;
  const auto readAhead = [&](int start) {
    return work.add([&from, &waiting, start, end = groupEnd(start)] { return readGroup(from, waiting, start, end); });
  };
  std::future<StationGroup> next;
  std::future<void> recorded;  // the last group's record at the station
  // A station that cannot record ends the sync, a group later than it
  // failed: what the server took meanwhile is recorded by the next sync.
  const auto lastRecorded = [&] {
    if (!recorded.valid()) return true;
    try {
      recorded.get();
      return true;
    } catch (const DbError& e) {
      counts.stationFailure = notRecorded(e.message());
      return false;
    }
  };
  if (total > 0) next = readAhead(0);
  for (int start = 0; start < total; start += groupSize) {
    if (hooks.stopRequested && hooks.stopRequested()) break;
    const int end = groupEnd(start);
    StationGroup current;
    try {
      current = next.get();
    } catch (const DbError& e) {
      counts.stationFailure = notRead(e.message());
      break;
    }
    if (end < total) next = readAhead(end);
    const std::vector<ResultOutcome> outcomes =
        current.group.empty() ? std::vector<ResultOutcome>{} : storeGroup(server, current.group);
    std::vector<SentResult> sent;
    QStringList refused = current.refused;
    for (size_t k = 0; k < current.group.size(); ++k) {
      const ResultOutcome& o = outcomes[k];
      if (o.kind == ResultOutcome::Kind::Refused) {
        refused << nameOf(current.group[k].station) + QStringLiteral(": ") + o.reason;
        continue;
      }
      (o.kind == ResultOutcome::Kind::AlreadyThere ? counts.alreadyThere : counts.sent) += 1;
      sent.push_back({current.group[k].station, o.serverId, o.serverNr});
    }
    counts.refused << refused;
    if (!lastRecorded()) break;
    recorded = work.add([&from, sent = std::move(sent)] { recordSent(from, sent); });
    if (hooks.progress) hooks.progress(end, total);
  }
  lastRecorded();
  return counts;
}
