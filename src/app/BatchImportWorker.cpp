/*
 * Runs importBatch on its own thread, with hooks that emit signals, read stop_ and block in ask()
 * on answered_ until boxAnswered() or the destructor releases it.
 */
#include "BatchImportWorker.h"

#include <exception>

#include "db/DbConnection.h"

BatchImportWorker::BatchImportWorker(const QString& databasePath, const QStringList& paths, QObject* parent)
    : QThread(parent), databasePath_(databasePath), paths_(paths) {
  // A queued signal to the window's thread copies its arguments, which needs their types
  // registered.
  qRegisterMetaType<BoxKind>();
}

BatchImportWorker::~BatchImportWorker() {
  // Set before stop(), which releases a waiting ask() only when it finds this flag; in the other
  // order wait() could block forever.
  abandoned_ = true;
  stop();
  wait();
}

void BatchImportWorker::stop() {
  stop_ = true;
  // A box of an abandoned batch is answered by nobody.
  if (abandoned_) answered_.release();
}

void BatchImportWorker::boxAnswered() { answered_.release(); }

void BatchImportWorker::ask(BoxKind kind, const QString& text) {
  if (abandoned_) return;
  Q_EMIT boxAsked(kind, text);
  answered_.acquire();
}

void BatchImportWorker::run() {
  try {
    // Its own connection, made and closed on this thread.
    DbConnection db(databasePath_, DbConnection::kDefaultBusyTimeoutMs);
    BatchHooks hooks;
    hooks.progress = [this](int index) { Q_EMIT progressed(index); };
    hooks.box = [this](BoxKind kind, const QString& text) { ask(kind, text); };
    hooks.stopRequested = [this] { return stop_.load(); };
    counts_ = importBatch(db, paths_, hooks, grouping);
  } catch (const std::exception& e) {
    failure_ = QString::fromUtf8(e.what());
  }
}
