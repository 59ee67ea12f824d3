/*
 * Copies a station's unsent results to the server in groups and notes in the station's table
 * "sent" where each one went. The list of waiting results is read once at the start; each result
 * is then loaded with its person and origin, and handed to the store function of its record type.
 * A result that cannot be stored is refused by itself, while an exception rolls back its whole
 * group and ends the sync. Each group is committed on the server before the station records it,
 * and that order must stay.
 */
#include "sync/StationSync.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QHash>
#include <algorithm>
#include <optional>
#include <vector>

#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/Schema.h"
#include "db/StoredRecords.h"
#include "db/Storing.h"
#include "db/TDM.h"
#include "results/FileStamp.h"
#include "results/ScreeningSystem.h"

namespace {

// One result of the station: its system and key.
struct StationResult {
  screening::System system;
  QString id;
  int nr = 0;
};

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

// Reads the whole list before anything is sent. Rows added to "sent" meanwhile do not disturb a
// running query, and a refused result is not met again in the same sync.
std::vector<StationResult> waitingResults(DbConnection& db) {
  std::vector<StationResult> out;
  for (screening::System system : screening::kSystems) {
    const QString table = QLatin1String(screening::describe(system).table);
    db.forEachRow(QStringLiteral("SELECT r.Id, r.Nr %1 ORDER BY r.Id, r.Nr").arg(unsentRows(table)), {},
                  [&](const QVariantList& row) {
                    out.push_back({system, row.value(0).toString(), row.value(1).toInt()});
                  });
  }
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

// Fills the record and appends "field=value" texts to *values, from which originOf() may have to
// make an origin. Their order is that of the schema's fields, and the hash made there depends on
// it.
template <class Record>
std::optional<Record> stationRecord(DbConnection& db, const QString& table, const QString& id, int nr,
                                    QStringList* values) {
  const QStringList& fields = schema::results(screening::systemOfRecord<Record>).fields;
  const QList<QVariantList> rows = db.select(
      QStringLiteral("SELECT %1 FROM %2 WHERE Id = ? AND Nr = ?").arg(fields.join(QStringLiteral(", ")), table),
      {id, nr});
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
FileOrigin originOf(DbConnection& db, const QString& table, const QString& id, int nr, const QStringList& values) {
  // Takes the row with the lowest Lp among those of this result with Usuniety = 0, so a result
  // with several journal rows gets the same origin each time.
  const QList<QVariantList> rows = db.select(
      QStringLiteral("SELECT Plik, Folder, Rozmiar, Zmieniony, SHA256, Linia, Zaimportowano, Komputer FROM journal "
                     "WHERE System = ? AND Id = ? AND Nr = ? AND Usuniety = 0 ORDER BY Lp LIMIT 1"),
      {table, id, nr});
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
  // With table T, Id 7 and values A=1 and B=2 the hashed text is "T\n7\nA=1\nB=2". The same
  // content gives the same SHA-256 in every sync; the other fields of the origin keep their
  // defaults.
  const QByteArray content =
      (table + QLatin1Char('\n') + id + QLatin1Char('\n') + values.join(QLatin1Char('\n'))).toUtf8();
  o.sha256 = QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());
  return o;
}

// The person comes by value: each result works on its own copy, and the one cached for the group
// stays as the station holds it. The record type picks the store function at compile time.
template <class Record>
bool sendOne(DbConnection& station, TDM& server, const StationResult& r, TPerson person, StoreReceipt* receipt,
             QString* error) {
  const QString table = QLatin1String(screening::describe(r.system).table);
  QStringList values;
  const std::optional<Record> record = stationRecord<Record>(station, table, r.id, r.nr, &values);
  // The list was read earlier, so the result may be gone by now. That refuses this one result and
  // lets the rest of the group go on.
  if (!record) {
    *error = QStringLiteral("wynik usunięto w trakcie wysyłania");
    return false;
  }
  const FileOrigin origin = originOf(station, table, r.id, r.nr, values);
  if constexpr (std::is_same_v<Record, TAudimo>)
    return storeAudimo(server, person, *record, error, &origin, receipt);
  else if constexpr (std::is_same_v<Record, TVisimo>)
    return storeVisimo(server, person, *record, error, &origin, receipt);
  else
    return storeFonimo(server, person, *record, error, &origin, receipt);
}

// Turns the system known at run time into the record type sendOne() needs.
bool sendResult(DbConnection& station, TDM& server, const StationResult& r, const TPerson& person,
                StoreReceipt* receipt, QString* error) {
  switch (r.system) {
    case screening::System::Hearing:
      return sendOne<TAudimo>(station, server, r, person, receipt, error);
    case screening::System::Vision:
      return sendOne<TVisimo>(station, server, r, person, receipt, error);
    case screening::System::Speech:
      return sendOne<TFonimo>(station, server, r, person, receipt, error);
  }
  return false;
}

// Recorded in one transaction of the station's; again for a result already
// recorded (the same mapping), so a repeated record changes nothing.
void recordSent(DbConnection& station, const std::vector<SentResult>& sent) {
  if (sent.empty()) return;
  // One time for the whole group, so its rows share the same Wyslano.
  const QString now = utcIsoText(QDateTime::currentMSecsSinceEpoch());
  station.begin();
  try {
    for (const SentResult& s : sent)
      station.execute(QStringLiteral("INSERT OR REPLACE INTO sent (System, Id, Nr, ServerId, ServerNr, Wyslano) "
                                     "VALUES (?, ?, ?, ?, ?, ?)"),
                      {QLatin1String(screening::describe(s.station.system).table), s.station.id, s.station.nr,
                       s.serverId, s.serverNr, now});
    station.commit();
  } catch (...) {
    // The failure may have ended the transaction already; a rollback is tried only while one is
    // open, and the first error is passed on.
    if (station.inTransaction()) station.rollback();
    throw;
  }
}

}  // namespace

// Counts with the same condition waitingResults() lists by, so refused results stay in the number.
int resultsWaitingToSend(TDM& station) {
  qint64 waiting = 0;
  for (screening::System system : screening::kSystems)
    waiting +=
        station.connection()
            .selectValue(
                QStringLiteral("SELECT COUNT(*) %1").arg(unsentRows(QLatin1String(screening::describe(system).table))))
            .toLongLong();
  return static_cast<int>(waiting);
}

SyncCounts sendStationResults(TDM& station, TDM& server, const SyncHooks& hooks, int groupSize) {
  DbConnection& from = station.connection();
  // The station's side relies on SQLite: recordSent() writes with INSERT OR REPLACE.
  if (from.engine() != dialect::Engine::SQLite)
    throw DbError(QStringLiteral("stanowisko wysyła wyniki ze swojego pliku bazy danych, a nie z serwera"));
  if (server.connection().engine() != dialect::Engine::PostgreSQL)
    throw DbError(QStringLiteral("wyniki wysyła się na serwer bazy danych (adres postgresql://)"));
  const std::vector<StationResult> waiting = waitingResults(from);
  const int total = static_cast<int>(waiting.size());
  SyncCounts counts;
  // A step of zero or less would never bring `start` to the end, so the smallest group is one
  // result.
  groupSize = std::max(1, groupSize);
  // With 1200 waiting and groups of 500 the ranges are 0-499, 500-999 and 1000-1199.
  for (int start = 0; start < total; start += groupSize) {
    // Asked before the first group too. Groups already finished stay stored and counted.
    if (hooks.stopRequested && hooks.stopRequested()) break;
    const int end = std::min(total, start + groupSize);
    std::vector<SentResult> sent;
    int stored = 0, found = 0;
    QStringList refused;
    // Each person is read once per group however many results they have; a missing person is
    // remembered as well, as an empty optional.
    QHash<QString, std::optional<TPerson>> persons;
    // One writer at a time on the server for a group: its look-ups of what
    // the server holds and its stores see every other station's whole groups.
    server.beginTransaction(dialect::WriteLock::Exclusive);
    try {
      for (int i = start; i < end; ++i) {
        const StationResult& r = waiting[static_cast<size_t>(i)];
        auto person = persons.find(r.id);
        if (person == persons.end()) person = persons.insert(r.id, stationPerson(from, r.id));
        const QString name =
            QStringLiteral("%1 %2/%3").arg(QLatin1String(screening::describe(r.system).key), r.id).arg(r.nr);
        if (!person->has_value()) {
          // A refusal only skips to the next result, so the others of the group are still
          // committed.
          refused << name + QStringLiteral(": brak osoby tego wyniku");
          continue;
        }
        StoreReceipt receipt;
        QString error;
        if (!sendResult(from, server, r, **person, &receipt, &error)) {
          refused << name + QStringLiteral(": ") + error;
          continue;
        }
        (receipt.alreadyStored ? found : stored) += 1;
        // Results the server already held are recorded too, otherwise they would wait and be
        // looked up again in every sync.
        sent.push_back({r, receipt.id, receipt.nr});
      }
      server.commitTransaction();
    } catch (...) {
      if (server.inTransaction()) server.rollbackTransaction();
      throw;
    }
    // Only after the server's commit: recorded earlier, a result whose commit then failed would
    // count as sent and never go again.
    recordSent(from, sent);
    // Added only once both databases have the group.
    counts.sent += stored;
    counts.alreadyThere += found;
    counts.refused << refused;
    // `done` counts the results gone through, refused ones included: 500, 1000, then 1200 of 1200.
    if (hooks.progress) hooks.progress(end, total);
  }
  return counts;
}
