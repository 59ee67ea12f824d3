#pragma once

#include <QString>
#include <memory>

#include "db/Storing.h"
#include "results/Records.h"
#include "results/ResultFile.h"

class DbConnection;

// How the import of one result line ended.
enum class ImportResult {
  Imported,       // person and result stored
  WrongFormat,    // unknown format code, or the parser rejected the line
  NoMemory,       // a record could not be created
  StoreFailed,    // the database refused the records
  AlreadyStored,  // the same file's result is stored already; nothing written
};

// Creates the records of one import. Each call may throw std::bad_alloc;
// tests give their own to see what a failed allocation leaves behind.
class RecordMaker {
 public:
  virtual ~RecordMaker() = default;
  virtual std::unique_ptr<TPerson> person() { return std::make_unique<TPerson>(); }
  virtual std::unique_ptr<TAudimo> audimo() { return std::make_unique<TAudimo>(); }
  virtual std::unique_ptr<TVisimo> visimo() { return std::make_unique<TVisimo>(); }
  virtual std::unique_ptr<TFonimo> fonimo() { return std::make_unique<TFonimo>(); }
};

// Imports the first line of a result file: recognises the system by the
// format code, makes fresh records, parses the line, stamps the result with
// the file's date and stores both; the records go when it answers. Shows
// nothing: `message`, when given, receives the catalogue's text of the error
// box the caller shows for a failure (left as it is when there is none); the
// file is neither read nor deleted here. `detail`, when given, receives the
// database's reason of a failed store.
ImportResult importOneFile(DbConnection& db, const QString& firstLine, const QString& fileName,
                           QString* detail = nullptr, QString* message = nullptr);
ImportResult importOneFile(DbConnection& db, const QString& firstLine, const QString& fileName, RecordMaker& maker,
                           QString* detail = nullptr, QString* message = nullptr);
// The same for a file read with readResultFileStart() (opened once for its
// first line, date and content): the store writes the file's journal row, or
// finds the file stored already (AlreadyStored). `maker` null: the ordinary
// records; `store`, when given, receives how the store ended (untouched when
// no store was tried).
ImportResult importOneFile(DbConnection& db, const ResultFileStart& start, const QString& fileName,
                           RecordMaker* maker = nullptr, QString* detail = nullptr, StoreOutcome* store = nullptr,
                           QString* message = nullptr);

// The journal's account of a file read by readResultFileStart().
FileOrigin originOf(const ResultFileStart& start, const QString& fileName);
