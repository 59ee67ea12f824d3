#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>

#include "reports/ReportPage.h"
#include "school/Examinations.h"

class DbConnection;

namespace school {
class PageStore;
}
class TAudimoRaport;
class TVisimoRaport;
class TFonimoRaport;

namespace school {

// Fills the page of a stored result with the report form of its system, the
// form the single report uses; one reused form per system.
class PageFiller {
 public:
  PageFiller();
  ~PageFiller();
  PageFiller(const PageFiller&) = delete;
  PageFiller& operator=(const PageFiller&) = delete;

  // The filled page, or the reason it cannot be filled in *error.
  std::optional<reports::ReportPage> fill(const Examination& e, QString* error);

 private:
  TAudimoRaport& formOf(const TAudimo&) { return *audimo_; }
  TVisimoRaport& formOf(const TVisimo&) { return *visimo_; }
  TFonimoRaport& formOf(const TFonimo&) { return *fonimo_; }

  std::unique_ptr<TAudimoRaport> audimo_;
  std::unique_ptr<TVisimoRaport> visimo_;
  std::unique_ptr<TFonimoRaport> fonimo_;
};

struct BatchOptions {
  QList<System> systems{System::Hearing, System::Vision, System::Speech};  // in the order each child's pages come
  bool allResults = false;  // every result instead of each system's latest
};

// A result whose page could not be filled.
struct BatchFailure {
  QString id;
  QString name;  // first name and surname
  System system = System::Hearing;
  std::int32_t nr = 0;
  QString reason;
};
// "Id (first name surname), słuch nr 3: reason"
QString failureText(const BatchFailure& failure);

struct Batch {
  QList<reports::ReportPage> pages;  // child by child in the grid's order, then by system, then by number
  QList<BatchFailure> failures;      // in the same order
};

// The chosen children's report pages. `progress` is told (filled, total)
// as the pages are filled. Throws DbError when the database fails.
Batch buildBatch(DbConnection& db, const Choice& choice, const BatchOptions& options,
                 const std::function<void(int, int)>& progress = {});

struct BatchHooks {
  std::function<void(int filled, int total)> progress;     // after each page filled
  std::function<bool()> stopRequested;                     // asked before each result read and each page filled
  std::function<void(const reports::ReportPage&)> filled;  // each page filled, in the pages' order
};

// The pages of buildBatch kept as the examinations they are filled from: the
// chosen results are read into the opened `store`, each filled once to find
// those that cannot be (they go to *failures, in the same order), and the
// store's pages are set to the others. Nothing but the store's places is held
// per page. Answers false, with no pages set, when stopRequested answered
// true. Throws DbError when the database fails, std::runtime_error when the
// store cannot be written.
bool collectBatch(DbConnection& db, const Choice& choice, const BatchOptions& options, PageStore& store,
                  QList<BatchFailure>* failures, const BatchHooks& hooks = {});

}  // namespace school
