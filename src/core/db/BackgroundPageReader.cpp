#include "db/BackgroundPageReader.h"

#include <exception>
#include <utility>

#include "db/DbConnection.h"

namespace {

QList<QVariantList> readRows(DbConnection& db, const PageRequest& r) {
  KeysetPageReader reader(db, *r.def, r.detail);
  reader.setRange(r.range);
  reader.setConditions(r.conditions);
  reader.setFiltered(r.filtered);
  return reader.rowsNear(r.anchor, r.direction, r.skip, r.count, r.fields);
}

// Reads on `db`, made first when there is none; a failure drops it (made
// afresh for the next read: the server may be back) and says why in `error`.
QList<QVariantList> readOnce(std::unique_ptr<DbConnection>& db, const QString& path, int busyTimeoutMs,
                             const PageRequest& request, QString& error) {
  try {
    if (!db) db = std::make_unique<DbConnection>(path, busyTimeoutMs, DbConnection::Access::ReadOnly);
    return readRows(*db, request);
  } catch (const std::exception& e) {
    error = QString::fromUtf8(e.what());
  } catch (...) {
  }
  db.reset();
  // A failure without words still says that the read failed.
  if (error.isEmpty()) error = QStringLiteral("Nieznany błąd");
  return {};
}

}  // namespace

BackgroundPageReader::BackgroundPageReader(QString databasePath, int busyTimeoutMs, Done done)
    : path_(std::move(databasePath)),
      busyTimeoutMs_(busyTimeoutMs),
      done_(std::move(done)),
      work_(std::make_unique<tasks::LatestRequestWork<PageRequest>>(
          [this](const auto& next, const tasks::WorkControl& control) { readAll(next, control); })) {}

// Waits for a read under way; its rows and any request waiting are dropped.
BackgroundPageReader::~BackgroundPageReader() { work_.reset(); }

void BackgroundPageReader::read(PageRequest request) { work_->submit(std::move(request)); }

void BackgroundPageReader::readAll(const tasks::LatestRequestWork<PageRequest>::Next& next,
                                   const tasks::WorkControl& control) const {
  // The connection is made, used and closed on the work's thread only, as
  // Qt's database drivers require.
  std::unique_ptr<DbConnection> db;
  while (std::optional<PageRequest> taken = next()) {
    const PageRequest& request = *taken;
    const bool kept = db != nullptr;
    QString error;
    QList<QVariantList> rows = readOnce(db, path_, busyTimeoutMs_, request, error);
    if (!error.isEmpty() && kept) {
      // The kept connection may have ended meanwhile (the server restarted,
      // an idle session ended): once more on a new one.
      error.clear();
      rows = readOnce(db, path_, busyTimeoutMs_, request, error);
    }
    // Dropped once the reader is being destroyed, so `this` is still there.
    control.deliver([this, rows = std::move(rows), error]() mutable { done_(std::move(rows), error); });
  }
}
