// Version 12: each letter to the parents printed or saved: the child, the
// system (its result table, as `sent` names it) and the result's Nr the
// letter is about, the day it went out and the computer it went out from.
// A referral may be given several letters (printed again, lost); the
// follow-up of each referral builds on these rows. A result deleted takes
// its letters with it, and a person deleted takes every letter of theirs,
// so that a child imported anew, whose results count from 1 again, is not
// taken for one already written to. Its statements may run again.

#include "db/SchemaSteps.h"

namespace schema::frozen {

QStringList version12(dialect::Engine engine) {
  if (engine == dialect::Engine::PostgreSQL) {
    QStringList out{
        QStringLiteral("CREATE TABLE IF NOT EXISTS letters (Lp BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY, "
                       "Id TEXT COLLATE \"C\" NOT NULL, System TEXT COLLATE \"C\" NOT NULL, Nr INTEGER NOT NULL, "
                       "Dzien TEXT COLLATE \"C\" NOT NULL, Komputer TEXT COLLATE \"C\" NOT NULL)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS letters_result ON letters (Id, System, Nr)"),
        QStringLiteral("CREATE OR REPLACE FUNCTION letters_forget_result() RETURNS trigger LANGUAGE plpgsql AS "
                       "$body$ BEGIN DELETE FROM letters WHERE Id = OLD.Id AND System = TG_TABLE_NAME AND "
                       "Nr = OLD.Nr; RETURN OLD; END $body$"),
        QStringLiteral("CREATE OR REPLACE FUNCTION letters_forget_person() RETURNS trigger LANGUAGE plpgsql AS "
                       "$body$ BEGIN DELETE FROM letters WHERE Id = OLD.Id; RETURN OLD; END $body$"),
        QStringLiteral("CREATE OR REPLACE TRIGGER person_letters AFTER DELETE ON person FOR EACH ROW EXECUTE "
                       "FUNCTION letters_forget_person()")};
    for (const char* table : {"audimo", "visimo", "fonimo"})
      out << QStringLiteral(
                 "CREATE OR REPLACE TRIGGER %1_letters AFTER DELETE ON %1 FOR EACH ROW EXECUTE FUNCTION "
                 "letters_forget_result()")
                 .arg(QLatin1String(table));
    return out;
  }
  QStringList out{
      QStringLiteral("CREATE TABLE IF NOT EXISTS letters (Lp INTEGER PRIMARY KEY, Id TEXT NOT NULL, System TEXT NOT "
                     "NULL, Nr INTEGER NOT NULL, Dzien TEXT NOT NULL, Komputer TEXT NOT NULL)"),
      QStringLiteral("CREATE INDEX IF NOT EXISTS letters_result ON letters (Id, System, Nr)"),
      QStringLiteral("CREATE TRIGGER IF NOT EXISTS person_letters AFTER DELETE ON person BEGIN DELETE FROM letters "
                     "WHERE Id = OLD.Id; END")};
  for (const char* table : {"audimo", "visimo", "fonimo"})
    out << QStringLiteral(
               "CREATE TRIGGER IF NOT EXISTS %1_letters AFTER DELETE ON %1 BEGIN DELETE FROM letters WHERE Id = "
               "OLD.Id AND System = '%1' AND Nr = OLD.Nr; END")
               .arg(QLatin1String(table));
  return out;
}

}  // namespace schema::frozen
