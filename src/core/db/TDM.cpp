/*
 * Each constructor ends in the one taking an opened connection, which the object then owns until
 * it is destroyed.
 */
#include "db/TDM.h"

TDM::TDM(const QString& databasePath) : TDM(databasePath, DbConnection::kDefaultBusyTimeoutMs) {}

TDM::TDM(const QString& databasePath, int busyTimeoutMs, DbConnection::Access access)
    : TDM(std::make_unique<DbConnection>(databasePath, busyTimeoutMs, access)) {}

TDM::TDM(std::unique_ptr<DbConnection> db, int /*busyTimeoutMs*/) : db_(std::move(db)) {}

TDM::~TDM() = default;
