/*
 * Finds out what a server already holds before a group of results is stored there. lookUp gathers
 * three answers into a ServerView: the kept result matching each outgoing one, the persons under
 * the Ids, and the highest Nr per table and Id. The queries run in batches to bound the values in
 * one statement. The group, its ids and its windows are parallel lists, so index k means the same
 * result in each. The person locks and the copy window are helpers that lookUp does not call
 * itself.
 */
#include "sync/GroupLookups.h"

#include <QDateTime>
#include <algorithm>

#include "db/DbConnection.h"
#include "db/Dialect.h"
#include "db/StoreRows.h"
#include "results/FileStamp.h"

namespace groupmerge {

// Rows of `columns` values that fit in one statement: 10 columns give 2000 rows, 2 give 10000. No
// columns count as one, and the answer is at least 1, so loops stepping by it always advance.
int rowsPerStatement(qsizetype columns) {
  constexpr int kMostValuesPerStatement = 20000;
  return std::max(1, kMostValuesPerStatement / static_cast<int>(std::max<qsizetype>(1, columns)));
}

// Three give "?, ?, ?". Zero would still give one mark with no value to bind, so callers pass a
// count of at least 1.
QString marks(int count) { return QStringLiteral("?, ").repeated(count - 1) + QStringLiteral("?"); }

QString rowsOf(const QString& row, int rows) {
  QStringList all;
  all.reserve(rows);
  for (int i = 0; i < rows; ++i) all << row;
  return all.join(QStringLiteral(", "));
}

QString tableOf(screening::System s) { return QLatin1String(screening::describe(s).table); }

QStringList allTables() {
  QStringList tables;
  for (const screening::System s : screening::kSystems) tables << tableOf(s);
  return tables;
}

// The lambda is compiled for each record type of the variant, so a new type needs a DataBad field
// as well.
QString dayOf(const OutgoingResult& r) {
  return std::visit([](const auto& record) { return record.DataBad; }, r.record);
}

// The span around a file's modification time within which another copy's time still counts as the
// same. The bounds are texts and matchStatement compares them as texts, so they must have the form
// of the journal's Zmieniony. An unreadable time gives a default window.
CopyWindow copyWindow(const QString& modified) {
  const QDateTime time = QDateTime::fromString(modified, Qt::ISODateWithMs);
  if (!time.isValid()) return {};
  const qint64 ms = time.toMSecsSinceEpoch();
  return {utcIsoText(ms - storerows::kCopyTimeSlackMs), utcIsoText(ms + storerows::kCopyTimeSlackMs)};
}

void lockPersons(DbConnection& db, const QStringList& ids) {
  // Outside a shared write, or without Ids, no statement is sent.
  if (!db.inSharedWrite() || ids.isEmpty()) return;
  db.selectValue(dialect::personLocksSql(db.engine(), static_cast<int>(ids.size())),
                 QVariantList(ids.cbegin(), ids.cend()));
}

QSet<QString> tryLockPersons(DbConnection& db, const QStringList& ids) {
  // Outside a shared write no lock is asked for and every Id counts as locked; inside one, only
  // the Ids the server returns do.
  if (!db.inSharedWrite()) return QSet<QString>(ids.cbegin(), ids.cend());
  QSet<QString> locked;
  constexpr qsizetype kPerStatement = 1000;
  for (qsizetype from = 0; from < ids.size(); from += kPerStatement) {
    // mid() stops at the end of the list, so 2500 Ids go as 1000, 1000 and 500.
    const QStringList part = ids.mid(from, kPerStatement);
    db.forEachRow(dialect::personTryLocksSql(db.engine(), int(part.size())), QVariantList(part.cbegin(), part.cend()),
                  [&](const QVariantList& row) { locked.insert(row.value(0).toString()); });
  }
  return locked;
}

namespace {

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
      // A result without an Id cannot match anything in the journal, so it is not asked about.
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
    // A run without Ids would make "IN ()", which is not valid SQL.
    if (distinctIds.isEmpty()) continue;
    QVariantList values(distinctIds.cbegin(), distinctIds.cend());
    for (const QString& sha : contents) values << sha;
    // The two lists are tested separately, so a row may join one result's Id with another's
    // content. That does not mislead the caller, which looks up each result's own pair.
    db.forEachRow(QStringLiteral("SELECT DISTINCT Id, SHA256 FROM journal WHERE Id IN (%1) AND SHA256 IN (%2)")
                      .arg(marks(static_cast<int>(distinctIds.size())), marks(static_cast<int>(contents.size()))),
                  values, [&](const QVariantList& row) {
                    // journalMatches builds the same key, Id, line break, SHA256; the two must
                    // change together.
                    known.insert(row.value(0).toString() + QLatin1Char('\n') + row.value(1).toString());
                  });
  }
  return known;
}

