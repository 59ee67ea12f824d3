#include "school/Choice.h"

#include <algorithm>

#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/Filter.h"
#include "db/Schema.h"
#include "db/SearchFilter.h"
#include "reports/Vocabulary.h"
#include "results/ScreeningSystem.h"

namespace school {

namespace {

// The code whose name is `text`, or the text as a code when it is one
// character; a letter no table names chooses nobody, so it is refused as an
// unknown name is.
std::optional<QString> codeOf(const QString& text, std::optional<QString> (*name)(QChar)) {
  const QString trimmed = text.trimmed();
  if (trimmed.size() == 1) {
    const QString code = reports::upperCasedLetters(trimmed);
    if (!name(code.at(0))) return std::nullopt;
    return code;
  }
  for (char16_t c = u'A'; c <= u'Z'; ++c) {
    const std::optional<QString> n = name(QChar(c));
    if (n && n->compare(trimmed, Qt::CaseInsensitive) == 0) return QString(QChar(c));
  }
  return std::nullopt;
}

// A letter code field compared as the reports read it: its first character, a to z upper-cased.
void addLetterCode(QStringList& sql, QVariantList& values, const QString& column, const QString& code) {
  sql << QStringLiteral("UPPER(SUBSTR(%1, 1, 1)) = ?").arg(column);
  values << code;
}

}  // namespace

std::optional<QString> schoolKindCode(const QString& text) { return codeOf(text, reports::schoolKindName); }
std::optional<QString> provinceCode(const QString& text) { return codeOf(text, reports::provinceName); }

Condition personCondition(const Choice& choice, const QString& alias) {
  const QString p = alias + QLatin1Char('.');
  QStringList sql;
  QVariantList values;

  if (choice.bySelection) {
    if (choice.ids.isEmpty()) {
      sql << QStringLiteral("1 = 0");
    } else {
      QStringList marks;
      for (const QString& id : choice.ids) {
        marks << QStringLiteral("?");
        values << id;
      }
      sql << p + QStringLiteral("Id IN (%1)").arg(marks.join(QLatin1Char(',')));
    }
  }

  // The search as the window's person table runs it: each text a case-folded
  // "begins with" range on its folded column.
  const TableDef& def = schema::person();
  for (const FilterCondition& c : parseFilter(personSearchFilter(choice.pesel, choice.imie, choice.nazwisko))) {
    addMatch(p + def.foldColumns.value(c.field), schema::fold(c.value), c.prefix, sql, values);
  }

  if (!choice.szkola.isEmpty()) {
    const std::optional<QString> code = schoolKindCode(choice.szkola);
    if (!code) throw DbError(QStringLiteral("Nieznany rodzaj szkoły \u201E%1\u201D.").arg(choice.szkola));
    addLetterCode(sql, values, p + QStringLiteral("Szkola"), *code);
  }
  if (choice.szkolaNr) {
    sql << p + QStringLiteral("SzkolaNr = ?");
    values << *choice.szkolaNr;
  }
  if (!choice.kod.isEmpty()) {
    sql << p + QStringLiteral("Kod = ?");
    values << choice.kod;
  }
  if (!choice.wojewodztwo.isEmpty()) {
    const std::optional<QString> code = provinceCode(choice.wojewodztwo);
    if (!code) throw DbError(QStringLiteral("Nieznane województwo \u201E%1\u201D.").arg(choice.wojewodztwo));
    addLetterCode(sql, values, p + QStringLiteral("Wojewodztwo"), *code);
  }

  if (choice.byDate()) {
    // Only children with a result inside the range.
    QStringList any;
    for (const screening::System s : screening::kSystems) {
      const Condition d = dateCondition(choice, QStringLiteral("r"));
      any << QStringLiteral("EXISTS (SELECT 1 FROM %1 r WHERE r.Id = %2Id AND %3)")
                 .arg(QLatin1String(screening::describe(s).table), p, d.sql);
      values += d.values;
    }
    sql << QStringLiteral("(%1)").arg(any.join(QStringLiteral(" OR ")));
  }
  return {sql.join(QStringLiteral(" AND ")), values};
}

Condition dateCondition(const Choice& choice, const QString& alias) {
  if (!choice.byDate()) return {};
  const QString column = alias + QStringLiteral(".DataBad");
  // Dates are stored as YYYY-MM-DD, so text order is date order; the closed
  // bounds also keep out a date that could not be read ("ERROR").
  const QString from = choice.from.isValid() ? choice.from.toString(Qt::ISODate) : QStringLiteral("0000-01-01");
  const QString to = choice.to.isValid() ? choice.to.toString(Qt::ISODate) : QStringLiteral("9999-12-31");
  return {QStringLiteral("%1 >= ? AND %1 <= ?").arg(column), {from, to}};
}

Condition allOf(const QList<Condition>& conditions) {
  QStringList sql;
  Condition all;
  for (const Condition& c : conditions) {
    if (c.sql.isEmpty()) continue;
    sql << c.sql;
    all.values += c.values;
  }
  all.sql = sql.join(QStringLiteral(" AND "));
  return all;
}

QString whereClause(const Condition& condition) {
  return condition.sql.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition.sql;
}

bool choosesByGroupOnly(const Choice& choice) {
  return !choice.bySelection && !choice.byDate() &&
         parseFilter(personSearchFilter(choice.pesel, choice.imie, choice.nazwisko)).isEmpty();
}

QList<Choice> inParts(const Choice& choice) {
  if (!choice.bySelection || choice.ids.size() <= kIdsPerPart) return {choice};
  QStringList ids = choice.ids;
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  QList<Choice> parts;
  for (qsizetype at = 0; at < ids.size(); at += kIdsPerPart) {
    Choice part = choice;
    part.ids = ids.mid(at, kIdsPerPart);
    parts << std::move(part);
  }
  return parts;
}

QStringList chosenIds(DbConnection& db, const Choice& choice, std::optional<int> atMost) {
  QStringList ids;
  // The parts see one state of the tables.
  DbConnection::ReadTogether together(db);
  for (const Choice& part : inParts(choice)) {
    if (atMost && ids.size() >= *atMost) break;
    Condition c = personCondition(part, QStringLiteral("p"));
    QString limit;
    if (atMost) {
      limit = QStringLiteral(" LIMIT ?");
      c.values << static_cast<int>(*atMost - ids.size());
    }
    db.forEachRow(QStringLiteral("SELECT p.Id FROM person p%1 ORDER BY p.Id%2").arg(whereClause(c), limit), c.values,
                  [&](const QVariantList& row) { ids << row.value(0).toString(); });
  }
  return ids;
}

}  // namespace school
