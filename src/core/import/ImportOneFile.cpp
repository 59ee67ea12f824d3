#include "import/ImportOneFile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <new>

#include "catalogue/Catalogue.h"
#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/Storing.h"
#include "results/FormatCode.h"
#include "results/LineFault.h"
#include "results/Parsers.h"
#include "results/ResultFile.h"

namespace {

using catalogue::Message;

template <typename Result>
using Parse = bool (*)(TPerson&, Result&, const QString&);
template <typename Result>
using Store = StoreOutcome (*)(DbConnection&, const TPerson&, const Result&, const FileOrigin*);

// What the steps after the format code need besides the line.
struct FileContext {
  const QString* dateText = nullptr;   // null: read from the file
  const FileOrigin* origin = nullptr;  // null: no journal row
  StoreOutcome* store = nullptr;
  QString* message = nullptr;  // receives the text of the error box the caller shows
};

void tell(const FileContext& context, Message message) {
  if (context.message != nullptr) *context.message = catalogue::message(message);
}
template <typename Result>
using Make = std::unique_ptr<Result> (RecordMaker::*)();

// The steps after the format code, the same for the three systems.
template <typename Result>
ImportResult importAs(DbConnection& db, RecordMaker& maker, Make<Result> make, Parse<Result> parse, Store<Result> store,
                      const QString& line, const QString& fileName, const FileContext& context, QString* detail) {
  std::unique_ptr<TPerson> person;
  std::unique_ptr<Result> result;
  try {
    person = maker.person();
    result = (maker.*make)();
  } catch (const std::bad_alloc&) {
    tell(context, Message::MemoryAllocError);
    return ImportResult::NoMemory;
  }

  if (!parse(*person, *result, line)) {
    tell(context, Message::WrongFileFormat);
    // A line refused for a character no program writes says which and where.
    if (const QString fault = lineCharacterFault(line); !fault.isEmpty() && context.message != nullptr)
      *context.message += QLatin1Char('\n') + fault.left(1).toUpper() + fault.mid(1) + QLatin1Char('.');
    return ImportResult::WrongFormat;
  }
  result->DataBad = context.dateText != nullptr ? *context.dateText : fileDateText(fileName);
  StoreOutcome outcome = store(db, *person, *result, context.origin);
  ImportResult imported = ImportResult::Imported;
  if (!outcome.stored) {
    if (detail != nullptr) *detail = outcome.reason;
    // A group the server undid is done again by the batch, and a person
    // another station holds is waited for and stored again: no failure of
    // this file.
    const bool again = outcome.failureCode == DbError::kAborted || outcome.failureCode == DbError::kPersonBusy;
    if (!(again && db.inTransaction())) tell(context, Message::DataInsertError);
    imported = ImportResult::StoreFailed;
  } else if (outcome.receipt.alreadyStored) {
    imported = ImportResult::AlreadyStored;
  }
  if (context.store != nullptr) *context.store = std::move(outcome);
  return imported;
}

bool parseAudimo(TPerson& p, TAudimo& r, const QString& line) { return ParseAudimoLine(p, r, line); }

// Recognises the system by the format code and imports the line as its result.
ImportResult importLine(DbConnection& db, const QString& firstLine, const QString& fileName, const FileContext& context,
                        RecordMaker& maker, QString* detail) {
  const QString code = formatCode(firstLine);
  if (code == QLatin1String("KS"))
    return importAs<TAudimo>(db, maker, &RecordMaker::audimo, parseAudimo, storeAudimo, firstLine, fileName, context,
                             detail);
  if (code == QLatin1String("KW"))
    return importAs<TVisimo>(db, maker, &RecordMaker::visimo, ParseVisimoLine, storeVisimo, firstLine, fileName,
                             context, detail);
  if (code == QLatin1String("KM"))
    return importAs<TFonimo>(db, maker, &RecordMaker::fonimo, ParseFonimoLine, storeFonimo, firstLine, fileName,
                             context, detail);
  tell(context, Message::WrongFileFormat);
  return ImportResult::WrongFormat;
}

RecordMaker& defaultMaker() {
  static RecordMaker maker;
  return maker;
}

}  // namespace

ImportResult importOneFile(DbConnection& db, const QString& firstLine, const QString& fileName, QString* detail,
                           QString* message) {
  return importOneFile(db, firstLine, fileName, defaultMaker(), detail, message);
}

ImportResult importOneFile(DbConnection& db, const QString& firstLine, const QString& fileName, RecordMaker& maker,
                           QString* detail, QString* message) {
  FileContext context;
  context.message = message;
  return importLine(db, firstLine, fileName, context, maker, detail);
}

ImportResult importOneFile(DbConnection& db, const ResultFileStart& start, const QString& fileName, RecordMaker* maker,
                           QString* detail, StoreOutcome* store, QString* message) {
  const FileOrigin origin = originOf(start, fileName);
  return importLine(db, start.firstLine, fileName, FileContext{&start.dateText, &origin, store, message},
                    maker != nullptr ? *maker : defaultMaker(), detail);
}

FileOrigin originOf(const ResultFileStart& start, const QString& fileName) {
  // No cache across calls: a thread_local QString is destroyed at a thread's
  // end after MinGW's emulated TLS has freed its storage, which corrupts the
  // heap of the Windows build when a batch's thread ends.
  const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
  FileOrigin o;
  o.name = slash < 0 ? fileName : fileName.mid(slash + 1);
  o.folder = QDir::toNativeSeparators(QFileInfo(fileName).absolutePath());
  // The bytes read, which the result is stored from: the file may have been
  // written to since its stamp was taken.
  o.size = start.size;
  o.modified = utcIsoText(start.stamp.modifiedMs);
  o.sha256 = start.sha256;
  o.earlierSha256 = start.earlierSha256;
  o.firstLine = start.firstLine;
  o.prefixSha256 = [kept = start.start, fileName](qint64 bytes) { return sha256OfStart(kept, fileName, bytes); };
  return o;
}
