/*
 * Collects parsed files and stores them as one group inside the caller's transaction. add() parses
 * a first line and queues the file in files_; merge() locks the persons, sorts the files into
 * deferred, single and merged ones, and passes the last to mergeGroup(). deferred_ carries over to
 * the next merge how often each file was left, which decides whether its person is waited for. A
 * merge that throws leaves files_ filled, so takeIndexes() can still tell the places.
 */
#include "import/ServerGroup.h"

#include <QSet>
#include <new>

#include "catalogue/Catalogue.h"
#include "db/DbConnection.h"
#include "results/FormatCode.h"
#include "results/LineFault.h"
#include "results/Parsers.h"
#include "sync/GroupLookups.h"
#include "sync/GroupMerge.h"

namespace {

RecordMaker& ordinaryMaker() {
  static RecordMaker maker;
  return maker;
}

// Parses `line` into a fresh record of the system; false when the parser
// refuses it. Throws std::bad_alloc from the maker.
template <typename Result, typename Make, typename Parse>
bool parseAs(OutgoingResult& out, RecordMaker& maker, Make make, Parse parse, const QString& line, const QString& day) {
  // Both records are made and the line is parsed before `out` is touched, so a throw or a refusal
  // leaves its person and record as they were.
  const std::unique_ptr<TPerson> person = maker.person();
  const std::unique_ptr<Result> record = (maker.*make)();
  if (!parse(*person, *record, line)) return false;
  // Set after the parse, so that nothing the parser writes there replaces the file's date.
  record->DataBad = day;
  out.person = *person;
  out.record = *record;
  out.station.system = screening::systemOfRecord<Result>;
  return true;
}

bool parseAudimo(TPerson& p, TAudimo& r, const QString& line) { return ParseAudimoLine(p, r, line); }

// Whether the line is parsed into `out`; false for an unknown format code
// or a line its parser refuses.
bool parseLine(OutgoingResult& out, RecordMaker& maker, const QString& line, const QString& day) {
  const QString code = formatCode(line);
  if (code == QLatin1String("KS")) return parseAs<TAudimo>(out, maker, &RecordMaker::audimo, parseAudimo, line, day);
  if (code == QLatin1String("KW"))
    return parseAs<TVisimo>(out, maker, &RecordMaker::visimo, ParseVisimoLine, line, day);
  if (code == QLatin1String("KM"))
    return parseAs<TFonimo>(out, maker, &RecordMaker::fonimo, ParseFonimoLine, line, day);
  return false;
}

// The Ids and first lines of the group that the persons' journal holds.
QSet<QString> knownLines(DbConnection& db, const std::vector<ServerGroup::File>& files) {
  // The two IN lists match independently, so a row may pair one person's Id with another person's
  // line. That does no harm: each entry joins Id and line, and merge() looks up a file's own pair.
  QSet<QString> known;
  QStringList ids, lines;
  for (const ServerGroup::File& f : files) {
    const QString id = personId(f.result.person);
    if (id.isEmpty()) continue;
    ids << id;
    lines << f.start.firstLine;
  }
  ids.removeDuplicates();
  lines.removeDuplicates();
  constexpr qsizetype kPerStatement = 1000;
  // The Ids are split and the lines are not: 2500 Ids take three statements, of 1000, 1000 and
  // 500, each with all the lines. Without Ids no statement runs.
  for (qsizetype from = 0; from < ids.size(); from += kPerStatement) {
    const QStringList part = ids.mid(from, kPerStatement);
    QVariantList values(part.cbegin(), part.cend());
    for (const QString& l : lines) values << l;
    db.forEachRow(QStringLiteral("SELECT DISTINCT Id, Linia FROM journal WHERE Id IN (%1) AND Linia IN (%2)")
                      .arg(groupmerge::marks(int(part.size())), groupmerge::marks(int(lines.size()))),
                  values, [&](const QVariantList& row) {
                    known.insert(row.value(0).toString() + QLatin1Char('\n') + row.value(1).toString());
                  });
  }
  return known;
}

// Moves the start out of `f`, so the caller must not read it there afterwards.
ServerGroup::Stored storedOf(ServerGroup::File& f, const ResultOutcome& o) {
  ServerGroup::Stored s{f.index, std::move(f.start), ImportResult::Imported, {}};
  s.receipt.id = o.serverId.isEmpty() ? personId(f.result.person) : o.serverId;
  s.receipt.nr = o.serverNr;
  s.receipt.alreadyStored = o.kind == ResultOutcome::Kind::AlreadyThere;
  s.receipt.journalRow = o.journalRow;
  s.receipt.samePath = o.samePath;
  s.receipt.mixup = o.mixup;
  if (s.receipt.alreadyStored) s.result = ImportResult::AlreadyStored;
  return s;
}

}  // namespace

