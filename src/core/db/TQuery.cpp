#include "db/TQuery.h"

#include "db/DbConnection.h"

int TQuery::exec(const QString& sql, const QVariant& parameter) {
  sql_ = sql;
  const int changed = db_.execute(sql_, {parameter});
  // The table objects re-check their rows whatever the statement touched.
  db_.changed();
  return changed;
}