// The statement that finds, for `rows` results of `tables`, the result the
// server keeps of the same examination.
QString matchStatement(int rows, const QStringList& tables) {
  // One alternative per result table, used only for rows whose sys names that table. Beyond the
  // journal's match on file content, the stored result must have the same day, or the journal's
  // modification time must lie in the window.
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
  // DISTINCT ON keeps the first row of each k in the ORDER BY: a row with the same file name and
  // folder, then the lowest Lp. If Lp 5 has another name and Lp 9 the same one, 9 is taken with
  // flag 1; without 9, it is 5 with flag 0.
  return QStringLiteral(
             "WITH s (k, sys, id, sha, size, day, lo, hi, plik, folder) AS (VALUES %1) "
             "SELECT DISTINCT ON (s.k) s.k, j.Id, j.Nr, j.Lp, CASE WHEN j.Plik = s.plik AND j.Folder = s.folder "
             "THEN 1 ELSE 0 END FROM s JOIN journal j ON j.Id = s.id AND j.SHA256 = s.sha "
             "AND j.Rozmiar = s.size AND j.System = s.sys AND j.Usuniety = 0 "
             "WHERE EXISTS (SELECT 1 FROM person p WHERE p.Id = j.Id) AND (%2) "
             "ORDER BY s.k, CASE WHEN j.Plik = s.plik AND j.Folder = s.folder THEN 0 ELSE 1 END, j.Lp")
      .arg(rows == 1 ? typedRow : typedRow + QStringLiteral(", ") + rowsOf(row, rows - 1),
           kept.join(QStringLiteral(" OR ")));
}

// For each result with an Id, the result the server already keeps of the
// same examination (as a store's look-up finds it, a row naming the same
// file first).
std::vector<std::optional<Place>> journalMatches(DbConnection& db, const std::vector<OutgoingResult>& group,
                                                 const std::vector<QString>& ids,
                                                 const std::vector<CopyWindow>& windows) {
  // As long as the group, with nothing at the places where no match is found.
  std::vector<std::optional<Place>> found(group.size());
  const QSet<QString> known = knownFiles(db, group, ids);
  std::vector<size_t> asked;
  QStringList tables;
  for (size_t k = 0; k < group.size(); ++k) {
    if (ids[k].isEmpty() || !known.contains(ids[k] + QLatin1Char('\n') + textValue(group[k].origin.sha256).toString()))
      continue;
    asked.push_back(k);
    const QString table = tableOf(group[k].station.system);
    // Only tables that occur among the asked results get an alternative in the statement.
    if (!tables.contains(table)) tables << table;
  }
  // Ten is the number of values per row; it must agree with the marks in matchStatement and the
  // values appended below.
  const size_t perStatement = static_cast<size_t>(rowsPerStatement(10));
  for (size_t from = 0; from < asked.size(); from += perStatement) {
    const size_t rows = std::min(asked.size() - from, perStatement);
    QVariantList values;
    values.reserve(static_cast<qsizetype>(rows * 10));
    for (size_t i = 0; i < rows; ++i) {
      const size_t k = asked[from + i];
      const OutgoingResult& r = group[k];
      // The order is that of the columns of s. The group's index k travels along and comes back as
      // column 0, so answers may arrive in any order.
      values << static_cast<int>(k) << tableOf(r.station.system) << ids[k] << textValue(r.origin.sha256)
             << r.origin.size << textValue(dayOf(r)) << textValue(windows[k].earliest) << textValue(windows[k].latest)
             << textValue(r.origin.name) << textValue(r.origin.folder);
    }
    db.forEachRow(matchStatement(static_cast<int>(rows), tables), values, [&](const QVariantList& m) {
      found[static_cast<size_t>(m.value(0).toInt())] =
          Place{m.value(1).toString(), m.value(2).toInt(), m.value(3).toLongLong(), m.value(4).toInt() == 1};
    });
  }
  return found;
}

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
          // Creates the entry on first sight, so an Id the server does not know has none in the
          // map.
          ServerPerson& p = persons[id];
          // mid(1) drops the Id, leaving the values in the order of personReadColumns().
          p.person = storerows::personFromRead(id, row.mid(1), &p.counters);
        });
  }
  return persons;
}

// The highest Nr stored under each Id in each of `tables`.
QHash<QString, QVariant> highestNumbers(DbConnection& db, const QStringList& tables, const QStringList& ids) {
  QHash<QString, QVariant> highest;  // "table\nId" -> MAX(Nr)
  // Each Id is bound once per table, so the share per statement shrinks with the tables: four
  // tables would give 250 Ids and 1000 values.
  const int perStatement = std::max(1, 1000 / static_cast<int>(tables.size()));
  for (qsizetype from = 0; from < ids.size(); from += perStatement) {
    const QStringList part = ids.mid(from, perStatement);
    QStringList selects;
    QVariantList values;
    for (const QString& t : tables) {
      // The table's name is selected as a text so that rows of the joined queries can be told
      // apart. GROUP BY gives no row for an Id without results, so its key is missing rather than
      // 0.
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

}  // namespace

// `ids` and `windows` must be as long as `group`, since they are read with its index.
// `distinctIds` serves the person and number queries; when it is empty, those send nothing.
ServerView lookUp(DbConnection& db, const std::vector<OutgoingResult>& group, const std::vector<QString>& ids,
                  const std::vector<CopyWindow>& windows, const QStringList& distinctIds) {
  ServerView view;
  view.matches = journalMatches(db, group, ids, windows);
  view.persons = serverPersons(db, distinctIds);
  // Of every table, not just the group's: a new person is counted from what
  // its Id holds already.
  view.highest = highestNumbers(db, allTables(), distinctIds);
  return view;
}

}  // namespace groupmerge
