/*
 * Compares database snapshots with the generated files, in two strengths. add() collects what the
 * batches promise; checkAfterCrashes() then matches result rows to files by PID, person rows to
 * result rows by Id, and files on disk to stored results by name. checkExact() uses none of that
 * collected state and compares one batch with one snapshot field by field. Mismatches are recorded
 * without stopping, so one call can report several.
 */
#include "StoredResultsCheck.h"

#include <gtest/gtest.h>

#include <QMap>
#include <algorithm>

namespace {

std::string str(const QString& s) { return s.toStdString(); }

// The expected value's type decides how the two are compared. The conversion must stand left of
// "&& ok", since it sets ok; a value that does not convert, such as that of a missing field, is
// unequal even when 0 is expected.
bool sameValue(const QVariant& expected, const QVariant& actual) {
  bool ok = false;
  switch (expected.typeId()) {
    case QMetaType::Int:
      return actual.toLongLong(&ok) == expected.toInt() && ok;
    case QMetaType::Float:
      // Stored from a single-precision value: the same value when narrowed back.
      return static_cast<float>(actual.toDouble(&ok)) == expected.toFloat() && ok;
    default:
      // Compared as text, a null and an empty string count as equal.
      return actual.toString() == expected.toString();
  }
}

// Every field of `expected` but those in `skip` has its value in `actual`.
void expectRow(const benchgen::Row& expected, const QVariantMap& actual, const QStringList& skip, const QString& what) {
  for (qsizetype i = 0; i < expected.fields.size(); ++i) {
    const QString& field = expected.fields.at(i);
    if (skip.contains(field)) continue;
    EXPECT_TRUE(actual.contains(field)) << str(what) << ": no field " << str(field);
    EXPECT_TRUE(sameValue(expected.values.at(i), actual.value(field)))
        << str(what) << ": " << str(field) << " is '" << str(actual.value(field).toString()) << "', expected '"
        << str(expected.values.at(i).toString()) << "'";
  }
}

// Names the person column that counts a table's results; any name but the first two gives the
// counter of "fonimo".
QString counterOf(const QString& table) {
  if (table == QLatin1String("audimo")) return QStringLiteral("S");
  if (table == QLatin1String("visimo")) return QStringLiteral("W");
  return QStringLiteral("M");
}

const QStringList kTables = {QStringLiteral("audimo"), QStringLiteral("visimo"), QStringLiteral("fonimo")};

}  // namespace

void StoredResultsCheck::add(const benchgen::Batch& batch) {
  for (const benchgen::ResultFile& f : batch.files) {
    // Both maps must cover the same files, as fileByName() looks up the PID it finds without a
    // further check. A PID or person Id added again replaces the earlier entry.
    files_.insert(f.pid, f);
    pidByName_.insert(f.fileName, f.pid);
  }
  for (const benchgen::Person& p : batch.persons) persons_.insert(p.id, p);
}

const benchgen::ResultFile* StoredResultsCheck::fileByName(const QString& name) const {
  const auto it = pidByName_.find(name);
  // The pointer leads into files_ and may dangle after the next add(). An unknown name gives null.
  return it == pidByName_.end() ? nullptr : &files_.find(*it).value();
}

