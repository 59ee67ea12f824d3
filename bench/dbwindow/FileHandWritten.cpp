/*
 * Answers the benchmark's person searches and result lookups from an SQLite file with plain SQL,
 * and picks the file or the server implementation by the form of the address. A query takes its
 * handle from statement(), which prepares each distinct SQL text once and keeps it, then sets a
 * Done guard, binds its values and steps. personConditions() builds the WHERE text and its values
 * in matching order, for this class and the server one alike. The handles belong to the object and
 * end with it.
 */
#include <sqlite3.h>

#include <stdexcept>
#include <vector>

#include "HandWritten.h"
#include "db/Filter.h"

// The hand-written queries on a file, through the sqlite3 C API. Each
// statement is reset once read, so that it holds no read transaction open
// between the answers (one kept open would spare it the file locks and hide
// other writers' rows).
class FileHandWritten : public HandWritten {
 public:
  explicit FileHandWritten(const QString& path);
  ~FileHandWritten() override;
  FileHandWritten(const FileHandWritten&) = delete;
  FileHandWritten& operator=(const FileHandWritten&) = delete;

  QString personList(const QString& pesel, const QString& imie, const QString& nazwisko, int rows, int* count) override;
  QString lastPersons(int rows) override;
  int resultsOf(const QString& id) override;
  void begin() override;
  void end() override;

 private:
  sqlite3_stmt* statement(const QString& sql);
  void exec(const char* sql);
  sqlite3* db_ = nullptr;
  std::vector<std::pair<QString, sqlite3_stmt*>> statements_;
};

namespace {

void bind(sqlite3_stmt* s, int i, const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  // SQLITE_TRANSIENT makes SQLite copy the bytes: utf8 is gone when this function returns, and the
  // statement is stepped later.
  sqlite3_bind_text(s, i, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

// Resets a statement when its answer has been read.
struct Done {
  sqlite3_stmt* s;
  ~Done() { sqlite3_reset(s); }
};

QString column(sqlite3_stmt* s, int i) {
  return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)), sqlite3_column_bytes(s, i));
}

}  // namespace

FileHandWritten::FileHandWritten(const QString& path) {
  if (sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    throw std::runtime_error("cannot open the database");
}

FileHandWritten::~FileHandWritten() {
  // The statements go first: sqlite3_close refuses a connection that still has unfinalized ones.
  for (auto& s : statements_) sqlite3_finalize(s.second);
  sqlite3_close(db_);
}

void FileHandWritten::exec(const char* sql) {
  if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db_));
}

// A plain BEGIN takes no lock yet; the first SELECT after it starts the snapshot that the others
// share until end(). Calls do not nest: SQLite rejects a BEGIN inside a transaction.
void FileHandWritten::begin() { exec("BEGIN"); }

void FileHandWritten::end() { exec("COMMIT"); }

sqlite3_stmt* FileHandWritten::statement(const QString& sql) {
  for (auto& s : statements_)
    if (s.first == sql) {
      // A reset keeps the old values, so they are cleared here; a placeholder left unbound then
      // reads as NULL and not as the last search's text.
      sqlite3_clear_bindings(s.second);
      return s.second;
    }
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &s, nullptr) != SQLITE_OK)
    throw std::runtime_error(sqlite3_errmsg(db_));
  statements_.emplace_back(sql, s);
  return s;
}

QString FileHandWritten::personList(const QString& pesel, const QString& imie, const QString& nazwisko, int rows,
                                    int* count) {
  const auto [where, values] = personConditions(pesel, imie, nazwisko, [](int) { return QStringLiteral("?"); });
  if (count != nullptr) {
    sqlite3_stmt* c = statement(QStringLiteral("SELECT COUNT(*) FROM person") + where);
    const Done done{c};
    for (int i = 0; i < values.size(); ++i) bind(c, i + 1, values[i]);
    sqlite3_step(c);
    *count = sqlite3_column_int(c, 0);
  }

  sqlite3_stmt* s = statement(QStringLiteral("SELECT Id, PESEL, Imie, Nazwisko FROM person") + where +
                              QStringLiteral(" ORDER BY Id LIMIT ?"));
  const Done done{s};
  for (int i = 0; i < values.size(); ++i) bind(s, i + 1, values[i]);
  // The row limit follows the condition values: two prefixes give four values, so it is
  // placeholder 5; with no prefix it is placeholder 1.
  sqlite3_bind_int(s, static_cast<int>(values.size()) + 1, rows);
  QString first;
  QStringList seen;
  while (sqlite3_step(s) == SQLITE_ROW) {
    seen << column(s, 0) + column(s, 1) + column(s, 2) + column(s, 3);
    if (first.isEmpty()) first = column(s, 0);
  }
  return first;
}

QString FileHandWritten::lastPersons(int rows) {
  sqlite3_stmt* s = statement(QStringLiteral("SELECT Id, PESEL, Imie, Nazwisko FROM person ORDER BY Id DESC LIMIT ?"));
  const Done done{s};
  sqlite3_bind_int(s, 1, rows);
  QString last;
  // Id runs downwards, so the first row has the highest Id; the others are stepped through without
  // being kept. An empty table gives a null string.
  while (sqlite3_step(s) == SQLITE_ROW)
    if (last.isEmpty()) last = column(s, 0);
  return last;
}

int FileHandWritten::resultsOf(const QString& id) {
  int total = 0;
  for (const char* table : {"audimo", "visimo", "fonimo"}) {
    sqlite3_stmt* c = statement(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Id = ?").arg(QLatin1String(table)));
    const Done counted{c};
    bind(c, 1, id);
    sqlite3_step(c);
    total += sqlite3_column_int(c, 0);
    sqlite3_stmt* s = statement(
        QStringLiteral("SELECT Id, DataBad FROM %1 WHERE Id = ? ORDER BY Nr LIMIT 12").arg(QLatin1String(table)));
    const Done listed{s};
    bind(s, 1, id);
    while (sqlite3_step(s) == SQLITE_ROW) column(s, 1);
  }
  return total;
}

PersonConditions personConditions(const QString& pesel, const QString& imie, const QString& nazwisko,
                                  QString (*mark)(int)) {
  PersonConditions out;
  const std::pair<const char*, QString> conditions[] = {
      {"PESELFold", pesel}, {"ImieFold", imie}, {"NazwiskoFold", nazwisko}};
  for (const auto& [column, prefix] : conditions) {
    if (prefix.isEmpty()) continue;
    out.where += out.where.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ");
    // The count is taken before this column's values are added, so its marks are n + 1 and n + 2.
    // With pesel "9" and nazwisko "w", PESELFold gets marks 1 and 2, imie is skipped, and
    // NazwiskoFold gets 3 and 4.
    const int n = static_cast<int>(out.values.size());
    out.where += QStringLiteral("%1 >= %2 AND %1 < %3").arg(QLatin1String(column), mark(n + 1), mark(n + 2));
    out.values << prefix << prefixSuccessor(prefix);
  }
  return out;
}

// Defined in ServerHandWritten.cpp and declared by hand here, so the two signatures have to change
// together.
std::unique_ptr<HandWritten> openServerHandWritten(const QString& address);

std::unique_ptr<HandWritten> HandWritten::open(const QString& database) {
  if (database.startsWith(QLatin1String("postgresql://"))) return openServerHandWritten(database);
  return std::make_unique<FileHandWritten>(database);
}
