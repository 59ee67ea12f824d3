#include <gtest/gtest.h>

#include <QSqlError>

#include "db/DbError.h"
#include "db/Dialect.h"

namespace {

QSqlError serverError(const char* state) {
  return QSqlError(QStringLiteral("driver"), QStringLiteral("database"), QSqlError::StatementError,
                   QLatin1String(state));
}

// What the program makes of the server's states: only a full disk reads as
// one; the server short of memory or of room in its lock table refuses the
// work as well, in its own words.
TEST(ServerErrors, EachStateIsTheFailureItNames) {
  const struct {
    const char* state;
    int code;
  } cases[] = {
      {"53100", DbError::kFull},
      {"53200", DbError::kNoResources},
      {"53300", DbError::kNoResources},
      {"53400", DbError::kNoResources},
      {"40P01", DbError::kAborted},
      {"40001", DbError::kAborted},
      {"55P03", DbError::kBusy},
      {"08006", DbError::kConnectionLost},
      {"57P01", DbError::kConnectionLost},
      {"", DbError::kConnectionLost},
      {"23505", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    const int code = dialect::errorCode(dialect::Engine::PostgreSQL, serverError(c.state));
    EXPECT_EQ(code, c.code);
  }
  // A server short of resources stops a batch as a full disk does.
  EXPECT_TRUE(DbError::isRefusalCode(DbError::kNoResources));
}

}  // namespace
