#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include "DatabaseSnapshot.h"
#include "ResultFileGenerator.h"

// What the generated files promise, and the checks of a database against it.
// Failures are reported as GoogleTest failures naming the file or person.
class StoredResultsCheck {
 public:
  void add(const benchgen::Batch& batch);
  const benchgen::ResultFile* fileByName(const QString& name) const;
  int fileCount() const { return int(files_.size()); }

  struct Outcome {
    int onDiskOnly = 0;          // file still there, result not stored
    int storedAndOnDisk = 0;     // file still there although its result is stored
    int storedOnly = 0;          // file deleted, result stored
    int lost = 0;                // file deleted, result not stored
    QHash<int, int> rowsPerPid;  // how many result rows carry each file's PID
  };

  // After any number of interrupted imports: the database is sound; every
  // result row is one of the generated results with every value right (only
  // its Nr may differ, as files may be imported again); no person row lacks
  // its results; each counter equals its person's number of results, whose
  // Nr are exactly 1..counter; and no file is gone without its result stored.
  Outcome checkAfterCrashes(const DatabaseSnapshot& db, const QSet<QString>& filesOnDisk) const;

  // After one uninterrupted import, in name order, of the batch alone into an
  // empty database: the tables hold exactly the rows the batch promises.
  static void checkExact(const DatabaseSnapshot& db, const benchgen::Batch& batch);

 private:
  QHash<int, benchgen::ResultFile> files_;  // by PID
  QHash<QString, int> pidByName_;
  QHash<QString, benchgen::Person> persons_;  // by Id
};
