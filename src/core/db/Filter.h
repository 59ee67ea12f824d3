#pragma once

#include <QList>
#include <QString>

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
