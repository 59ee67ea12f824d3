#pragma once

#include <QCache>
#include <memory>

#include "reports/PageSource.h"
#include "school/BatchReports.h"

namespace school {

class PageStore;

// A school's report pages filled from their examinations in a store when
// asked for, with the last few kept filled: what a preview, a printer or a
// PDF asks for one page after another or a screenful at a time.
class StoredPages final : public reports::PageSource {
 public:
  explicit StoredPages(std::shared_ptr<const PageStore> store, int keptFilled = 8);

  int pageCount() const override;
  // The page filled from its examination; blank where it cannot be filled
  // (the store holds only pages that could). Throws std::runtime_error when
  // the store cannot be read.
  reports::ReportPage page(int index) override;

  // How many pages have been filled so far.
  int filled() const { return filled_; }

 private:
  std::shared_ptr<const PageStore> store_;
  PageFiller filler_;
  QCache<int, reports::ReportPage> kept_;
  int filled_ = 0;
};

}  // namespace school
