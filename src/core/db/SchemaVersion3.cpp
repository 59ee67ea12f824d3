/*
 * Keeps running totals of results and findings up to date inside the database itself, by triggers
 * in two stages. A change of a result row makes the first stage recount that child's results and
 * latest finding into the person row; that update of person fires the second stage, which moves
 * the child's share within group_counts. version3() lists the statements so that existing rows are
 * counted before the triggers that maintain those counts take over. SQLite and PostgreSQL get the
 * same behaviour from differently written triggers, while the new columns, the first fill and the
 * indexes are shared. The step needs the tables of versions 1 and 2 and is followed by a pass that
 * judges every result.
 */
#include "db/SchemaSteps.h"

// Version 3: each result's finding (column Wniosek, see StoredFindings.h),
// each child's count of results and latest finding per system in the person
// row, the counts per group of children (GroupCounts.h), the index that
// chooses one school, and the journal looked up by time first.
namespace schema::frozen {
namespace {

// A result counts as one that says nothing either way until it is judged:
// the data pass this step asks for judges every result, and the triggers
// carry each finding into its person row and the counts per group. So does
// a result some other program adds without judging it.
const char* const kColumns[] = {
    "ALTER TABLE audimo ADD COLUMN Wniosek INTEGER NOT NULL DEFAULT 2",
    "ALTER TABLE person ADD COLUMN AudimoWyniki INTEGER NOT NULL DEFAULT 0",
    "ALTER TABLE person ADD COLUMN AudimoWniosek INTEGER",
    "ALTER TABLE visimo ADD COLUMN Wniosek INTEGER NOT NULL DEFAULT 2",
    "ALTER TABLE person ADD COLUMN VisimoWyniki INTEGER NOT NULL DEFAULT 0",
    "ALTER TABLE person ADD COLUMN VisimoWniosek INTEGER",
    "ALTER TABLE fonimo ADD COLUMN Wniosek INTEGER NOT NULL DEFAULT 2",
    "ALTER TABLE person ADD COLUMN FonimoWyniki INTEGER NOT NULL DEFAULT 0",
    "ALTER TABLE person ADD COLUMN FonimoWniosek INTEGER",
    // Each child counted from its own rows.
    "UPDATE person SET AudimoWyniki = (SELECT COUNT(*) FROM audimo r WHERE r.Id = person.Id), "
    "AudimoWniosek = (SELECT r.Wniosek FROM audimo r WHERE r.Id = person.Id ORDER BY r.Nr DESC LIMIT 1), "
    "VisimoWyniki = (SELECT COUNT(*) FROM visimo r WHERE r.Id = person.Id), VisimoWniosek = (SELECT r.Wniosek "
    "FROM visimo r WHERE r.Id = person.Id ORDER BY r.Nr DESC LIMIT 1), FonimoWyniki = (SELECT COUNT(*) FROM fonimo r "
    "WHERE r.Id = person.Id), FonimoWniosek = (SELECT r.Wniosek FROM fonimo r WHERE r.Id = person.Id "
    "ORDER BY r.Nr DESC LIMIT 1)",
};

// Recounting a child's rows (rather than adding one) keeps the person row
// right whatever order results come and go in.
const char* const kFileCounted[] = {
    "CREATE TRIGGER audimo_counted_insert AFTER INSERT ON audimo BEGIN UPDATE person "
    "SET AudimoWyniki = (SELECT COUNT(*) FROM audimo r WHERE r.Id = NEW.Id), AudimoWniosek = (SELECT r.Wniosek "
    "FROM audimo r WHERE r.Id = NEW.Id ORDER BY r.Nr DESC LIMIT 1) WHERE Id = NEW.Id; END",
    "CREATE TRIGGER audimo_counted_delete AFTER DELETE ON audimo BEGIN UPDATE person "
    "SET AudimoWyniki = (SELECT COUNT(*) FROM audimo r WHERE r.Id = OLD.Id), AudimoWniosek = (SELECT r.Wniosek "
    "FROM audimo r WHERE r.Id = OLD.Id ORDER BY r.Nr DESC LIMIT 1) WHERE Id = OLD.Id; END",
    "CREATE TRIGGER audimo_counted_update AFTER UPDATE OF Id, Nr, Wniosek ON audimo BEGIN UPDATE person "
    "SET AudimoWyniki = (SELECT COUNT(*) FROM audimo r WHERE r.Id = OLD.Id), AudimoWniosek = (SELECT r.Wniosek "
    "FROM audimo r WHERE r.Id = OLD.Id ORDER BY r.Nr DESC LIMIT 1) WHERE Id = OLD.Id; UPDATE person "
    "SET AudimoWyniki = (SELECT COUNT(*) FROM audimo r WHERE r.Id = NEW.Id), AudimoWniosek = (SELECT r.Wniosek "
    "FROM audimo r WHERE r.Id = NEW.Id ORDER BY r.Nr DESC LIMIT 1) WHERE Id = NEW.Id; END",
    "CREATE TRIGGER visimo_counted_insert AFTER INSERT ON visimo BEGIN UPDATE person "
    "SET VisimoWyniki = (SELECT COUNT(*) FROM visimo r WHERE r.Id = NEW.Id), VisimoWniosek = (SELECT r.Wniosek "
    "FROM visimo r WHERE r.Id = NEW.Id ORDER BY r.Nr DESC LIMIT 1) WHERE Id = NEW.Id; END",
    "CREATE TRIGGER visimo_counted_delete AFTER DELETE ON visimo BEGIN UPDATE person "
    "SET VisimoWyniki = (SELECT COUNT(*) FROM visimo r WHERE r.Id = OLD.Id), VisimoWniosek = (SELECT r.Wniosek "
    "FROM visimo r WHERE r.Id = OLD.Id ORDER BY r.Nr DESC LIMIT 1) WHERE Id = OLD.Id; END",
    "CREATE TRIGGER visimo_counted_update AFTER UPDATE OF Id, Nr, Wniosek ON visimo BEGIN UPDATE person "
    "SET VisimoWyniki = (SELECT COUNT(*) FROM visimo r WHERE r.Id = OLD.Id), VisimoWniosek = (SELECT r.Wniosek "
    "FROM visimo r WHERE r.Id = OLD.Id ORDER BY r.Nr DESC LIMIT 1) WHERE Id = OLD.Id; UPDATE person "
    "SET VisimoWyniki = (SELECT COUNT(*) FROM visimo r WHERE r.Id = NEW.Id), VisimoWniosek = (SELECT r.Wniosek "
    "FROM visimo r WHERE r.Id = NEW.Id ORDER BY r.Nr DESC LIMIT 1) WHERE Id = NEW.Id; END",
    "CREATE TRIGGER fonimo_counted_insert AFTER INSERT ON fonimo BEGIN UPDATE person "
    "SET FonimoWyniki = (SELECT COUNT(*) FROM fonimo r WHERE r.Id = NEW.Id), FonimoWniosek = (SELECT r.Wniosek "
    "FROM fonimo r WHERE r.Id = NEW.Id ORDER BY r.Nr DESC LIMIT 1) WHERE Id = NEW.Id; END",
    "CREATE TRIGGER fonimo_counted_delete AFTER DELETE ON fonimo BEGIN UPDATE person "
    "SET FonimoWyniki = (SELECT COUNT(*) FROM fonimo r WHERE r.Id = OLD.Id), FonimoWniosek = (SELECT r.Wniosek "
    "FROM fonimo r WHERE r.Id = OLD.Id ORDER BY r.Nr DESC LIMIT 1) WHERE Id = OLD.Id; END",
    "CREATE TRIGGER fonimo_counted_update AFTER UPDATE OF Id, Nr, Wniosek ON fonimo BEGIN UPDATE person "
    "SET FonimoWyniki = (SELECT COUNT(*) FROM fonimo r WHERE r.Id = OLD.Id), FonimoWniosek = (SELECT r.Wniosek "
    "FROM fonimo r WHERE r.Id = OLD.Id ORDER BY r.Nr DESC LIMIT 1) WHERE Id = OLD.Id; UPDATE person "
    "SET FonimoWyniki = (SELECT COUNT(*) FROM fonimo r WHERE r.Id = NEW.Id), FonimoWniosek = (SELECT r.Wniosek "
    "FROM fonimo r WHERE r.Id = NEW.Id ORDER BY r.Nr DESC LIMIT 1) WHERE Id = NEW.Id; END",
};

// PostgreSQL triggers call a function, so one function per table serves all three events and tells
// them apart by TG_OP: an insert has no old row to recount and a delete no new one. An update
// recounts both, so a result moved from child A to child B leaves A's count and enters B's. If a
// child has Nr 1 with finding 1 and Nr 2 with finding 0, deleting Nr 2 gives count 1 and finding
// 1; deleting Nr 1 as well gives 0 and NULL. A result whose Id has no person row changes nothing.
const char* const kServerCounted[] = {
    "CREATE FUNCTION audimo_counted() RETURNS trigger LANGUAGE plpgsql AS $body$ BEGIN "
    "IF TG_OP <> 'INSERT' THEN UPDATE person SET AudimoWyniki = (SELECT COUNT(*) FROM audimo r WHERE r.Id = OLD.Id), "
    "AudimoWniosek = (SELECT r.Wniosek FROM audimo r WHERE r.Id = OLD.Id ORDER BY r.Nr DESC LIMIT 1) "
    "WHERE Id = OLD.Id; END IF; IF TG_OP <> 'DELETE' THEN UPDATE person SET AudimoWyniki = (SELECT COUNT(*) "
    "FROM audimo r WHERE r.Id = NEW.Id), AudimoWniosek = (SELECT r.Wniosek FROM audimo r WHERE r.Id = NEW.Id "
    "ORDER BY r.Nr DESC LIMIT 1) WHERE Id = NEW.Id; END IF; RETURN NULL; END $body$",
    "CREATE TRIGGER audimo_counted AFTER INSERT OR DELETE OR UPDATE OF Id, Nr, Wniosek ON audimo FOR EACH ROW "
    "EXECUTE FUNCTION audimo_counted()",
    "CREATE FUNCTION visimo_counted() RETURNS trigger LANGUAGE plpgsql AS $body$ BEGIN "
    "IF TG_OP <> 'INSERT' THEN UPDATE person SET VisimoWyniki = (SELECT COUNT(*) FROM visimo r WHERE r.Id = OLD.Id), "
    "VisimoWniosek = (SELECT r.Wniosek FROM visimo r WHERE r.Id = OLD.Id ORDER BY r.Nr DESC LIMIT 1) "
    "WHERE Id = OLD.Id; END IF; IF TG_OP <> 'DELETE' THEN UPDATE person SET VisimoWyniki = (SELECT COUNT(*) "
    "FROM visimo r WHERE r.Id = NEW.Id), VisimoWniosek = (SELECT r.Wniosek FROM visimo r WHERE r.Id = NEW.Id "
    "ORDER BY r.Nr DESC LIMIT 1) WHERE Id = NEW.Id; END IF; RETURN NULL; END $body$",
    "CREATE TRIGGER visimo_counted AFTER INSERT OR DELETE OR UPDATE OF Id, Nr, Wniosek ON visimo FOR EACH ROW "
    "EXECUTE FUNCTION visimo_counted()",
    "CREATE FUNCTION fonimo_counted() RETURNS trigger LANGUAGE plpgsql AS $body$ BEGIN "
    "IF TG_OP <> 'INSERT' THEN UPDATE person SET FonimoWyniki = (SELECT COUNT(*) FROM fonimo r WHERE r.Id = OLD.Id), "
    "FonimoWniosek = (SELECT r.Wniosek FROM fonimo r WHERE r.Id = OLD.Id ORDER BY r.Nr DESC LIMIT 1) "
    "WHERE Id = OLD.Id; END IF; IF TG_OP <> 'DELETE' THEN UPDATE person SET FonimoWyniki = (SELECT COUNT(*) "
    "FROM fonimo r WHERE r.Id = NEW.Id), FonimoWniosek = (SELECT r.Wniosek FROM fonimo r WHERE r.Id = NEW.Id "
    "ORDER BY r.Nr DESC LIMIT 1) WHERE Id = NEW.Id; END IF; RETURN NULL; END $body$",
    "CREATE TRIGGER fonimo_counted AFTER INSERT OR DELETE OR UPDATE OF Id, Nr, Wniosek ON fonimo FOR EACH ROW "
    "EXECUTE FUNCTION fonimo_counted()",
};

// Per province, sex and school, a missing value as an empty text or 0.
const char kFileGroupTable[] =
    "CREATE TABLE group_counts (Wojewodztwo TEXT NOT NULL, Plec TEXT NOT NULL, Szkola TEXT NOT NULL, "
    "SzkolaNr INTEGER NOT NULL, Kod TEXT NOT NULL, Dzieci INTEGER NOT NULL, AudimoZbadane INTEGER NOT NULL, "
    "AudimoWyniki INTEGER NOT NULL, AudimoProblem INTEGER NOT NULL, AudimoNieczytelne INTEGER NOT NULL, "
    "VisimoZbadane INTEGER NOT NULL, VisimoWyniki INTEGER NOT NULL, VisimoProblem INTEGER NOT NULL, "
    "VisimoNieczytelne INTEGER NOT NULL, FonimoZbadane INTEGER NOT NULL, FonimoWyniki INTEGER NOT NULL, "
    "FonimoProblem INTEGER NOT NULL, FonimoNieczytelne INTEGER NOT NULL, "
    "PRIMARY KEY (Wojewodztwo, Plec, Szkola, SzkolaNr, Kod))";

// The five key columns are NOT NULL because the triggers find a group by ON CONFLICT on this key,
// and NULLs in a unique key would not match each other: each child without a school number would
// open a group of its own. COALESCE therefore turns a missing SzkolaNr into 0, and such children
// share a group with those stored as 0. Three children with 2, 0 and 1 audimo results give Dzieci
// 3, AudimoZbadane 2 and AudimoWyniki 3. The column names have to equal the file table's, as one
// fill statement serves both.
const char kServerGroupTable[] =
    "CREATE TABLE group_counts (Wojewodztwo TEXT COLLATE \"C\" NOT NULL, Plec TEXT COLLATE \"C\" NOT NULL, "
    "Szkola TEXT COLLATE \"C\" NOT NULL, SzkolaNr INTEGER NOT NULL, Kod TEXT COLLATE \"C\" NOT NULL, "
    "Dzieci INTEGER NOT NULL, AudimoZbadane INTEGER NOT NULL, AudimoWyniki INTEGER NOT NULL, "
    "AudimoProblem INTEGER NOT NULL, AudimoNieczytelne INTEGER NOT NULL, VisimoZbadane INTEGER NOT NULL, "
    "VisimoWyniki INTEGER NOT NULL, VisimoProblem INTEGER NOT NULL, VisimoNieczytelne INTEGER NOT NULL, "
    "FonimoZbadane INTEGER NOT NULL, FonimoWyniki INTEGER NOT NULL, FonimoProblem INTEGER NOT NULL, "
    "FonimoNieczytelne INTEGER NOT NULL, PRIMARY KEY (Wojewodztwo, Plec, Szkola, SzkolaNr, Kod))";

// The first fill, grouped from the person rows.
const char kGroupFill[] =
    "INSERT INTO group_counts (Wojewodztwo, Plec, Szkola, SzkolaNr, Kod, Dzieci, AudimoZbadane, AudimoWyniki, "
    "AudimoProblem, AudimoNieczytelne, VisimoZbadane, VisimoWyniki, VisimoProblem, VisimoNieczytelne, FonimoZbadane, "
    "FonimoWyniki, FonimoProblem, FonimoNieczytelne) SELECT COALESCE(p.Wojewodztwo, ''), COALESCE(p.Plec, ''), "
    "COALESCE(p.Szkola, ''), COALESCE(p.SzkolaNr, 0), COALESCE(p.Kod, ''), SUM(1), "
    "SUM(CASE WHEN p.AudimoWyniki > 0 THEN 1 ELSE 0 END), SUM(COALESCE(p.AudimoWyniki, 0)), "
    "SUM(CASE WHEN p.AudimoWniosek = 1 THEN 1 ELSE 0 END), SUM(CASE WHEN p.AudimoWniosek = 2 THEN 1 ELSE 0 END), "
    "SUM(CASE WHEN p.VisimoWyniki > 0 THEN 1 ELSE 0 END), SUM(COALESCE(p.VisimoWyniki, 0)), "
    "SUM(CASE WHEN p.VisimoWniosek = 1 THEN 1 ELSE 0 END), SUM(CASE WHEN p.VisimoWniosek = 2 THEN 1 ELSE 0 END), "
    "SUM(CASE WHEN p.FonimoWyniki > 0 THEN 1 ELSE 0 END), SUM(COALESCE(p.FonimoWyniki, 0)), "
    "SUM(CASE WHEN p.FonimoWniosek = 1 THEN 1 ELSE 0 END), SUM(CASE WHEN p.FonimoWniosek = 2 THEN 1 ELSE 0 END) "
    "FROM person p GROUP BY COALESCE(p.Wojewodztwo, ''), COALESCE(p.Plec, ''), COALESCE(p.Szkola, ''), "
    "COALESCE(p.SzkolaNr, 0), COALESCE(p.Kod, '')";

// Each change of a person row takes its old contribution away from its
// group and adds its new one.
const char* const kFileGrouped[] = {
    "CREATE TRIGGER person_grouped_insert AFTER INSERT ON person BEGIN INSERT INTO group_counts (Wojewodztwo, Plec, "
    "Szkola, SzkolaNr, Kod, Dzieci, AudimoZbadane, AudimoWyniki, AudimoProblem, AudimoNieczytelne, VisimoZbadane, "
    "VisimoWyniki, VisimoProblem, VisimoNieczytelne, FonimoZbadane, FonimoWyniki, FonimoProblem, FonimoNieczytelne) "
    "VALUES (COALESCE(NEW.Wojewodztwo, ''), COALESCE(NEW.Plec, ''), COALESCE(NEW.Szkola, ''), COALESCE(NEW.SzkolaNr, "
    "0), COALESCE(NEW.Kod, ''), 1, CASE WHEN NEW.AudimoWyniki > 0 THEN 1 ELSE 0 END, COALESCE(NEW.AudimoWyniki, 0), "
    "CASE WHEN NEW.AudimoWniosek = 1 THEN 1 ELSE 0 END, CASE WHEN NEW.AudimoWniosek = 2 THEN 1 ELSE 0 END, "
    "CASE WHEN NEW.VisimoWyniki > 0 THEN 1 ELSE 0 END, COALESCE(NEW.VisimoWyniki, 0), "
    "CASE WHEN NEW.VisimoWniosek = 1 THEN 1 ELSE 0 END, CASE WHEN NEW.VisimoWniosek = 2 THEN 1 ELSE 0 END, "
    "CASE WHEN NEW.FonimoWyniki > 0 THEN 1 ELSE 0 END, COALESCE(NEW.FonimoWyniki, 0), "
    "CASE WHEN NEW.FonimoWniosek = 1 THEN 1 ELSE 0 END, CASE WHEN NEW.FonimoWniosek = 2 THEN 1 ELSE 0 END) "
    "ON CONFLICT (Wojewodztwo, Plec, Szkola, SzkolaNr, Kod) DO UPDATE "
    "SET Dzieci = group_counts.Dzieci + excluded.Dzieci, "
    "AudimoZbadane = group_counts.AudimoZbadane + excluded.AudimoZbadane, "
    "AudimoWyniki = group_counts.AudimoWyniki + excluded.AudimoWyniki, "
    "AudimoProblem = group_counts.AudimoProblem + excluded.AudimoProblem, "
    "AudimoNieczytelne = group_counts.AudimoNieczytelne + excluded.AudimoNieczytelne, "
    "VisimoZbadane = group_counts.VisimoZbadane + excluded.VisimoZbadane, "
    "VisimoWyniki = group_counts.VisimoWyniki + excluded.VisimoWyniki, "
    "VisimoProblem = group_counts.VisimoProblem + excluded.VisimoProblem, "
    "VisimoNieczytelne = group_counts.VisimoNieczytelne + excluded.VisimoNieczytelne, "
    "FonimoZbadane = group_counts.FonimoZbadane + excluded.FonimoZbadane, "
    "FonimoWyniki = group_counts.FonimoWyniki + excluded.FonimoWyniki, "
    "FonimoProblem = group_counts.FonimoProblem + excluded.FonimoProblem, "
    "FonimoNieczytelne = group_counts.FonimoNieczytelne + excluded.FonimoNieczytelne; END",
    "CREATE TRIGGER person_grouped_delete AFTER DELETE ON person BEGIN UPDATE group_counts SET Dzieci = Dzieci - 1, "
    "AudimoZbadane = AudimoZbadane - CASE WHEN OLD.AudimoWyniki > 0 THEN 1 ELSE 0 END, "
    "AudimoWyniki = AudimoWyniki - COALESCE(OLD.AudimoWyniki, 0), "
    "AudimoProblem = AudimoProblem - CASE WHEN OLD.AudimoWniosek = 1 THEN 1 ELSE 0 END, "
    "AudimoNieczytelne = AudimoNieczytelne - CASE WHEN OLD.AudimoWniosek = 2 THEN 1 ELSE 0 END, "
    "VisimoZbadane = VisimoZbadane - CASE WHEN OLD.VisimoWyniki > 0 THEN 1 ELSE 0 END, "
    "VisimoWyniki = VisimoWyniki - COALESCE(OLD.VisimoWyniki, 0), "
    "VisimoProblem = VisimoProblem - CASE WHEN OLD.VisimoWniosek = 1 THEN 1 ELSE 0 END, "
    "VisimoNieczytelne = VisimoNieczytelne - CASE WHEN OLD.VisimoWniosek = 2 THEN 1 ELSE 0 END, "
    "FonimoZbadane = FonimoZbadane - CASE WHEN OLD.FonimoWyniki > 0 THEN 1 ELSE 0 END, "
    "FonimoWyniki = FonimoWyniki - COALESCE(OLD.FonimoWyniki, 0), "
    "FonimoProblem = FonimoProblem - CASE WHEN OLD.FonimoWniosek = 1 THEN 1 ELSE 0 END, "
    "FonimoNieczytelne = FonimoNieczytelne - CASE WHEN OLD.FonimoWniosek = 2 THEN 1 ELSE 0 END "
    "WHERE Wojewodztwo = COALESCE(OLD.Wojewodztwo, '') AND Plec = COALESCE(OLD.Plec, "
    "'') AND Szkola = COALESCE(OLD.Szkola, '') AND SzkolaNr = COALESCE(OLD.SzkolaNr, 0) AND Kod = COALESCE(OLD.Kod, "
    "''); END",
    "CREATE TRIGGER person_grouped_update AFTER UPDATE OF Wojewodztwo, Plec, Szkola, SzkolaNr, Kod, AudimoWyniki, "
    "AudimoWniosek, VisimoWyniki, VisimoWniosek, FonimoWyniki, FonimoWniosek ON person BEGIN UPDATE group_counts "
    "SET Dzieci = Dzieci - 1, AudimoZbadane = AudimoZbadane - CASE WHEN OLD.AudimoWyniki > 0 THEN 1 ELSE 0 END, "
    "AudimoWyniki = AudimoWyniki - COALESCE(OLD.AudimoWyniki, 0), "
    "AudimoProblem = AudimoProblem - CASE WHEN OLD.AudimoWniosek = 1 THEN 1 ELSE 0 END, "
    "AudimoNieczytelne = AudimoNieczytelne - CASE WHEN OLD.AudimoWniosek = 2 THEN 1 ELSE 0 END, "
    "VisimoZbadane = VisimoZbadane - CASE WHEN OLD.VisimoWyniki > 0 THEN 1 ELSE 0 END, "
    "VisimoWyniki = VisimoWyniki - COALESCE(OLD.VisimoWyniki, 0), "
    "VisimoProblem = VisimoProblem - CASE WHEN OLD.VisimoWniosek = 1 THEN 1 ELSE 0 END, "
    "VisimoNieczytelne = VisimoNieczytelne - CASE WHEN OLD.VisimoWniosek = 2 THEN 1 ELSE 0 END, "
    "FonimoZbadane = FonimoZbadane - CASE WHEN OLD.FonimoWyniki > 0 THEN 1 ELSE 0 END, "
    "FonimoWyniki = FonimoWyniki - COALESCE(OLD.FonimoWyniki, 0), "
    "FonimoProblem = FonimoProblem - CASE WHEN OLD.FonimoWniosek = 1 THEN 1 ELSE 0 END, "
    "FonimoNieczytelne = FonimoNieczytelne - CASE WHEN OLD.FonimoWniosek = 2 THEN 1 ELSE 0 END "
    "WHERE Wojewodztwo = COALESCE(OLD.Wojewodztwo, '') AND Plec = COALESCE(OLD.Plec, "
    "'') AND Szkola = COALESCE(OLD.Szkola, '') AND SzkolaNr = COALESCE(OLD.SzkolaNr, 0) AND Kod = COALESCE(OLD.Kod, "
    "''); INSERT INTO group_counts (Wojewodztwo, Plec, Szkola, SzkolaNr, Kod, Dzieci, AudimoZbadane, AudimoWyniki, "
    "AudimoProblem, AudimoNieczytelne, VisimoZbadane, VisimoWyniki, VisimoProblem, VisimoNieczytelne, FonimoZbadane, "
    "FonimoWyniki, FonimoProblem, FonimoNieczytelne) VALUES (COALESCE(NEW.Wojewodztwo, ''), COALESCE(NEW.Plec, ''), "
    "COALESCE(NEW.Szkola, ''), COALESCE(NEW.SzkolaNr, 0), COALESCE(NEW.Kod, ''), 1, "
    "CASE WHEN NEW.AudimoWyniki > 0 THEN 1 ELSE 0 END, COALESCE(NEW.AudimoWyniki, 0), "
    "CASE WHEN NEW.AudimoWniosek = 1 THEN 1 ELSE 0 END, CASE WHEN NEW.AudimoWniosek = 2 THEN 1 ELSE 0 END, "
    "CASE WHEN NEW.VisimoWyniki > 0 THEN 1 ELSE 0 END, COALESCE(NEW.VisimoWyniki, 0), "
    "CASE WHEN NEW.VisimoWniosek = 1 THEN 1 ELSE 0 END, CASE WHEN NEW.VisimoWniosek = 2 THEN 1 ELSE 0 END, "
    "CASE WHEN NEW.FonimoWyniki > 0 THEN 1 ELSE 0 END, COALESCE(NEW.FonimoWyniki, 0), "
    "CASE WHEN NEW.FonimoWniosek = 1 THEN 1 ELSE 0 END, CASE WHEN NEW.FonimoWniosek = 2 THEN 1 ELSE 0 END) "
    "ON CONFLICT (Wojewodztwo, Plec, Szkola, SzkolaNr, Kod) DO UPDATE "
    "SET Dzieci = group_counts.Dzieci + excluded.Dzieci, "
    "AudimoZbadane = group_counts.AudimoZbadane + excluded.AudimoZbadane, "
    "AudimoWyniki = group_counts.AudimoWyniki + excluded.AudimoWyniki, "
    "AudimoProblem = group_counts.AudimoProblem + excluded.AudimoProblem, "
    "AudimoNieczytelne = group_counts.AudimoNieczytelne + excluded.AudimoNieczytelne, "
    "VisimoZbadane = group_counts.VisimoZbadane + excluded.VisimoZbadane, "
    "VisimoWyniki = group_counts.VisimoWyniki + excluded.VisimoWyniki, "
    "VisimoProblem = group_counts.VisimoProblem + excluded.VisimoProblem, "
    "VisimoNieczytelne = group_counts.VisimoNieczytelne + excluded.VisimoNieczytelne, "
    "FonimoZbadane = group_counts.FonimoZbadane + excluded.FonimoZbadane, "
    "FonimoWyniki = group_counts.FonimoWyniki + excluded.FonimoWyniki, "
    "FonimoProblem = group_counts.FonimoProblem + excluded.FonimoProblem, "
    "FonimoNieczytelne = group_counts.FonimoNieczytelne + excluded.FonimoNieczytelne; END",
};

// An update takes the old share out before it adds the new one, so the same code serves a child
// who changes group and one who stays. With Dzieci 5 and AudimoProblem 1, a finding going from 2
// to 1 first gives Dzieci 4 and one less in AudimoNieczytelne, then Dzieci 5 and AudimoProblem 2.
// A group whose last child leaves keeps its row with zeros. The UPDATE OF list names the columns
// the sums depend on, so a changed surname touches no group. A group row written stays locked
// until its transaction ends, so writers to the same group wait for each other.
const char* const kServerGrouped[] = {
    "CREATE FUNCTION person_grouped() RETURNS trigger LANGUAGE plpgsql AS $body$ BEGIN "
    "IF TG_OP <> 'INSERT' THEN UPDATE group_counts SET Dzieci = Dzieci - 1, "
    "AudimoZbadane = AudimoZbadane - CASE WHEN OLD.AudimoWyniki > 0 THEN 1 ELSE 0 END, "
    "AudimoWyniki = AudimoWyniki - COALESCE(OLD.AudimoWyniki, 0), "
    "AudimoProblem = AudimoProblem - CASE WHEN OLD.AudimoWniosek = 1 THEN 1 ELSE 0 END, "
    "AudimoNieczytelne = AudimoNieczytelne - CASE WHEN OLD.AudimoWniosek = 2 THEN 1 ELSE 0 END, "
    "VisimoZbadane = VisimoZbadane - CASE WHEN OLD.VisimoWyniki > 0 THEN 1 ELSE 0 END, "
    "VisimoWyniki = VisimoWyniki - COALESCE(OLD.VisimoWyniki, 0), "
    "VisimoProblem = VisimoProblem - CASE WHEN OLD.VisimoWniosek = 1 THEN 1 ELSE 0 END, "
    "VisimoNieczytelne = VisimoNieczytelne - CASE WHEN OLD.VisimoWniosek = 2 THEN 1 ELSE 0 END, "
    "FonimoZbadane = FonimoZbadane - CASE WHEN OLD.FonimoWyniki > 0 THEN 1 ELSE 0 END, "
    "FonimoWyniki = FonimoWyniki - COALESCE(OLD.FonimoWyniki, 0), "
    "FonimoProblem = FonimoProblem - CASE WHEN OLD.FonimoWniosek = 1 THEN 1 ELSE 0 END, "
    "FonimoNieczytelne = FonimoNieczytelne - CASE WHEN OLD.FonimoWniosek = 2 THEN 1 ELSE 0 END "
    "WHERE Wojewodztwo = COALESCE(OLD.Wojewodztwo, '') AND Plec = COALESCE(OLD.Plec, "
    "'') AND Szkola = COALESCE(OLD.Szkola, '') AND SzkolaNr = COALESCE(OLD.SzkolaNr, 0) AND Kod = COALESCE(OLD.Kod, "
    "''); END IF; IF TG_OP <> 'DELETE' THEN INSERT INTO group_counts (Wojewodztwo, Plec, Szkola, SzkolaNr, Kod, "
    "Dzieci, AudimoZbadane, AudimoWyniki, AudimoProblem, AudimoNieczytelne, VisimoZbadane, VisimoWyniki, "
    "VisimoProblem, VisimoNieczytelne, FonimoZbadane, FonimoWyniki, FonimoProblem, FonimoNieczytelne) "
    "VALUES (COALESCE(NEW.Wojewodztwo, ''), COALESCE(NEW.Plec, ''), COALESCE(NEW.Szkola, ''), COALESCE(NEW.SzkolaNr, "
    "0), COALESCE(NEW.Kod, ''), 1, CASE WHEN NEW.AudimoWyniki > 0 THEN 1 ELSE 0 END, COALESCE(NEW.AudimoWyniki, 0), "
    "CASE WHEN NEW.AudimoWniosek = 1 THEN 1 ELSE 0 END, CASE WHEN NEW.AudimoWniosek = 2 THEN 1 ELSE 0 END, "
    "CASE WHEN NEW.VisimoWyniki > 0 THEN 1 ELSE 0 END, COALESCE(NEW.VisimoWyniki, 0), "
    "CASE WHEN NEW.VisimoWniosek = 1 THEN 1 ELSE 0 END, CASE WHEN NEW.VisimoWniosek = 2 THEN 1 ELSE 0 END, "
    "CASE WHEN NEW.FonimoWyniki > 0 THEN 1 ELSE 0 END, COALESCE(NEW.FonimoWyniki, 0), "
    "CASE WHEN NEW.FonimoWniosek = 1 THEN 1 ELSE 0 END, CASE WHEN NEW.FonimoWniosek = 2 THEN 1 ELSE 0 END) "
    "ON CONFLICT (Wojewodztwo, Plec, Szkola, SzkolaNr, Kod) DO UPDATE "
    "SET Dzieci = group_counts.Dzieci + excluded.Dzieci, "
    "AudimoZbadane = group_counts.AudimoZbadane + excluded.AudimoZbadane, "
    "AudimoWyniki = group_counts.AudimoWyniki + excluded.AudimoWyniki, "
    "AudimoProblem = group_counts.AudimoProblem + excluded.AudimoProblem, "
    "AudimoNieczytelne = group_counts.AudimoNieczytelne + excluded.AudimoNieczytelne, "
    "VisimoZbadane = group_counts.VisimoZbadane + excluded.VisimoZbadane, "
    "VisimoWyniki = group_counts.VisimoWyniki + excluded.VisimoWyniki, "
    "VisimoProblem = group_counts.VisimoProblem + excluded.VisimoProblem, "
    "VisimoNieczytelne = group_counts.VisimoNieczytelne + excluded.VisimoNieczytelne, "
    "FonimoZbadane = group_counts.FonimoZbadane + excluded.FonimoZbadane, "
    "FonimoWyniki = group_counts.FonimoWyniki + excluded.FonimoWyniki, "
    "FonimoProblem = group_counts.FonimoProblem + excluded.FonimoProblem, "
    "FonimoNieczytelne = group_counts.FonimoNieczytelne + excluded.FonimoNieczytelne; END IF; RETURN NULL; END $body$",
    "CREATE TRIGGER person_grouped AFTER INSERT OR DELETE OR UPDATE OF Wojewodztwo, Plec, Szkola, SzkolaNr, Kod, "
    "AudimoWyniki, AudimoWniosek, VisimoWyniki, VisimoWniosek, FonimoWyniki, FonimoWniosek ON person FOR EACH ROW "
    "EXECUTE FUNCTION person_grouped()",
};

// A file is looked up by its modification time first: new files have recent
// times, so their journal rows meet in a few hot index pages, where the
// content's hash scattered them over the whole index.
const char* const kIndexes[] = {
    "DROP INDEX journal_SHA256",
    "CREATE INDEX journal_file ON journal (Zmieniony, Rozmiar, SHA256)",
    "CREATE INDEX person_school ON person (SzkolaNr, Kod)",
};

}  // namespace

// The order of the blocks is part of the step: columns and their first values, triggers on the
// results, the group table and its fill, triggers on person, indexes. The statements cannot be run
// over their own work, because ADD COLUMN, CREATE TABLE and the plain CREATE TRIGGER fail when the
// thing is already there. They rely on the caller's transaction to undo a step that stops halfway.
// A new database runs them too, with no rows yet, so that it ends with the same tables as an
// upgraded one.
QStringList version3(dialect::Engine engine) {
  // The choice is made for the triggers and the group table alone; the other texts are valid on
  // both engines. The triggers cannot be shared because SQLite holds the statements in the trigger
  // body and takes a single event per trigger, while PostgreSQL wants a separate function and lets
  // one trigger name several events. Nine file triggers on the results therefore match three
  // functions and three triggers on the server. A change of the counting rule in a later step has
  // to be written for both forms.
  const bool server = engine == dialect::Engine::PostgreSQL;
  // These come first because all that follows reads the new columns. The closing UPDATE of this
  // block stands after the ALTERs since it copies Wniosek, which holds the default 2 in every
  // older row at this point. A child with three audimo results thus gets AudimoWyniki 3 and
  // AudimoWniosek 2, and a child with none gets 0 and NULL. It also has to run before the triggers
  // on person exist: they would write to group_counts, which has not been created yet, and the
  // whole UPDATE would fail.
  QStringList out = listOf(kColumns);
  // From here on a written result recounts its child, but no later statement of this step writes a
  // result, so the triggers first work in the data pass. Judging sets Wniosek, one of the columns
  // they watch, and the person row follows. The latest finding is that of the highest Nr, not of
  // the row written last: with results Nr 1 and Nr 2 both at 2, judging Nr 1 as 0 leaves the
  // child's finding at 2 until Nr 2 is judged.
  out += server ? listOf(kServerCounted) : listOf(kFileCounted);
  // The fill sums the counts in the person rows, so it depends on the UPDATE in kColumns having
  // run. It is a plain INSERT without ON CONFLICT and needs the table just created to be empty.
  // Two children of one group, one with two audimo results and one with none, give Dzieci 2,
  // AudimoZbadane 1, AudimoWyniki 2 and AudimoNieczytelne 1. The three Problem columns start at 0,
  // because no result has a finding other than 2 yet. With no person rows, GROUP BY yields no
  // groups and the table stays empty.
  out << QString::fromUtf8(server ? kServerGroupTable : kFileGroupTable) << QString::fromUtf8(kGroupFill);
  // These triggers keep differences, not recounts, so they are right only if the sums they start
  // from are right; that is why the fill stands before them and no person row changes in between.
  // When the data pass turns a child's latest finding from 2 to 1, the trigger on the result
  // updates person, and that update fires this one: AudimoNieczytelne falls by one and
  // AudimoProblem rises by one. The chain ends there, since nothing here writes back to person or
  // to the results.
  out += server ? listOf(kServerGrouped) : listOf(kFileGrouped);
  // The journal and its index journal_SHA256 must come from version 2, as version 1 makes neither;
  // DROP INDEX has no IF EXISTS here, so a database without that index stops the step. The new
  // index serves a search by Zmieniony, or by Zmieniony with Rozmiar, but a search by SHA256 alone
  // cannot use it as a range. Version 4 drops person_school again, yet its line stays, since a
  // released step is not edited: a new database makes the index and loses it one step later.
  out += listOf(kIndexes);
  // The list holds 27 statements for a file (10, 9, 2, 3 and 3 from the blocks above) and 23 for a
  // server (10, 6, 2, 2 and 3). Each entry is one whole statement, even where a trigger or
  // function body has semicolons inside, so whoever runs the list must pass each entry on
  // undivided and never split the text at semicolons. The findings are still the default 2 once
  // these have run; the pass the step table asks for replaces them with judged ones.
  return out;
}

}  // namespace schema::frozen