StoredResultsCheck::Outcome StoredResultsCheck::checkAfterCrashes(const DatabaseSnapshot& db,
                                                                  const QSet<QString>& filesOnDisk) const {
  Outcome outcome;
  EXPECT_EQ(str(db.integrity), "ok");

  // Result rows: each a generated result, every value but Nr right.
  QHash<QString, QList<int>> numbers;  // "table Id" -> Nr of the rows
  for (const QString& table : kTables) {
    for (const QVariantMap& row : db.results.value(table)) {
      const int pid = row.value(QStringLiteral("PID")).toInt();
      const auto it = files_.find(pid);
      // A known PID in the wrong table is refused like an unknown one. Such a row is left out of
      // the counts below, so its file can also show up as lost.
      if (it == files_.end() || it->table != table) {
        ADD_FAILURE() << table.toStdString() << " row with PID " << pid << " that no generated file holds";
        continue;
      }
      expectRow(it->row, row, {QStringLiteral("Nr")}, table + QStringLiteral(" row of ") + it->fileName);
      // Rows are counted here rather than limited to one, so the caller decides whether a second
      // row for the same PID is an error.
      ++outcome.rowsPerPid[pid];
      numbers[table + QLatin1Char(' ') + it->personId] << row.value(QStringLiteral("Nr")).toInt();
    }
  }

  // Person rows: each a generated person with results; counters agree with the rows.
  for (auto it = db.persons.cbegin(); it != db.persons.cend(); ++it) {
    const auto expected = persons_.find(it.key());
    if (expected == persons_.end()) {
      ADD_FAILURE() << "person row " << str(it.key()) << " that no generated file holds";
      continue;
    }
    const QString what = QStringLiteral("person ") + it.key();
    // The skipped fields are checked on their own below: the sex code may be empty, and the
    // counters must fit the rows found, not the totals of a finished import.
    expectRow(expected->row, *it,
              {QStringLiteral("Plec"), QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("W")}, what);
    // Only hearing files carry the sex code, so it depends on which file came first.
    const QString plec = it->value(QStringLiteral("Plec")).toString();
    EXPECT_TRUE(plec.isEmpty() || plec == expected->data.plec) << str(what) << ": Plec '" << str(plec) << "'";
    int total = 0;
    for (const QString& table : kTables) {
      const int counter = it->value(counterOf(table)).toInt();
      // take() removes the numbers it returns, so what remains in the map after this loop belongs
      // to no accepted person row. A person without rows in a table gets an empty list, which fits
      // a counter of 0.
      QList<int> nrs = numbers.take(table + QLatin1Char(' ') + it.key());
      std::sort(nrs.begin(), nrs.end());
      QList<int> wanted;
      for (int n = 1; n <= counter; ++n) wanted << n;
      // With a counter of 3, rows numbered 3, 1, 2 sort to 1, 2, 3 and pass; 1, 1, 2 (a repeat)
      // and 1, 3 (a gap) both fail.
      EXPECT_EQ(nrs, wanted) << str(what) << ": counter " << str(counterOf(table)) << " = " << counter
                             << " does not match its " << str(table) << " rows";
      total += counter;
    }
    EXPECT_GT(total, 0) << str(what) << " stored without any result";
  }
  for (auto it = numbers.cbegin(); it != numbers.cend(); ++it)
    ADD_FAILURE() << "result rows without their person row: " << str(it.key());

  // A file an import had claimed for deleting when it was killed lies under
  // "<name>.<process>.usuwany.txt"; it is claimed only once its result is
  // committed, and the next import deletes it as stored.
  QSet<QString> claimed;
  for (const QString& name : filesOnDisk) {
    const QStringList parts = name.split(QLatin1Char('.'));
    // "a.txt.123.usuwany.txt" splits into a, txt, 123, usuwany, txt and claims "a.txt". The five
    // parts assume a generated name with no dot but the one before its ending.
    if (parts.size() == 5 && parts[3] == QLatin1String("usuwany") && parts[4] == QLatin1String("txt"))
      claimed << parts[0] + QStringLiteral(".txt");
  }

  // Every file: still there, stored, or both; never neither.
  for (auto it = files_.cbegin(); it != files_.cend(); ++it) {
    const bool stored = outcome.rowsPerPid.value(it.key()) > 0;
    const bool isClaimed = claimed.contains(it->fileName);
    // Reads as "claimed implies stored": a claimed file without a row fails even though its
    // content is still on disk.
    EXPECT_TRUE(!isClaimed || stored) << "claimed for deleting before its result was stored: " << str(it->fileName);
    // A claimed file counts as on disk under its original name. With an empty filesOnDisk every
    // file must therefore be stored to pass.
    const bool onDisk = filesOnDisk.contains(it->fileName) || isClaimed;
    if (onDisk && stored)
      ++outcome.storedAndOnDisk;
    else if (onDisk)
      ++outcome.onDiskOnly;
    else if (stored)
      ++outcome.storedOnly;
    else
      ++outcome.lost;
    EXPECT_TRUE(onDisk || stored) << "lost: " << str(it->fileName) << " was deleted but its result is not stored";
  }
  // The reverse direction: a name on disk must be a generated one or the claimed form of one,
  // whose part before the first dot leads back to the original.
  for (const QString& name : filesOnDisk)
    EXPECT_TRUE(pidByName_.contains(name) ||
                claimed.contains(name.section(QLatin1Char('.'), 0, 0) + QStringLiteral(".txt")))
        << "unexpected file " << str(name);
  return outcome;
}

void StoredResultsCheck::checkExact(const DatabaseSnapshot& db, const benchgen::Batch& batch) {
  EXPECT_EQ(str(db.integrity), "ok");
  QHash<int, QVariantMap> byPid;
  // Rows are counted apart from the map, because byPid keeps one row per PID: two files with three
  // rows, two of them sharing a PID, would otherwise look complete.
  qsizetype rows = 0;
  for (const QString& table : kTables) {
    for (const QVariantMap& row : db.results.value(table)) byPid.insert(row.value(QStringLiteral("PID")).toInt(), row);
    rows += db.results.value(table).size();
  }
  EXPECT_EQ(rows, batch.files.size());
  for (const benchgen::ResultFile& f : batch.files) {
    const auto it = byPid.find(f.pid);
    if (it == byPid.end()) {
      ADD_FAILURE() << "result of " << str(f.fileName) << " not stored";
      continue;
    }
    // Nothing is skipped here, not even Nr, so the result holds only if the files were imported in
    // the order the batch numbered them.
    expectRow(f.row, *it, {}, f.table + QStringLiteral(" row of ") + f.fileName);
  }
  // Equal sizes together with the lookup of each promised Id below rule out extra person rows.
  EXPECT_EQ(db.persons.size(), batch.persons.size());
  for (const benchgen::Person& p : batch.persons) {
    const auto it = db.persons.find(p.id);
    if (it == db.persons.end()) {
      ADD_FAILURE() << "person " << str(p.id) << " not stored";
      continue;
    }
    expectRow(p.row, *it, {}, QStringLiteral("person ") + p.id);
  }
}
