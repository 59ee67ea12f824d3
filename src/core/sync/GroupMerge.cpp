#include "sync/GroupMerge.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <optional>

#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/Schema.h"
#include "db/StoreRows.h"
#include "db/StoredFindings.h"
#include "results/FileStamp.h"

namespace {

// A statement's bound values are kept well below what the server takes
// (65,535 parameters) and what its driver writes into one text comfortably.
constexpr int kMostValuesPerStatement = 20000;

int rowsPerStatement(qsizetype columns) {
  return std::max(1, kMostValuesPerStatement / static_cast<int>(std::max<qsizetype>(1, columns)));
}

QString tableOf(screening::System s) { return QLatin1String(screening::describe(s).table); }

QString dayOf(const OutgoingResult& r) {
  return std::visit([](const auto& record) { return record.DataBad; }, r.record);
}

// "(?, ?), (?, ?)": `rows` rows of `row`.
QString rowsOf(const QString& row, int rows) {
  QStringList all;
  all.reserve(rows);
  for (int i = 0; i < rows; ++i) all << row;
  return all.join(QStringLiteral(", "));
}

QString marks(int count) { return QStringLiteral("?, ").repeated(count - 1) + QStringLiteral("?"); }

// The modification times a copy of the file may have: within the slack a
// copy rounds to. Empty when the time cannot be read (the day alone decides).
struct CopyWindow {
  QString earliest, latest;
};

CopyWindow copyWindow(const QString& modified) {
  const QDateTime time = QDateTime::fromString(modified, Qt::ISODateWithMs);
  if (!time.isValid()) return {};
  const qint64 ms = time.toMSecsSinceEpoch();
  return {utcIsoText(ms - storerows::kCopyTimeSlackMs), utcIsoText(ms + storerows::kCopyTimeSlackMs)};
}

struct Place {
  QString id;
  int nr = 0;
};

// The group's files (Id and content) that the server's journal names at
// all: most of a group's files are new to the server, and this look-up by
// the journal's index of Ids spares them the full comparison below.
QSet<QString> knownFiles(DbConnection& db, const std::vector<OutgoingResult>& group, const std::vector<QString>& ids) {
  QSet<QString> known;
  // Each run of results asks with at most two values per result.
  const size_t perStatement = static_cast<size_t>(rowsPerStatement(2));
  for (size_t from = 0; from < group.size(); from += perStatement) {
    QStringList distinctIds, contents;
    QSet<QString> seenIds, seenContents;
    for (size_t k = from; k < std::min(group.size(), from + perStatement); ++k) {
      if (ids[k].isEmpty()) continue;
      if (!seenIds.contains(ids[k])) {
        seenIds.insert(ids[k]);
        distinctIds << ids[k];
      }
      const QString sha = textValue(group[k].origin.sha256).toString();
      if (!seenContents.contains(sha)) {
        seenContents.insert(sha);
        contents << sha;
      }
    }
    if (distinctIds.isEmpty()) continue;
    QVariantList values(distinctIds.cbegin(), distinctIds.cend());
    for (const QString& sha : contents) values << sha;
    db.forEachRow(QStringLiteral("SELECT DISTINCT Id, SHA256 FROM journal WHERE Id IN (%1) AND SHA256 IN (%2)")
                      .arg(marks(static_cast<int>(distinctIds.size())), marks(static_cast<int>(contents.size()))),
                  values, [&](const QVariantList& row) {
                    known.insert(row.value(0).toString() + QLatin1Char('\n') + row.value(1).toString());
                  });
  }
  return known;
}

// For each result with an Id, the result the server already keeps of the
// same examination (as a store's look-up finds it, a row naming the same
// file first).
std::vector<std::optional<Place>> journalMatches(DbConnection& db, const std::vector<OutgoingResult>& group,
                                                 const std::vector<QString>& ids,
                                                 const std::vector<CopyWindow>& windows) {
  std::vector<std::optional<Place>> found(group.size());
  const QSet<QString> known = knownFiles(db, group, ids);
  std::vector<int> asked;
  QStringList tables;
  for (size_t k = 0; k < group.size(); ++k) {
    if (ids[k].isEmpty() || !known.contains(ids[k] + QLatin1Char('\n') + textValue(group[k].origin.sha256).toString()))
      continue;
    asked.push_back(static_cast<int>(k));
    const QString table = tableOf(group[k].station.system);
    if (!tables.contains(table)) tables << table;
  }
  if (asked.empty()) return found;
  QStringList kept;
  for (const QString& t : tables)
    kept << QStringLiteral(
                "(s.sys = '%1' AND EXISTS (SELECT 1 FROM %1 r WHERE r.Id = j.Id AND r.Nr = j.Nr "
                "AND (r.DataBad = s.day OR (j.Zmieniony >= s.lo AND j.Zmieniony <= s.hi))))")
                .arg(t);
  // The first row names the columns' types; the server gives the others' the same.
  const QString typedRow = QStringLiteral(
      "(CAST(? AS integer), CAST(? AS text), CAST(? AS text), CAST(? AS text), CAST(? AS bigint), "
      "CAST(? AS text), CAST(? AS text), CAST(? AS text), CAST(? AS text), CAST(? AS text))");
  const QString row = QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  const int perStatement = rowsPerStatement(10);
  for (size_t from = 0; from < asked.size(); from += static_cast<size_t>(perStatement)) {
    const int rows = static_cast<int>(std::min(asked.size() - from, static_cast<size_t>(perStatement)));
    QVariantList values;
    values.reserve(rows * 10);
    for (int i = 0; i < rows; ++i) {
      const int k = asked[from + static_cast<size_t>(i)];
      const OutgoingResult& r = group[static_cast<size_t>(k)];
      const CopyWindow& w = windows[static_cast<size_t>(k)];
      values << k << tableOf(r.station.system) << ids[static_cast<size_t>(k)] << textValue(r.origin.sha256)
             << r.origin.size << textValue(dayOf(r)) << textValue(w.earliest) << textValue(w.latest)
             << textValue(r.origin.name) << textValue(r.origin.folder);
    }
    const QString sql =
        QStringLiteral(
            "WITH s (k, sys, id, sha, size, day, lo, hi, plik, folder) AS (VALUES %1) "
            "SELECT DISTINCT ON (s.k) s.k, j.Id, j.Nr FROM s JOIN journal j ON j.Id = s.id AND j.SHA256 = s.sha "
            "AND j.Rozmiar = s.size AND j.System = s.sys AND j.Usuniety = 0 "
            "WHERE EXISTS (SELECT 1 FROM person p WHERE p.Id = j.Id) AND (%2) "
            "ORDER BY s.k, CASE WHEN j.Plik = s.plik AND j.Folder = s.folder THEN 0 ELSE 1 END, j.Lp")
            .arg(rows == 1 ? typedRow : typedRow + QStringLiteral(", ") + rowsOf(row, rows - 1),
                 kept.join(QStringLiteral(" OR ")));
    db.forEachRow(sql, values, [&](const QVariantList& m) {
      found[static_cast<size_t>(m.value(0).toInt())] = Place{m.value(1).toString(), m.value(2).toInt()};
    });
  }
  return found;
}

// A person as the server keeps it, while the group is worked out.
struct ServerPerson {
  bool added = false;     // not on the server before this group
  bool written = false;   // a result of the group is stored under it
  bool recount = false;   // added, but results of a deleted person kept its Id: counted from the tables
  QVariantList counters;  // each system's counter, as stored or as raised by the group
  // Added: each system's results the group stores under it and the finding
  // of the latest, in the order of the systems.
  int stored[std::size(screening::kSystems)] = {};
  QVariant latest[std::size(screening::kSystems)];
  TPerson person;
};

std::map<QString, ServerPerson> serverPersons(DbConnection& db, const QStringList& ids) {
  std::map<QString, ServerPerson> persons;
  const QString columns = storerows::personReadColumns().join(QStringLiteral(", "));
  const int perStatement = 1000;
  for (qsizetype from = 0; from < ids.size(); from += perStatement) {
    const QStringList part = ids.mid(from, perStatement);
    db.forEachRow(
        QStringLiteral("SELECT Id, %1 FROM person WHERE Id IN (%2)").arg(columns, marks(static_cast<int>(part.size()))),
        QVariantList(part.cbegin(), part.cend()), [&](const QVariantList& row) {
          const QString id = row.value(0).toString();
          ServerPerson& p = persons[id];
          p.person = storerows::personFromRead(id, row.mid(1), &p.counters);
        });
  }
  return persons;
}

// The highest Nr stored under each Id in each of `tables`.
QHash<QString, QVariant> highestNumbers(DbConnection& db, const QStringList& tables, const QStringList& ids) {
  QHash<QString, QVariant> highest;  // "table\nId" -> MAX(Nr)
  const int perStatement = std::max(1, 1000 / static_cast<int>(tables.size()));
  for (qsizetype from = 0; from < ids.size(); from += perStatement) {
    const QStringList part = ids.mid(from, perStatement);
    QStringList selects;
    QVariantList values;
    for (const QString& t : tables) {
      selects << QStringLiteral("SELECT '%1', Id, MAX(Nr) FROM %1 WHERE Id IN (%2) GROUP BY Id")
                     .arg(t, marks(static_cast<int>(part.size())));
      for (const QString& id : part) values << id;
    }
    db.forEachRow(selects.join(QStringLiteral(" UNION ALL ")), values, [&](const QVariantList& row) {
      highest.insert(row.value(0).toString() + QLatin1Char('\n') + row.value(1).toString(), row.value(2));
    });
  }
  return highest;
}

// Each system's count of a person's results and its latest finding: what
// the result triggers keep in the person row.
QStringList countedColumns() {
  QStringList columns;
  for (const screening::System s : screening::kSystems)
    columns << findings::countColumn(tableOf(s)) << findings::latestColumn(tableOf(s));
  return columns;
}

// A new person's row with its counters and counts as the group leaves them.
QVariantList newPersonRow(const ServerPerson& p) {
  QVariantList row = storerows::personValues(p.person, p.counters);
  for (size_t s = 0; s < std::size(screening::kSystems); ++s)
    row << p.stored[s] << (p.stored[s] > 0 ? p.latest[s] : QVariant());
  return row;
}

// Writes the counters of each person the server had as the group leaves
// them and counts its results and latest finding again, in one statement
// for the group (the result triggers were told to leave the persons to it);
// the same for a new person under whose Id results were kept already.
void countPersons(DbConnection& db, const std::map<QString, ServerPerson>& persons) {
  QStringList set;
  for (const screening::System s : screening::kSystems) {
    const QString table = tableOf(s);
    set << QStringLiteral("%1 = v.c%2").arg(QLatin1String(screening::describe(s).counter)).arg(static_cast<int>(s))
        << QStringLiteral("%1 = (SELECT COUNT(*) FROM %2 r WHERE r.Id = p.Id)").arg(findings::countColumn(table), table)
        << QStringLiteral("%1 = (SELECT r.Wniosek FROM %2 r WHERE r.Id = p.Id ORDER BY r.Nr DESC LIMIT 1)")
               .arg(findings::latestColumn(table), table);
  }
  QVariantList values;
  for (const auto& [id, p] : persons)
    if (p.written && (!p.added || p.recount)) values << id << p.counters;
  constexpr int kColumns = 1 + static_cast<int>(std::size(screening::kSystems));
  const int perStatement = rowsPerStatement(kColumns);
  for (qsizetype from = 0; from < values.size(); from += kColumns * perStatement) {
    const QVariantList part = values.mid(from, kColumns * perStatement);
    const int rows = static_cast<int>(part.size() / kColumns);
    // The first row names the columns' types; the server gives the others' the same.
    QString typed = QStringLiteral("(CAST(? AS text), CAST(? AS integer), CAST(? AS integer), CAST(? AS integer))");
    if (rows > 1) typed += QStringLiteral(", ") + rowsOf(QStringLiteral("(?, ?, ?, ?)"), rows - 1);
    db.execute(QStringLiteral("UPDATE person p SET %1 FROM (VALUES %2) AS v (id, c0, c1, c2) WHERE p.Id = v.id")
                   .arg(set.join(QStringLiteral(", ")), typed),
               part);
  }
}

QString duplicateKey(const OutgoingResult& r, const QString& id) {
  return tableOf(r.station.system) + QLatin1Char('\n') + id + QLatin1Char('\n') + r.origin.sha256 + QLatin1Char('\n') +
         QString::number(r.origin.size);
}

}  // namespace

