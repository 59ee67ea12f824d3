#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "results/Records.h"

class TAudimoRaport;
class TVisimoRaport;
class TFonimoRaport;

// Whether a result sends the child to a specialist, read off the report page
// the result fills, so the words and the codes are the report's own.
namespace reports {

struct Finding {
  enum class State {
    None,        // the page reads well and shows nothing wrong
    Found,       // at least one test shows a problem
    Unreadable,  // the page cannot be filled, or shows a test code its tables do not
                 // know: the result says nothing either way
  };
  State state = State::None;
  QStringList words;  // Found: each problem as the page words it, in the page's order
  QString reason;     // Unreadable: why the result cannot be read

  bool found() const { return state == State::Found; }
  bool unreadable() const { return state == State::Unreadable; }
};

// Fills one reused form per system, so that many results are judged cheaply.
//   hearing: any of the three test verdicts "może mieć problemy ze słuchem"
//            or "na pewno ma problemy ze słuchem" (codes 2 and 3);
//   vision:  either eye "nieprawidłowy", a colour vision verdict other than
//            "wzrok prawidłowy" (a test not done shows none), any plate "źle";
//   speech:  any part of the test's form "niepoprawna".
// A test code outside the report's tables (a verdict other than 0 to 3, a
// plate number other than 0 to 7, a speech result neither of five nor of
// eight parts or with a part other than 0, 1, 2) makes the result unreadable,
// never one without a finding.
class FindingReader {
 public:
  FindingReader();
  ~FindingReader();
  FindingReader(const FindingReader&) = delete;
  FindingReader& operator=(const FindingReader&) = delete;

  Finding hearing(const TPerson& person, const TAudimo& result);
  Finding vision(const TPerson& person, const TVisimo& result);
  Finding speech(const TPerson& person, const TFonimo& result);

 private:
  std::unique_ptr<TAudimoRaport> audimo_;
  std::unique_ptr<TVisimoRaport> visimo_;
  std::unique_ptr<TFonimoRaport> fonimo_;
};

}  // namespace reports
