#include "db/SchemaSteps.h"

#include <iterator>

#include "db/Schema.h"

namespace schema {
namespace {

// Version 4: no index of schools. Every new child went into it at a random
// place, so storing slowed down as the table grew (a tenth at a million
// persons); a school's children are found by reading the person rows, which
// referrals and report batches do rarely, and statistics of whole schools
// take their sums from the group counts.
QStringList version4(dialect::Engine) { return {QStringLiteral("DROP INDEX IF EXISTS person_school")}; }

// Version 5: a test code outside the report's tables (a hearing verdict 7,
// a plate number 8, a speech result of another length or with another part)
// makes a result unreadable, where version 4 took it for one without a
// finding. No statement: every stored result is judged again, and the
// triggers carry each changed finding into its person row and the counts
// per group.
QStringList version5(dialect::Engine) { return {}; }

// Version 6: a mark of every write on the server. Each transaction that
// writes a person, a result or the journal adds one to `changes.n`, once,
// in that transaction, so another station reads in one lookup whether
// anything changed since it last looked, and sees the new value exactly
// when it can see the writes. A database file needs none: SQLite keeps
// such a mark itself (PRAGMA data_version). Its statements may run again
// over their own work (a database set back to an earlier version).
QStringList version6(dialect::Engine engine) {
  if (engine != dialect::Engine::PostgreSQL) return {};
  QStringList out{
      QStringLiteral("CREATE TABLE IF NOT EXISTS changes (id INTEGER PRIMARY KEY, n BIGINT NOT NULL)"),
      QStringLiteral("INSERT INTO changes (id, n) VALUES (1, 0) ON CONFLICT (id) DO NOTHING"),
      QStringLiteral("CREATE OR REPLACE FUNCTION changes_marked() RETURNS trigger LANGUAGE plpgsql AS $body$ BEGIN "
                     "IF current_setting('orbanta.marked', true) IS DISTINCT FROM txid_current()::text THEN "
                     "UPDATE changes SET n = n + 1 WHERE id = 1; "
                     "PERFORM set_config('orbanta.marked', txid_current()::text, true); "
                     "END IF; RETURN NULL; END $body$")};
  for (const char* table : {"person", "audimo", "visimo", "fonimo", "journal"})
    out << QStringLiteral(
               "CREATE OR REPLACE TRIGGER %1_marked AFTER INSERT OR UPDATE OR DELETE ON %1 FOR EACH STATEMENT "
               "EXECUTE FUNCTION changes_marked()")
               .arg(QLatin1String(table));
  return out;
}

// Version 7: the server's search indexes hold the key after the folded
// text, as a file's do by itself (its person table is keyed by Id without a
// row number), so that the matches of one name are read in key order from
// the index alone: a screenful of "Zofia" is a short range, not a sort of
// twenty thousand rows.
QStringList version7(dialect::Engine engine) {
  if (engine != dialect::Engine::PostgreSQL) return {};
  QStringList out;
  for (const char* field : {"ImieFold", "NazwiskoFold", "PESELFold"})
    out << QStringLiteral("CREATE INDEX IF NOT EXISTS person_%1_Id ON person (%1, Id)").arg(QLatin1String(field))
        << QStringLiteral("DROP INDEX IF EXISTS person_%1").arg(QLatin1String(field));
  return out;
}

// Version 8: the server's mark of writes spread over sixteen rows. Batch
// imports of several stations write at the same time (each holding the
// write lock shared and locking the persons it stores); a row raised by one
// stays locked until its transaction ends, so each connection raises the
// row its server process picks, and the mark read is their sum: still one
// more with every writing transaction. Its statements may run again.
QStringList version8(dialect::Engine engine) {
  if (engine != dialect::Engine::PostgreSQL) return {};
  return {QStringLiteral("INSERT INTO changes (id, n) SELECT g, 0 FROM generate_series(2, 16) AS g "
                         "ON CONFLICT (id) DO NOTHING"),
          QStringLiteral("CREATE OR REPLACE FUNCTION changes_marked() RETURNS trigger LANGUAGE plpgsql AS $body$ BEGIN "
                         "IF current_setting('orbanta.marked', true) IS DISTINCT FROM txid_current()::text THEN "
                         "UPDATE changes SET n = n + 1 WHERE id = 1 + pg_backend_pid() % 16; "
                         "PERFORM set_config('orbanta.marked', txid_current()::text, true); "
                         "END IF; RETURN NULL; END $body$")};
}

// Version 9: what a station that works on its own file has sent to a
// server, and under which Id and Nr the server keeps each result. A result
// deleted at the station forgets its row, so a result that later takes its
// Id and Nr (a person deleted and imported anew counts from 1 again) is
// sent too. Its statements may run again.
QStringList version9(dialect::Engine engine) {
  if (engine == dialect::Engine::PostgreSQL) {
    QStringList out{
        QStringLiteral("CREATE TABLE IF NOT EXISTS sent (System TEXT COLLATE \"C\" NOT NULL, Id TEXT COLLATE \"C\" "
                       "NOT NULL, Nr INTEGER NOT NULL, ServerId TEXT COLLATE \"C\" NOT NULL, ServerNr INTEGER NOT "
                       "NULL, Wyslano TEXT COLLATE \"C\" NOT NULL, PRIMARY KEY (System, Id, Nr))"),
        QStringLiteral("CREATE OR REPLACE FUNCTION sent_forget() RETURNS trigger LANGUAGE plpgsql AS $body$ BEGIN "
                       "DELETE FROM sent WHERE System = TG_TABLE_NAME AND Id = OLD.Id AND Nr = OLD.Nr; "
                       "RETURN OLD; END $body$")};
    for (const char* table : {"audimo", "visimo", "fonimo"})
      out << QStringLiteral(
                 "CREATE OR REPLACE TRIGGER %1_unsent AFTER DELETE ON %1 FOR EACH ROW EXECUTE FUNCTION sent_forget()")
                 .arg(QLatin1String(table));
    return out;
  }
  QStringList out{QStringLiteral(
      "CREATE TABLE IF NOT EXISTS sent (System TEXT NOT NULL, Id TEXT NOT NULL, Nr INTEGER NOT NULL, ServerId TEXT "
      "NOT NULL, ServerNr INTEGER NOT NULL, Wyslano TEXT NOT NULL, PRIMARY KEY (System, Id, Nr))")};
  for (const char* table : {"audimo", "visimo", "fonimo"})
    out << QStringLiteral(
               "CREATE TRIGGER IF NOT EXISTS %1_unsent AFTER DELETE ON %1 BEGIN DELETE FROM sent WHERE System = '%1' "
               "AND Id = OLD.Id AND Nr = OLD.Nr; END")
               .arg(QLatin1String(table));
  return out;
}

const Step kSteps[] = {
    {1, frozen::version1, DataPass::None},
    {2, frozen::version2, DataPass::None},
    {3, frozen::version3, DataPass::JudgeEveryResult},
    {4, version4, DataPass::None},
    {5, version5, DataPass::JudgeEveryResult},
    {6, version6, DataPass::None},
    {7, version7, DataPass::None},
    {8, version8, DataPass::None},
    {9, version9, DataPass::None},
    {10, frozen::version10, DataPass::None},
    {11, frozen::version11, DataPass::None},
    {12, frozen::version12, DataPass::None},
};

static_assert(std::size(kSteps) == kVersion, "every version has its step");

}  // namespace

std::span<const Step> steps() { return kSteps; }

}  // namespace schema
