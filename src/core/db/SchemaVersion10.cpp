// Version 10: the server keeps its counts per statement, not per row. Each
// result row written made its person row be counted again and the person's
// group be taken out of the counts and put back, three statements run by
// the server per row; a station sending a group of 500 results in one
// statement paid them 500 times. The triggers now read the rows a
// statement wrote (its transition tables) and count each person, and each
// group, once. A person whose counted values did not change is not written,
// and a group whose counts did not change is not written either. The file
// keeps its row triggers: they run in the program itself. A writer that
// stores many results of its persons at once may count them itself, once,
// after the last: with the setting orbanta.counting at 'later' for its
// transaction, the result triggers leave the person rows alone. Its
// statements may run again.

#include "db/SchemaSteps.h"

namespace schema::frozen {
namespace {

const char* const kGroupKey = "Wojewodztwo, Plec, Szkola, SzkolaNr, Kod";
const char* const kCounted =
    "Dzieci, AudimoZbadane, AudimoWyniki, AudimoProblem, AudimoNieczytelne, VisimoZbadane, VisimoWyniki, "
    "VisimoProblem, VisimoNieczytelne, FonimoZbadane, FonimoWyniki, FonimoProblem, FonimoNieczytelne";

// What each of the person rows of `table` adds to its group's counts
// (`sign` "-": takes away), with the group's key.
QString groupShares(const char* table, const char* sign) {
  QString shares = QStringLiteral(
                       "SELECT COALESCE(x.Wojewodztwo, '') AS Wojewodztwo, COALESCE(x.Plec, '') AS Plec, "
                       "COALESCE(x.Szkola, '') AS Szkola, COALESCE(x.SzkolaNr, 0) AS SzkolaNr, "
                       "COALESCE(x.Kod, '') AS Kod, %1 1 AS Dzieci")
                       .arg(QLatin1String(sign));
  for (const char* system : {"Audimo", "Visimo", "Fonimo"})
    shares += QStringLiteral(
                  ", %2 CASE WHEN x.%1Wyniki > 0 THEN 1 ELSE 0 END AS %1Zbadane, "
                  "%2 COALESCE(x.%1Wyniki, 0) AS %1Wyniki, "
                  "%2 CASE WHEN x.%1Wniosek = 1 THEN 1 ELSE 0 END AS %1Problem, "
                  "%2 CASE WHEN x.%1Wniosek = 2 THEN 1 ELSE 0 END AS %1Nieczytelne")
                  .arg(QLatin1String(system), QLatin1String(sign));
  return shares + QStringLiteral(" FROM %1 x").arg(QLatin1String(table));
}

// Adds what the statement changed to the counts of each group in one
// statement: the rows it wrote count in, the rows it replaced or deleted
// count out, and a group whose counts come out unchanged (a person updated
// without a change to what is counted) is not written.
QString regrouped(const QString& shares) {
  const QStringList counted = QString::fromLatin1(kCounted).split(QStringLiteral(", "));
  QStringList sums, changed, set;
  for (const QString& c : counted) {
    sums << QStringLiteral("SUM(%1)").arg(c);
    changed << QStringLiteral("SUM(%1) <> 0").arg(c);
    set << QStringLiteral("%1 = group_counts.%1 + excluded.%1").arg(c);
  }
  return QStringLiteral(
             "INSERT INTO group_counts (%1, %2) SELECT %1, %3 FROM (%4) d GROUP BY %1 HAVING %5 "
             "ON CONFLICT (%1) DO UPDATE SET %6;")
      .arg(QLatin1String(kGroupKey), QLatin1String(kCounted), sums.join(QStringLiteral(", ")), shares,
           changed.join(QStringLiteral(" OR ")), set.join(QStringLiteral(", ")));
}

// Counts each person whose results `ids` names again, from its rows.
QString recounted(const QString& table, const QString& prefix, const QString& ids) {
  return QStringLiteral(
             "UPDATE person p SET %2Wyniki = c.n, %2Wniosek = c.last FROM (SELECT i.Id, "
             "(SELECT COUNT(*) FROM %1 r WHERE r.Id = i.Id) AS n, "
             "(SELECT r.Wniosek FROM %1 r WHERE r.Id = i.Id ORDER BY r.Nr DESC LIMIT 1) AS last "
             "FROM (%3) i) c WHERE p.Id = c.Id AND (p.%2Wyniki IS DISTINCT FROM c.n OR p.%2Wniosek IS DISTINCT FROM "
             "c.last);")
      .arg(table, prefix, ids);
}

// The three triggers `name`_insert, _delete and _update of `table`, each
// calling `function` with the transition tables of its event.
QStringList statementTriggers(const QString& table, const QString& name, const QString& function) {
  return {QStringLiteral("CREATE OR REPLACE TRIGGER %1_insert AFTER INSERT ON %2 REFERENCING NEW TABLE AS added "
                         "FOR EACH STATEMENT EXECUTE FUNCTION %3()")
              .arg(name, table, function),
          QStringLiteral("CREATE OR REPLACE TRIGGER %1_delete AFTER DELETE ON %2 REFERENCING OLD TABLE AS removed "
                         "FOR EACH STATEMENT EXECUTE FUNCTION %3()")
              .arg(name, table, function),
          QStringLiteral("CREATE OR REPLACE TRIGGER %1_update AFTER UPDATE ON %2 REFERENCING OLD TABLE AS removed "
                         "NEW TABLE AS added FOR EACH STATEMENT EXECUTE FUNCTION %3()")
              .arg(name, table, function)};
}

}  // namespace

QStringList version10(dialect::Engine engine) {
  if (engine != dialect::Engine::PostgreSQL) return {};
  QStringList out;
  for (const char* name : {"audimo", "visimo", "fonimo"}) {
    const QString table = QLatin1String(name);
    const QString prefix = table.left(1).toUpper() + table.mid(1);
    out << QStringLiteral("DROP TRIGGER IF EXISTS %1_counted ON %1").arg(table)
        << QStringLiteral("DROP FUNCTION IF EXISTS %1_counted()").arg(table)
        << QStringLiteral(
               "CREATE OR REPLACE FUNCTION %1_recounted() RETURNS trigger LANGUAGE plpgsql AS $body$ BEGIN "
               "IF current_setting('orbanta.counting', true) = 'later' THEN RETURN NULL; END IF; "
               "IF TG_OP = 'INSERT' THEN %2 ELSIF TG_OP = 'DELETE' THEN %3 ELSE %4 END IF; RETURN NULL; END $body$")
               .arg(table, recounted(table, prefix, QStringLiteral("SELECT DISTINCT Id FROM added")),
                    recounted(table, prefix, QStringLiteral("SELECT DISTINCT Id FROM removed")),
                    recounted(table, prefix, QStringLiteral("SELECT Id FROM added UNION SELECT Id FROM removed")));
    out << statementTriggers(table, table + QStringLiteral("_counted"), table + QStringLiteral("_recounted"));
  }
  out << QStringLiteral("DROP TRIGGER IF EXISTS person_grouped ON person")
      << QStringLiteral("DROP FUNCTION IF EXISTS person_grouped()")
      << QStringLiteral(
             "CREATE OR REPLACE FUNCTION person_regrouped() RETURNS trigger LANGUAGE plpgsql AS $body$ BEGIN "
             "IF TG_OP = 'INSERT' THEN %1 ELSIF TG_OP = 'DELETE' THEN %2 ELSE %3 END IF; RETURN NULL; END $body$")
             .arg(regrouped(groupShares("added", "")), regrouped(groupShares("removed", "-")),
                  regrouped(groupShares("added", "") + QStringLiteral(" UNION ALL ") + groupShares("removed", "-")));
  out << statementTriggers(QStringLiteral("person"), QStringLiteral("person_grouped"),
                           QStringLiteral("person_regrouped"));
  return out;
}

}  // namespace schema::frozen
