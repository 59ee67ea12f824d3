#include "db/TDM.h"

#include "db/BackgroundCounter.h"
#include "db/Schema.h"

TDM::TDM(const QString& databasePath) : TDM(databasePath, DbConnection::kDefaultBusyTimeoutMs) {}

TDM::TDM(const QString& databasePath, int busyTimeoutMs, DbConnection::Access access)
    : TDM(std::make_unique<DbConnection>(databasePath, busyTimeoutMs, access), busyTimeoutMs) {}

TDM::TDM(std::unique_ptr<DbConnection> db, int busyTimeoutMs)
    : db_(std::move(db)),
      PersonTable(*db_, schema::person()),
      AudimoTable(*db_, schema::audimo(), &PersonTable),
      VisimoTable(*db_, schema::visimo(), &PersonTable),
      FonimoTable(*db_, schema::fonimo(), &PersonTable) {
  // A file counts a search in a few milliseconds on the window's own
  // connection; a server's count is a round trip and its work, made
  // elsewhere while the window shows the first rows.
  if (db_->engine() == dialect::Engine::PostgreSQL) {
    counter_ = std::make_unique<BackgroundCounter>(db_->path(), busyTimeoutMs);
    PersonTable.setBackgroundCounter(counter_.get());
  }
}

// The slots release whatever records they still hold.
TDM::~TDM() = default;

TTable& TDM::resultTable(screening::System system) { return *table(QLatin1String(screening::describe(system).table)); }

TTable* TDM::table(const QString& name) {
  for (TTable* t : {&PersonTable, &AudimoTable, &VisimoTable, &FonimoTable})
    if (t->tableName() == name) return t;
  return nullptr;
}
