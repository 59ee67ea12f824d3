#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "results/Records.h"
#include "results/ScreeningSystem.h"

class TAudimoRaport;
class TVisimoRaport;
class TFonimoRaport;

// A result's finding (findings/Judge.h) in the words of its report page, for
// the referrals: each problem as the page words it.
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

// Fills one reused form per system, so that many results are read cheaply.
// The findings tables tell which codes are a problem; the words are those
// of the page's labels that show such codes. A result is unreadable
// with the fill error's message where the page cannot be filled, and with
// the field and its stored value where a test code is outside the tables.
class FindingReader {
 public:
  FindingReader();
  ~FindingReader();
  FindingReader(const FindingReader&) = delete;
  FindingReader& operator=(const FindingReader&) = delete;

  Finding hearing(const TPerson& person, const TAudimo& result);
  Finding vision(const TPerson& person, const TVisimo& result);
  Finding speech(const TPerson& person, const TFonimo& result);
  // The finding of a result of any system.
  Finding of(const TPerson& person, const screening::AnyResult& result);

 private:
  std::unique_ptr<TAudimoRaport> audimo_;
  std::unique_ptr<TVisimoRaport> visimo_;
  std::unique_ptr<TFonimoRaport> fonimo_;
};

}  // namespace reports
