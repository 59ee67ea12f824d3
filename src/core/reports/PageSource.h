#pragma once

#include <QList>

#include "reports/ReportPage.h"

namespace reports {

// The pages of a document, each made when it is asked for: a preview asks
// for those it shows, printing and saving for one page after another, so a
// document of many pages is never held whole.
class PageSource {
 public:
  virtual ~PageSource() = default;
  virtual int pageCount() const = 0;
  // The page numbered `index`, from 0. May throw std::runtime_error (its
  // text in Polish) when the page cannot be made.
  virtual ReportPage page(int index) = 0;
};

// Pages made beforehand.
class ListedPages final : public PageSource {
 public:
  explicit ListedPages(QList<ReportPage> pages) : pages_(std::move(pages)) {}
  int pageCount() const override { return static_cast<int>(pages_.size()); }
  ReportPage page(int index) override { return pages_.at(index); }

 private:
  QList<ReportPage> pages_;
};

}  // namespace reports
