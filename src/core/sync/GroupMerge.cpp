#include "sync/GroupMerge.h"

#include <QHash>
#include <QSet>
#include <iterator>
#include <map>
#include <optional>

#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/StoreRows.h"
#include "db/StoredFindings.h"
#include "sync/GroupLookups.h"

using namespace groupmerge;

namespace {

QString noPeselText() { return QStringLiteral("Brak numeru PESEL: nie można utworzyć identyfikatora osoby."); }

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

// The group as it is worked out: each result's Id and copy window, then the
// rows it writes.
struct GroupPlan {
  const std::vector<OutgoingResult>& group;
  std::vector<ResultOutcome> outcomes;
  std::vector<QString> ids;
  std::vector<CopyWindow> windows;
  QStringList distinctIds;
  ServerView server;
  std::vector<QVariantList> journalRows;
  std::vector<QVariantList> resultRows[std::size(screening::kSystems)];
  QHash<QString, std::vector<size_t>> storedHere;  // results this group stores, by examination
};

void readGroup(GroupPlan& plan) {
  const size_t n = plan.group.size();
  plan.outcomes.resize(n);
  plan.ids.resize(n);
  plan.windows.resize(n);
  QSet<QString> seen;
  for (size_t k = 0; k < n; ++k) {
    plan.ids[k] = personId(plan.group[k].person);
    plan.windows[k] = copyWindow(plan.group[k].origin.modified);
    if (plan.ids[k].isEmpty()) continue;
    if (!seen.contains(plan.ids[k])) {
      seen.insert(plan.ids[k]);
      plan.distinctIds << plan.ids[k];
    }
  }
}

// The same examination earlier in this group, as the journal would find it.
std::optional<size_t> storedEarlier(const GroupPlan& plan, size_t k) {
  const OutgoingResult& r = plan.group[k];
  for (const size_t earlier : plan.storedHere.value(duplicateKey(r, plan.ids[k]))) {
    const OutgoingResult& e = plan.group[earlier];
    const bool copyTime = e.origin.modified >= plan.windows[k].earliest && e.origin.modified <= plan.windows[k].latest;
    if (dayOf(e) == dayOf(r) || copyTime) return earlier;
  }
  return std::nullopt;
}

// The person a result is stored under: the server's, or one the group adds.
ServerPerson& personOf(GroupPlan& plan, size_t k) {
  const QString& id = plan.ids[k];
  auto person = plan.server.persons.find(id);
  if (person != plan.server.persons.end()) return person->second;
  ServerPerson added;
  added.added = true;
  added.counters = QVariantList(std::size(screening::kSystems), 0);
  added.person = plan.group[k].person;
  added.person.Id = id;
  // Results of a person deleted on the server may have kept the Id.
  for (const QString& t : allTables())
    if (plan.server.highest.contains(t + QLatin1Char('\n') + id)) added.recount = true;
  return plan.server.persons.emplace(id, added).first->second;
}

// Numbers result `k` past its person's counter and every Nr under its Id,
// and puts its rows into the plan.
void placeResult(GroupPlan& plan, size_t k) {
  const OutgoingResult& r = plan.group[k];
  const QString& id = plan.ids[k];
  ServerPerson& p = personOf(plan, k);
  const screening::SystemDescription& d = screening::describe(r.station.system);
  const auto place = static_cast<size_t>(r.station.system);
  const QString highestKey = QLatin1String(d.table) + QLatin1Char('\n') + id;
  int number = 0;
  try {
    number = storerows::newNumber(p.counters.value(static_cast<qsizetype>(place)),
                                  plan.server.highest.value(highestKey), d.counter);
  } catch (const DbError& e) {
    plan.outcomes[k].reason = e.message();
    return;
  }
  p.written = true;
  p.counters[static_cast<qsizetype>(place)] = number;
  plan.server.highest.insert(highestKey, number);
  std::vector<QVariantList>& rows = plan.resultRows[place];
  rows.push_back(
      std::visit([&](const auto& record) { return storerows::resultValues(record, id, number, p.person); }, r.record));
  p.stored[place] += 1;
  p.latest[place] = rows.back().last();  // its finding: a result row ends with it
  // Empty for the result that added the person: it was stored from these names.
  const QString mixup = storerows::mixupText(r.person, p.person);
  plan.journalRows.push_back(storerows::journalValues(QLatin1String(d.table), r.origin, id, number, mixup));
  plan.outcomes[k] = {ResultOutcome::Kind::Sent, id, number, {}, 0, false, mixup};
  plan.storedHere[duplicateKey(r, id)].push_back(k);
}

// Decides each result: stored already (on the server or earlier in the
// group), refused, or placed for the writing.
void placeResults(GroupPlan& plan) {
  for (size_t k = 0; k < plan.group.size(); ++k) {
    ResultOutcome& out = plan.outcomes[k];
    if (plan.ids[k].isEmpty()) {
      out.reason = noPeselText();
    } else if (const std::optional<Place>& m = plan.server.matches[k]) {
      out = {ResultOutcome::Kind::AlreadyThere, m->id, m->nr, {}, m->journalRow, m->samePath, {}};
    } else if (const std::optional<size_t> earlier = storedEarlier(plan, k)) {
      out = {ResultOutcome::Kind::AlreadyThere,
             plan.outcomes[*earlier].serverId,
             plan.outcomes[*earlier].serverNr,
             {},
             0,
             false,
             {}};
      out.inGroup = true;
    } else {
      placeResult(plan, k);
    }
  }
}

// One COPY per table; a new person is written once, with its counters and
// counts as the group leaves them; the persons the server had are counted
// after their results.
void writeGroup(DbConnection& db, const GroupPlan& plan) {
  std::vector<QVariantList> newPersons;
  for (const auto& [id, p] : plan.server.persons)
    if (p.added && p.written) newPersons.push_back(newPersonRow(p));
  db.copyRows(tableOf(screening::System::Hearing), storerows::resultColumns<TAudimo>(), plan.resultRows[0]);
  db.copyRows(tableOf(screening::System::Vision), storerows::resultColumns<TVisimo>(), plan.resultRows[1]);
  db.copyRows(tableOf(screening::System::Speech), storerows::resultColumns<TFonimo>(), plan.resultRows[2]);
  db.copyRows(QStringLiteral("journal"), storerows::journalColumns(), plan.journalRows);
  db.copyRows(QStringLiteral("person"), storerows::personColumns() + countedColumns(), newPersons);
  countPersons(db, plan.server.persons);
  db.changed();
}

}  // namespace

