#pragma once

#include <QSemaphore>
#include <QStringList>
#include <QThread>
#include <atomic>

#include "import/BatchImport.h"

Q_DECLARE_METATYPE(BoxKind)

// Runs one batch import on a thread of its own, with a data module opened
// there (a database connection belongs to the thread that made it), so the
// window keeps repainting and moving while the files are read and stored.
// The window hears of each file's progress and of each box to show by
// signals; the batch waits for the window's acknowledgement of a box
// (boxAnswered) before it goes on, having committed its stores before it
// asked, so no write lock is held while the operator reads the box.
class BatchImportWorker final : public QThread {
  Q_OBJECT

 public:
  BatchImportWorker(const QString& databasePath, const QStringList& paths, QObject* parent = nullptr);
  // Abandons a batch still running (stopped after the file in hand, its
  // boxes no longer waited for) and waits for its thread.
  ~BatchImportWorker() override;
  BatchImportWorker(const BatchImportWorker&) = delete;
  BatchImportWorker& operator=(const BatchImportWorker&) = delete;

  // Ends the batch before its next file; what is stored stays stored, every
  // later file stays where it is. Boxes are still asked for and waited on.
  void stop();
  // The window has shown the box of the last boxAsked: the batch goes on.
  void boxAnswered();

  // Once finished: what the batch did, or the error that kept it from
  // running (the database could not be opened), empty when it ran.
  const BatchCounts& counts() const { return counts_; }
  const QString& failure() const { return failure_; }

  // How stores are grouped; set before start().
  std::optional<BatchGrouping> grouping;  // none: the database's own

 Q_SIGNALS:
  void progressed(int index);
  // A box to show; the batch waits until boxAnswered().
  void boxAsked(BoxKind kind, const QString& text);

 protected:
  void run() override;

 private:
  void ask(BoxKind kind, const QString& text);

  QString databasePath_;
  QStringList paths_;
  BatchCounts counts_;
  QString failure_;
  QSemaphore answered_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> abandoned_{false};
};
