// Version 11: the server adds a transaction's changes to the counts per
// group once, as it commits, every group in the order of its key. The
// person rows' statement trigger raised each group's row at once, so a
// transaction held the rows of its children's groups in the order it met
// them, and batches of several stations storing children of the same
// schools in other orders closed circles of waits the server broke by
// undoing one of them. The trigger now writes what the statement changed
// per group into group_counts_pending under the transaction's id, a row
// of the transaction's own that nobody else waits for; the first such
// statement of a transaction puts it into group_counts_due, whose deferred
// trigger runs at the commit and adds the transaction's rows to the
// counts in one statement, group after group in key order. Two commits
// meeting on the same groups then take them in the same order, and one
// waits for the other instead of both for each other. A transaction that
// reads the counts sees them as they were before its own writes. The file
// has one writer at a time and keeps its row triggers. Its statements may
// run again.

#include "db/SchemaSteps.h"

namespace schema::frozen {
namespace {

const char* const kKey = "Wojewodztwo, Plec, Szkola, SzkolaNr, Kod";
const char* const kCounted =
    "Dzieci, AudimoZbadane, AudimoWyniki, AudimoProblem, AudimoNieczytelne, VisimoZbadane, VisimoWyniki, "
    "VisimoProblem, VisimoNieczytelne, FonimoZbadane, FonimoWyniki, FonimoProblem, FonimoNieczytelne";

QStringList counted() { return QString::fromLatin1(kCounted).split(QStringLiteral(", ")); }

// "SUM(c) AS c, ..." over the counted columns, and "SUM(c) <> 0 OR ...".
QString sums() {
  QStringList out;
  for (const QString& c : counted()) out << QStringLiteral("SUM(%1) AS %1").arg(c);
  return out.join(QStringLiteral(", "));
}

QString anyChanged() {
  QStringList out;
  for (const QString& c : counted()) out << QStringLiteral("SUM(%1) <> 0").arg(c);
  return out.join(QStringLiteral(" OR "));
}

// What each person row of `table` adds to its group's counts (`sign` "-":
// takes away), with the group's key.
QString shares(const char* table, const char* sign) {
  QString out = QStringLiteral(
                    "SELECT COALESCE(x.Wojewodztwo, '') AS Wojewodztwo, COALESCE(x.Plec, '') AS Plec, "
                    "COALESCE(x.Szkola, '') AS Szkola, COALESCE(x.SzkolaNr, 0) AS SzkolaNr, "
                    "COALESCE(x.Kod, '') AS Kod, %1 1 AS Dzieci")
                    .arg(QLatin1String(sign));
  for (const char* system : {"Audimo", "Visimo", "Fonimo"})
    out += QStringLiteral(
               ", %2 CASE WHEN x.%1Wyniki > 0 THEN 1 ELSE 0 END AS %1Zbadane, "
               "%2 COALESCE(x.%1Wyniki, 0) AS %1Wyniki, "
               "%2 CASE WHEN x.%1Wniosek = 1 THEN 1 ELSE 0 END AS %1Problem, "
               "%2 CASE WHEN x.%1Wniosek = 2 THEN 1 ELSE 0 END AS %1Nieczytelne")
               .arg(QLatin1String(system), QLatin1String(sign));
  return out + QStringLiteral(" FROM %1 x").arg(QLatin1String(table));
}

// The statement's change per group, kept for the commit; a group whose
// counts come out unchanged is not written.
QString pending(const QString& shares) {
  return QStringLiteral(
             "INSERT INTO group_counts_pending (Tx, %1, %2) SELECT txid_current(), %1, %3 FROM (%4) d GROUP BY %1 "
             "HAVING %5;")
      .arg(QLatin1String(kKey), QLatin1String(kCounted), sums(), shares, anyChanged());
}

QString tables() {
  QString columns;
  for (const QString& c : counted()) columns += QStringLiteral(", %1 INTEGER NOT NULL").arg(c);
  return QStringLiteral(
             "CREATE TABLE IF NOT EXISTS group_counts_pending (Tx BIGINT NOT NULL, Wojewodztwo TEXT COLLATE \"C\" NOT "
             "NULL, Plec TEXT COLLATE \"C\" NOT NULL, Szkola TEXT COLLATE \"C\" NOT NULL, SzkolaNr INTEGER NOT NULL, "
             "Kod TEXT COLLATE \"C\" NOT NULL%1)")
      .arg(columns);
}

// Adds the committing transaction's changes to the counts: one statement,
// its groups taken in key order.
QString applied() {
  QStringList set;
  for (const QString& c : counted()) set << QStringLiteral("%1 = group_counts.%1 + excluded.%1").arg(c);
  return QStringLiteral(
             "CREATE OR REPLACE FUNCTION group_counts_applied() RETURNS trigger LANGUAGE plpgsql AS $body$ BEGIN "
             "WITH d AS (DELETE FROM group_counts_pending WHERE Tx = NEW.Tx RETURNING *) "
             "INSERT INTO group_counts (%1, %2) SELECT %1, %3 FROM d GROUP BY %1 HAVING %4 ORDER BY %1 "
             "ON CONFLICT (%1) DO UPDATE SET %5; "
             "DELETE FROM group_counts_due WHERE Tx = NEW.Tx; RETURN NULL; END $body$")
      .arg(QLatin1String(kKey), QLatin1String(kCounted), sums(), anyChanged(), set.join(QStringLiteral(", ")));
}

// The person rows' trigger: the statement's changes kept for the commit,
// and the transaction due to apply them, once.
QString regrouped() {
  return QStringLiteral(
             "CREATE OR REPLACE FUNCTION person_regrouped() RETURNS trigger LANGUAGE plpgsql AS $body$ BEGIN "
             "IF TG_OP = 'INSERT' THEN %1 ELSIF TG_OP = 'DELETE' THEN %2 ELSE %3 END IF; "
             "IF FOUND AND current_setting('orbanta.regrouped', true) IS DISTINCT FROM txid_current()::text THEN "
             "INSERT INTO group_counts_due (Tx) VALUES (txid_current()) ON CONFLICT (Tx) DO NOTHING; "
             "PERFORM set_config('orbanta.regrouped', txid_current()::text, true); "
             "END IF; RETURN NULL; END $body$")
      .arg(pending(shares("added", "")), pending(shares("removed", "-")),
           pending(shares("added", "") + QStringLiteral(" UNION ALL ") + shares("removed", "-")));
}

}  // namespace

QStringList version11(dialect::Engine engine) {
  if (engine != dialect::Engine::PostgreSQL) return {};
  return {tables(),
          QStringLiteral("CREATE INDEX IF NOT EXISTS group_counts_pending_tx ON group_counts_pending (Tx)"),
          QStringLiteral("CREATE TABLE IF NOT EXISTS group_counts_due (Tx BIGINT PRIMARY KEY)"),
          applied(),
          QStringLiteral("DROP TRIGGER IF EXISTS group_counts_due_applied ON group_counts_due"),
          QStringLiteral("CREATE CONSTRAINT TRIGGER group_counts_due_applied AFTER INSERT ON group_counts_due "
                         "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION group_counts_applied()"),
          regrouped()};
}

}  // namespace schema::frozen
