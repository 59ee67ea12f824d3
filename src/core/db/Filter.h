#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// One condition of a filter text: Field = 'value' (whole value) or
// Field = 'value*' (every value beginning with it).
struct FilterCondition {
  QString field;
  QString value;  // without the closing "*" of a prefix
  bool prefix = false;
};

// Parses "Field = 'text' AND Field = 'text*'" (a quote inside a value is
// written twice). An empty or blank text gives no condition. Throws DbError
// naming the fault when the text is malformed.
QList<FilterCondition> parseFilter(const QString& text);

// The smallest text greater than every text that begins with `prefix`, so
// that "begins with" becomes the index range [prefix, successor). Empty when
// no such bound exists (an empty prefix matches everything).
QString prefixSuccessor(const QString& prefix);

// Adds the SQL of one condition on `column`, already case-folded in `value`
// as the column is: "= ?" for a whole value, else the index range
// ">= ? AND < ?" of prefixSuccessor, never LIKE, so no character of the value
// is special. Values are bound, in order.
void addMatch(const QString& column, const QString& value, bool prefix, QStringList& sql, QVariantList& values);
