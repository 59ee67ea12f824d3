// The hand-written queries on a server, through libpq: each statement
// prepared once and run with PQexecPrepared, one round trip each.

#include <libpq-fe.h>

#include <QHash>
#include <memory>
#include <stdexcept>
#include <vector>

#include "HandWritten.h"

namespace {

QString dollar(int n) { return QStringLiteral("$%1").arg(n); }

// Every query goes through run(), which takes the SQL text and its values and hands back an owned
// PGresult, or throws with libpq's message. Values travel as text in both directions.
class ServerHandWritten : public HandWritten {
 public:
  explicit ServerHandWritten(const QString& address) : db_(PQconnectdb(address.toUtf8().constData())) {
    if (PQstatus(db_) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(db_));
  }
  ~ServerHandWritten() override { PQfinish(db_); }
  ServerHandWritten(const ServerHandWritten&) = delete;
  ServerHandWritten& operator=(const ServerHandWritten&) = delete;

  QString personList(const QString& pesel, const QString& imie, const QString& nazwisko, int rows,
                     int* count) override {
    const PersonConditions c = personConditions(pesel, imie, nazwisko, dollar);
    if (count != nullptr) {
      const Result r = run(QStringLiteral("SELECT COUNT(*) FROM person") + c.where, c.values);
      *count = QByteArray(PQgetvalue(r.get(), 0, 0)).toInt();
    }
    // The row limit is appended after the condition values, and its mark is the new length: two
    // prefixes give four values, so the text ends in LIMIT $5.
    QStringList values = c.values;
    values << QString::number(rows);
    const Result r = run(QStringLiteral("SELECT Id, PESEL, Imie, Nazwisko FROM person") + c.where +
                             QStringLiteral(" ORDER BY Id LIMIT ") + dollar(static_cast<int>(values.size())),
                         values);
    QStringList seen;
    for (int i = 0; i < PQntuples(r.get()); ++i) seen << text(r, i, 0) + text(r, i, 1) + text(r, i, 2) + text(r, i, 3);
    return PQntuples(r.get()) > 0 ? text(r, 0, 0) : QString();
  }

  QString lastPersons(int rows) override {
    const Result r = run(QStringLiteral("SELECT Id, PESEL, Imie, Nazwisko FROM person ORDER BY Id DESC LIMIT $1"),
                         {QString::number(rows)});
    return PQntuples(r.get()) > 0 ? text(r, 0, 0) : QString();
  }

  int resultsOf(const QString& id) override {
    int total = 0;
    for (const char* table : {"audimo", "visimo", "fonimo"}) {
      const Result c = run(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Id = $1").arg(QLatin1String(table)), {id});
      total += QByteArray(PQgetvalue(c.get(), 0, 0)).toInt();
      const Result s =
          run(QStringLiteral("SELECT Id, DataBad FROM %1 WHERE Id = $1 ORDER BY Nr LIMIT 12").arg(QLatin1String(table)),
              {id});
      for (int i = 0; i < PQntuples(s.get()); ++i) text(s, i, 1);
    }
    return total;
  }

  void begin() override {}
  void end() override {}
  long roundTrips() const override { return roundTrips_; }

 private:
  using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

  // Copies the field, so the QString outlives the result it came from. A NULL field has length 0
  // and comes out empty.
  static QString text(const Result& r, int row, int column) {
    return QString::fromUtf8(PQgetvalue(r.get(), row, column), PQgetlength(r.get(), row, column));
  }

  // The first use of a text costs two round trips, preparing and running, and later uses one.
  // Values are kept out of the text, so a search with other prefixes in the same fields reuses its
  // statement.
  Result run(const QString& sql, const QStringList& values) {
    auto it = names_.constFind(sql);
    if (it == names_.cend()) {
      // The map's size before the insert numbers the name: s0, s1 and so on. Entries are never
      // removed, so no name comes twice on this connection.
      const QByteArray name = "s" + QByteArray::number(names_.size());
      // No parameter types are given, so the server infers them from the query, the LIMIT value
      // included.
      const Result prepared(PQprepare(db_, name.constData(), sql.toUtf8().constData(), 0, nullptr), &PQclear);
      ++roundTrips_;
      if (PQresultStatus(prepared.get()) != PGRES_COMMAND_OK) throw std::runtime_error(PQerrorMessage(db_));
      it = names_.insert(sql, name);
    }
    // These arrays must live until PQexecPrepared returns, as params holds only pointers into
    // them. With no lengths passed, libpq reads each value as zero-terminated text, which
    // constData() provides.
    std::vector<QByteArray> utf8;
    std::vector<const char*> params;
    for (const QString& v : values) utf8.push_back(v.toUtf8());
    for (const QByteArray& v : utf8) params.push_back(v.constData());
    Result r(PQexecPrepared(db_, it->constData(), static_cast<int>(params.size()), params.data(), nullptr, nullptr, 0),
             &PQclear);
    ++roundTrips_;
    // A SELECT without matches is still PGRES_TUPLES_OK, with zero rows. A statement that returns
    // no row set, such as a plain INSERT, would throw here.
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK) throw std::runtime_error(PQerrorMessage(db_));
    return r;
  }

  PGconn* db_;
  QHash<QString, QByteArray> names_;
  long roundTrips_ = 0;
};

}  // namespace

std::unique_ptr<HandWritten> openServerHandWritten(const QString& address) {
  return std::make_unique<ServerHandWritten>(address);
}
