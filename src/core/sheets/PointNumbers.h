#pragma once

#include <QString>

// libxlsxwriter writes every number of a workbook (cells, column widths,
// dates, chart figures) with the C library's printf, in the C library's
// LC_NUMERIC. A program that follows the user's regional settings (Qt's
// application object does on Unix) has that set to the user's: under Polish
// settings "82,5", which no spreadsheet reads as a number. The platform's
// means of writing numbers with a point for one thread only, without
// touching the rest of the program, are kept here.
namespace sheets {

class PointNumbers {
 public:
  PointNumbers();
  ~PointNumbers();
  PointNumbers(const PointNumbers&) = delete;
  PointNumbers& operator=(const PointNumbers&) = delete;

  // While a Use lives, the thread that made it writes numbers with a point;
  // at its end the thread writes them as before. Uses nest.
  class Use {
   public:
    explicit Use(const PointNumbers& numbers);
    ~Use();
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

   private:
    void* previous_ = nullptr;  // the thread's locale before, where the platform has thread locales
  };

 private:
  void* locale_ = nullptr;  // the C library's numbers over the other settings as they were
};

// Empty when the C library writes numbers with a point on the calling thread
// now; else why a workbook cannot be written (in Polish).
QString pointNumbersRefusal();

}  // namespace sheets