std::vector<ResultOutcome> mergeGroup(DbConnection& db, const std::vector<OutgoingResult>& group) {
  if (!db.canCopyRows()) throw DbError(QStringLiteral("ten program nie zapisuje grup wyników na serwerze"));
  std::vector<ResultOutcome> outcomes(group.size());
  std::vector<QString> ids(group.size());
  std::vector<CopyWindow> windows(group.size());
  QStringList distinctIds;
  QSet<QString> seen;
  for (size_t k = 0; k < group.size(); ++k) {
    ids[k] = personId(group[k].person);
    windows[k] = copyWindow(group[k].origin.modified);
    if (ids[k].isEmpty()) continue;
    if (!seen.contains(ids[k])) {
      seen.insert(ids[k]);
      distinctIds << ids[k];
    }
  }
  if (distinctIds.isEmpty()) {
    for (ResultOutcome& o : outcomes)
      o.reason = QStringLiteral("Brak numeru PESEL: nie można utworzyć identyfikatora osoby.");
    return outcomes;
  }

  // For this transaction: the persons are counted once, after their results
  // (newPersonRow, countPersons); and the look-ups go by key, in this
  // connection alone: a table the server has not analysed since it grew
  // (the first sync of a station's years of results) would otherwise be read
  // whole, or by workers that take longer to start than the look-up takes.
  db.execute(
      QStringLiteral("SELECT set_config('orbanta.counting', 'later', true), "
                     "set_config('enable_seqscan', 'off', true), "
                     "set_config('max_parallel_workers_per_gather', '0', true)"));
  const std::vector<std::optional<Place>> matches = journalMatches(db, group, ids, windows);
  std::map<QString, ServerPerson> persons = serverPersons(db, distinctIds);
  // Of every table, not just the group's: a new person is counted from what
  // its Id holds already.
  QStringList allTables;
  for (const screening::System s : screening::kSystems) allTables << tableOf(s);
  QHash<QString, QVariant> highest = highestNumbers(db, allTables, distinctIds);

  std::vector<QVariantList> newPersons, journalRows;
  std::vector<QVariantList> resultRows[std::size(screening::kSystems)];
  QHash<QString, std::vector<size_t>> storedHere;  // results this group stores, by examination
  for (size_t k = 0; k < group.size(); ++k) {
    const OutgoingResult& r = group[k];
    ResultOutcome& out = outcomes[k];
    const QString& id = ids[k];
    if (id.isEmpty()) {
      out.reason = QStringLiteral("Brak numeru PESEL: nie można utworzyć identyfikatora osoby.");
      continue;
    }
    if (matches[k]) {
      out = {ResultOutcome::Kind::AlreadyThere, matches[k]->id, matches[k]->nr, {}};
      continue;
    }
    // The same examination earlier in this group, as the journal would find it.
    const QString key = duplicateKey(r, id);
    bool duplicate = false;
    for (const size_t earlier : storedHere.value(key)) {
      const OutgoingResult& e = group[earlier];
      const bool copyTime = e.origin.modified >= windows[k].earliest && e.origin.modified <= windows[k].latest;
      if (dayOf(e) == dayOf(r) || copyTime) {
        out = {ResultOutcome::Kind::AlreadyThere, outcomes[earlier].serverId, outcomes[earlier].serverNr, {}};
        duplicate = true;
        break;
      }
    }
    if (duplicate) continue;

    auto person = persons.find(id);
    if (person == persons.end()) {
      ServerPerson added;
      added.added = true;
      added.counters = QVariantList(std::size(screening::kSystems), 0);
      added.person = r.person;
      added.person.Id = id;
      // Results of a person deleted on the server may have kept the Id.
      for (const QString& t : allTables)
        if (highest.contains(t + QLatin1Char('\n') + id)) added.recount = true;
      person = persons.emplace(id, added).first;
    }
    ServerPerson& p = person->second;
    const screening::SystemDescription& d = screening::describe(r.station.system);
    const auto place = static_cast<size_t>(r.station.system);
    const QString highestKey = QLatin1String(d.table) + QLatin1Char('\n') + id;
    int number = 0;
    try {
      number =
          storerows::newNumber(p.counters.value(static_cast<qsizetype>(place)), highest.value(highestKey), d.counter);
    } catch (const DbError& e) {
      out.reason = e.message();
      continue;
    }
    p.written = true;
    p.counters[static_cast<qsizetype>(place)] = number;
    highest.insert(highestKey, number);
    resultRows[place].push_back(std::visit(
        [&](const auto& record) { return storerows::resultValues(record, id, number, p.person); }, r.record));
    p.stored[place] += 1;
    p.latest[place] = resultRows[place].back().last();  // its finding: a result row ends with it
    // Empty for the result that added the person: it was stored from these names.
    const QString mixup = storerows::mixupText(r.person, p.person);
    journalRows.push_back(storerows::journalValues(QLatin1String(d.table), r.origin, id, number, mixup));
    out = {ResultOutcome::Kind::Sent, id, number, {}};
    storedHere[key].push_back(k);
  }

  if (journalRows.empty()) return outcomes;
  // A new person is written once, with its counters and counts as the group
  // leaves them; the persons the server had are counted after their results.
  for (const auto& [id, p] : persons)
    if (p.added && p.written) newPersons.push_back(newPersonRow(p));
  db.copyRows(tableOf(screening::System::Hearing), storerows::resultColumns<TAudimo>(), resultRows[0]);
  db.copyRows(tableOf(screening::System::Vision), storerows::resultColumns<TVisimo>(), resultRows[1]);
  db.copyRows(tableOf(screening::System::Speech), storerows::resultColumns<TFonimo>(), resultRows[2]);
  db.copyRows(QStringLiteral("journal"), storerows::journalColumns(), journalRows);
  db.copyRows(QStringLiteral("person"), storerows::personColumns() + countedColumns(), newPersons);
  countPersons(db, persons);
  db.changed();
  return outcomes;
}
