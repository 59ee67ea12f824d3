#include "import/ImportOneFile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <new>

#include "catalogue/Catalogue.h"
#include "db/DbError.h"
#include "db/Storing.h"
#include "db/TDM.h"
#include "results/FormatCode.h"
#include "results/LineFault.h"
#include "results/Parsers.h"
#include "results/ResultFile.h"

namespace {

using catalogue::Message;

template <typename Result>
using Parse = bool (*)(TPerson&, Result&, const QString&);
template <typename Result>
using Store = bool (*)(TDM&, TPerson&, const Result&, QString*, const FileOrigin*, StoreReceipt*);

// What the steps after the format code need besides the line.
struct FileContext {
  const QString* dateText = nullptr;   // null: read from the file
  const FileOrigin* origin = nullptr;  // null: no journal row
  StoreReceipt* receipt = nullptr;
  QString* message = nullptr;  // receives the text of the error box the caller shows
};

void tell(const FileContext& context, Message message) {
  if (context.message != nullptr) *context.message = catalogue::message(message);
}
template <typename Result>
using Make = std::unique_ptr<Result> (RecordMaker::*)();

// The steps after the format code, the same for the three systems.
template <typename Result>
ImportResult importAs(TDM& dm, std::unique_ptr<Result>& slot, RecordMaker& maker, Make<Result> make,
                      Parse<Result> parse, Store<Result> store, const QString& line, const QString& fileName,
                      const FileContext& context, QString* detail) {
  // Records left by an earlier action are released before new ones take their place.
  dm.currentPerson.reset();
  slot.reset();
  try {
    dm.currentPerson = maker.person();
    slot = (maker.*make)();
  } catch (const std::bad_alloc&) {
    // A record that was created stays in its slot until the next import replaces it.
    tell(context, Message::MemoryAllocError);
    return ImportResult::NoMemory;
  }

  ImportResult outcome = ImportResult::Imported;
  if (!parse(*dm.currentPerson, *slot, line)) {
    tell(context, Message::WrongFileFormat);
    // A line refused for a character no program writes says which and where.
    if (const QString fault = lineCharacterFault(line); !fault.isEmpty() && context.message != nullptr)
      *context.message += QLatin1Char('\n') + fault.left(1).toUpper() + fault.mid(1) + QLatin1Char('.');
    outcome = ImportResult::WrongFormat;
  } else {
    slot->DataBad = context.dateText != nullptr ? *context.dateText : fileDateText(fileName);
    StoreReceipt receipt;
    if (!store(dm, *dm.currentPerson, *slot, detail, context.origin, &receipt)) {
      // A group the server undid is done again by the batch, and a person
      // another station holds is waited for and stored again: no failure of
      // this file.
      const bool again = receipt.failureCode == DbError::kAborted || receipt.failureCode == DbError::kPersonBusy;
      if (!(again && dm.inTransaction())) tell(context, Message::DataInsertError);
      outcome = ImportResult::StoreFailed;
    } else if (receipt.alreadyStored) {
      outcome = ImportResult::AlreadyStored;
    }
    if (context.receipt != nullptr) *context.receipt = receipt;
  }
  dm.currentPerson.reset();
  slot.reset();
  return outcome;
}

bool parseAudimo(TPerson& p, TAudimo& r, const QString& line) { return ParseAudimoLine(p, r, line); }

// Recognises the system by the format code and imports the line as its result.
ImportResult importLine(TDM& dm, const QString& firstLine, const QString& fileName, const FileContext& context,
                        RecordMaker& maker, QString* detail) {
  const QString code = formatCode(firstLine);
  if (code == QLatin1String("KS"))
    return importAs<TAudimo>(dm, dm.currentAudimo, maker, &RecordMaker::audimo, parseAudimo, storeAudimo, firstLine,
                             fileName, context, detail);
  if (code == QLatin1String("KW"))
    return importAs<TVisimo>(dm, dm.currentVisimo, maker, &RecordMaker::visimo, ParseVisimoLine, storeVisimo, firstLine,
                             fileName, context, detail);
  if (code == QLatin1String("KM"))
    return importAs<TFonimo>(dm, dm.currentFonimo, maker, &RecordMaker::fonimo, ParseFonimoLine, storeFonimo, firstLine,
                             fileName, context, detail);
  tell(context, Message::WrongFileFormat);
  return ImportResult::WrongFormat;
}

RecordMaker& defaultMaker() {
  static RecordMaker maker;
  return maker;
}

}  // namespace

ImportResult importOneFile(TDM& dm, const QString& firstLine, const QString& fileName, QString* detail,
                           QString* message) {
  return importOneFile(dm, firstLine, fileName, defaultMaker(), detail, message);
}

ImportResult importOneFile(TDM& dm, const QString& firstLine, const QString& fileName, RecordMaker& maker,
                           QString* detail, QString* message) {
  FileContext context;
  context.message = message;
  return importLine(dm, firstLine, fileName, context, maker, detail);
}

ImportResult importOneFile(TDM& dm, const ResultFileStart& start, const QString& fileName, RecordMaker* maker,
                           QString* detail, StoreReceipt* receipt, QString* message) {
  const FileOrigin origin = originOf(start, fileName);
  return importLine(dm, start.firstLine, fileName, FileContext{&start.dateText, &origin, receipt, message},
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
