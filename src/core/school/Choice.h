#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

class DbConnection;

// Which children a piece of work for a school covers. Every criterion given
// must hold; none at all chooses every child. The database window and
// orbanta-cli fill the same fields, so both choose the same children.
namespace school {

struct Choice {
  // The person grid's selection: these Ids only (when `bySelection`).
  bool bySelection = false;
  QStringList ids;
  // The database window's search texts, read as its search reads them.
  QString pesel, imie, nazwisko;
  // The school: kind (a letter code or its name), number, postal code.
  QString szkola;
  std::optional<int> szkolaNr;
  QString kod;
  // The province: a letter code or its name.
  QString wojewodztwo;
  // Examined on these days (DataBad), both included; an invalid date leaves that side open.
  // Results outside the range are left out, and so are the children with none inside it.
  QDate from, to;

  bool byDate() const { return from.isValid() || to.isValid(); }
};

// A piece of SQL with the values bound to its placeholders, in order.
struct Condition {
  QString sql;  // empty: no condition
  QVariantList values;
};

// The conditions joined by AND (empty ones left out), their values in order.
Condition allOf(const QList<Condition>& conditions);
// " WHERE " and the condition, or nothing for an empty one.
QString whereClause(const Condition& condition);

// The letter code a kind of school or province is chosen by: the text itself
// upper-cased when it is one character, else the code whose name it is (any
// letter case); nullopt for a code the report's table does not hold and for a
// name no code has.
std::optional<QString> schoolKindCode(const QString& text);
std::optional<QString> provinceCode(const QString& text);

// The conditions on the person table (under `alias`) for every criterion but
// the dates. Throws DbError for a kind of school or province that is no code
// or name. Never holds a value of the choice: each is bound, every Id of a
// selection too: a larger selection is run in parts (inParts).
Condition personCondition(const Choice& choice, const QString& alias);

// Ids of a grid selection one statement binds at most: the engines take a
// few tens of thousands of bound values (SQLite 32,766, the server 65,535),
// and a selection may hold every child.
inline constexpr qsizetype kIdsPerPart = 2000;
// The same choice in parts that choose no child twice and together choose the
// same children: the choice itself unless it is by a selection of more than
// kIdsPerPart Ids; else one choice per run of that many of its distinct Ids
// in the grid's order, so the parts' children come in that order too.
QList<Choice> inParts(const Choice& choice);

// The condition on a result table's DataBad (under `alias`); empty when no date is given.
Condition dateCondition(const Choice& choice, const QString& alias);

// Whether the choice takes whole groups of children (every child, or by
// school, province): nothing but the kind, number and postal code of the
// school and the province, so that counts kept per group answer for it.
bool choosesByGroupOnly(const Choice& choice);

// The chosen children's Ids in the person grid's order; with `atMost`, no
// more than that many. A selection of any size.
QStringList chosenIds(DbConnection& db, const Choice& choice, std::optional<int> atMost = std::nullopt);

}  // namespace school
