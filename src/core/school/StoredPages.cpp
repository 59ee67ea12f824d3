/*
 * Fills a page on its first request and answers repeats from a bounded cache.
 */
#include "school/StoredPages.h"

#include "school/PageStore.h"

namespace school {

StoredPages::StoredPages(std::shared_ptr<const PageStore> store, int keptFilled)
    : store_(std::move(store)), kept_(keptFilled) {}

int StoredPages::pageCount() const { return store_->pageCount(); }

reports::ReportPage StoredPages::page(int index) {
  if (const reports::ReportPage* kept = kept_.object(index)) return *kept;
  QString error;
  std::optional<reports::ReportPage> page = filler_.fill(store_->page(index), &error);
  ++filled_;
  auto* made = new reports::ReportPage(page ? std::move(*page) : reports::ReportPage());
  // The cache owns `made` once it is inserted and deletes it at once when its limit is 0, so the
  // answer is copied first.
  const reports::ReportPage copy = *made;
  kept_.insert(index, made);
  return copy;
}

}  // namespace school