bool ServerGroup::applies(const DbConnection& db) {
  return db.engine() == dialect::Engine::PostgreSQL && db.canCopyRows();
}

std::optional<ImportResult> ServerGroup::add(int index, const ResultFileStart& start, const QString& path,
                                             RecordMaker* maker, QString* message) {
  // The file joins files_ only once its line is parsed, so a refused one leaves nothing in the
  // group.
  File file{index, start, {}};
  file.result.origin = originOf(start, path);
  try {
    if (parseLine(file.result, maker != nullptr ? *maker : ordinaryMaker(), start.firstLine, start.dateText)) {
      files_.push_back(std::move(file));
      return std::nullopt;
    }
  } catch (const std::bad_alloc&) {
    *message = catalogue::message(catalogue::Message::MemoryAllocError);
    return ImportResult::NoMemory;
  }
  *message = catalogue::message(catalogue::Message::WrongFileFormat);
  // A line refused for a character no program writes says which and where.
  if (const QString fault = lineCharacterFault(start.firstLine); !fault.isEmpty())
    *message += QLatin1Char('\n') + fault.left(1).toUpper() + fault.mid(1) + QLatin1Char('.');
  return ImportResult::WrongFormat;
}

// The counts in deferred_ stay, so files done again keep their earlier tries.
std::vector<int> ServerGroup::takeIndexes() {
  std::vector<int> indexes;
  for (const File& f : files_) indexes.push_back(f.index);
  files_.clear();
  return indexes;
}

std::vector<ServerGroup::Stored> ServerGroup::merge(DbConnection& db, bool mayWait, std::vector<int>& single,
                                                    std::vector<int>& deferred) {
  QStringList waited, ids;
  for (const File& f : files_) {
    const QString id = personId(f.result.person);
    if (id.isEmpty()) continue;
    // A file left four times has a count of 4, so its fifth merge waits for the person, provided
    // mayWait; with a count of 3 the person is only tried.
    const auto times = deferred_.find(f.index);
    (mayWait && times != deferred_.end() && times->second >= kTriesBeforeWaiting ? waited : ids) << id;
  }
  // The persons of files left before are waited for first, holding none;
  // the others are tried.
  waited.removeDuplicates();
  groupmerge::lockPersons(db, waited);
  QSet<QString> locked(waited.cbegin(), waited.cend());
  ids.removeDuplicates();
  locked.unite(groupmerge::tryLockPersons(db, ids));
  const QSet<QString> known = knownLines(db, files_);
  std::vector<File> merged;
  std::vector<OutgoingResult> group;
  for (File& f : files_) {
    const QString id = personId(f.result.person);
    // Tested before the journal's answer, so a file whose person is not locked is deferred even
    // when its line is known. A file without an Id has no person to lock and passes on.
    if (!id.isEmpty() && !locked.contains(id)) {
      deferred.push_back(f.index);
    } else if (!f.start.earlierSha256.isEmpty() || known.contains(id + QLatin1Char('\n') + f.start.firstLine)) {
      single.push_back(f.index);
    } else {
      // Copied, not moved: storedOf() may still need the person. Both vectors grow together, so
      // outcomes[k] belongs to merged[k].
      group.push_back(f.result);
      merged.push_back(std::move(f));
    }
  }
  const std::vector<ResultOutcome> outcomes = group.empty() ? std::vector<ResultOutcome>{} : mergeGroup(db, group);
  files_.clear();
  std::map<int, int> again;
  // Only files deferred this time keep a count: one left twice before gets 3, and one that went
  // further is forgotten. Places already in `deferred` at the call would be counted too.
  for (const int i : deferred) again[i] = deferred_.count(i) > 0 ? deferred_[i] + 1 : 1;
  deferred_ = std::move(again);
  std::vector<Stored> stored;
  for (size_t k = 0; k < merged.size(); ++k) {
    if (outcomes[k].kind == ResultOutcome::Kind::Refused)
      single.push_back(merged[k].index);
    else
      stored.push_back(storedOf(merged[k], outcomes[k]));
  }
  return stored;
}