std::vector<ResultOutcome> mergeGroup(DbConnection& db, const std::vector<OutgoingResult>& group) {
  if (!db.canCopyRows()) throw DbError(QStringLiteral("ten program nie zapisuje grup wyników na serwerze"));
  GroupPlan plan{group, {}, {}, {}, {}, {}, {}, {}, {}};
  readGroup(plan);
  if (plan.distinctIds.isEmpty()) {
    for (ResultOutcome& o : plan.outcomes) o.reason = noPeselText();
    return plan.outcomes;
  }
  lockPersons(db, plan.distinctIds);
  // For this transaction: the persons are counted once, after their results
  // (newPersonRow, countPersons); and the look-ups go by key, in this
  // connection alone: a table the server has not analysed since it grew
  // (the first sync of a station's years of results) would otherwise be read
  // whole, or by workers that take longer to start than the look-up takes.
  db.execute(
      QStringLiteral("SELECT set_config('orbanta.counting', 'later', true), "
                     "set_config('enable_seqscan', 'off', true), "
                     "set_config('max_parallel_workers_per_gather', '0', true)"));
  plan.server = lookUp(db, group, plan.ids, plan.windows, plan.distinctIds);
  placeResults(plan);
  if (!plan.journalRows.empty()) writeGroup(db, plan);
  return plan.outcomes;
}
