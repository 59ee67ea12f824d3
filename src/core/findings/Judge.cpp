/*
 * Turns a child's stored codes into one finding, separately for the hearing, vision and speech
 * systems. Each judge function first checks the personal data, then the survey answers, then its
 * own test values, and returns at the first one it cannot read. Only when every check passes are
 * the findings joined with "or" into kFound or kNone, so an unreadable value outranks a problem
 * already found.
 */
#include "findings/Judge.h"

#include <initializer_list>
#include <utility>

#include "findings/CodeText.h"
#include "findings/HearingCodes.h"
#include "findings/SpeechCodes.h"
#include "findings/VisionCodes.h"
#include "results/AnswerFields.h"

namespace findings {

namespace {

using Field = std::pair<const char*, const QString*>;

Judgement unreadable(const char* field, const QString& value, bool outsideTables = false) {
  return {kUnreadable, field, value, outsideTables};
}

// A readable result names no field and holds no value; those are filled only by unreadable().
Judgement fromFound(bool found) { return {found ? kFound : kNone, nullptr, {}, false}; }

// The first survey answer whose letter code the page cannot read (an empty
// text), if any.
template <class Record>
std::optional<Judgement> unreadableAnswer(const Record& r) {
  for (const RecordField<Record>& f : survey::fields<Record>())
    if (!readLetterCode(survey::value(r, f))) return unreadable(f.name, survey::value(r, f));
  return std::nullopt;
}

// The personal data's codes, in the order every page reads them.
std::optional<Judgement> unreadablePerson(const TPerson& p) {
  const struct {
    const char* name;
    const QString* stored;
    bool number;  // a number code, else a letter code
  } fields[] = {{"Wojewodztwo", &p.Wojewodztwo, false},
                {"Zamieszkanie", &p.Zamieszkanie, true},
                {"Szkola", &p.Szkola, false},
                {"Ocena", &p.Ocena, true},
                {"Powtarza", &p.Powtarza, false}};
  // Only readability counts here: the values read are dropped, and the first bad field in table
  // order is the one reported.
  for (const auto& f : fields)
    if (f.number ? !readNumberCode(*f.stored) : !readLetterCode(*f.stored)) return unreadable(f.name, *f.stored);
  return std::nullopt;
}

}  // namespace

Judgement judgeHearing(const TPerson& person, const TAudimo& r) {
  if (auto u = unreadablePerson(person)) return *u;
  if (auto u = unreadableAnswer(r)) return *u;
  // Kalib must be a number, but its value has no part in the verdict.
  if (!readNumberCode(r.Kalib)) return unreadable("Kalib", r.Kalib);
  // Read as the page reads them; judged top to bottom as the page shows them.
  const Field read[] = {{"BID_X", &r.BID_X}, {"BID_Y", &r.BID_Y}, {"BID_Z", &r.BID_Z}};
  // All three are read before any is looked up: with BID_X "abc" and BID_Z "7", BID_X is reported
  // as not a number, not BID_Z as outside the tables.
  for (const auto& [name, stored] : read)
    if (!readNumberCode(*stored)) return unreadable(name, *stored);
  bool found = false;
  // No early exit on a finding: BID_Z "2" followed by BID_Y "5" is still unreadable, naming BID_Y.
  // Dereferencing the number relies on the loop above.
  for (const auto& [name, stored] : {read[2], read[1], read[0]}) {
    const std::optional<Reading> verdict = hearingVerdict(*readNumberCode(*stored));
    if (!verdict) return unreadable(name, *stored, true);
    found = found || verdict->found();
  }
  return fromFound(found);
}

Judgement judgeVision(const TPerson& person, const TVisimo& r) {
  if (auto u = unreadablePerson(person)) return *u;
  if (auto u = unreadableAnswer(r)) return *u;
  bool found = false;
  for (const Eye eye : {Eye::Right, Eye::Left}) {
    const std::optional<Reading> verdict = contrastReading(r.Kontrast, eye);
    if (!verdict) return unreadable("Kontrast", r.Kontrast);
    found = found || verdict->found();
  }
  const std::optional<ColourReading> colour = colourReading(r.Dalton);
  if (!colour) return unreadable("Dalton", r.Dalton);
  found = found || colour->result.found();
  const std::optional<std::array<Reading, 3>> plates = stereoPlates(r.Anaglif);
  if (!plates) return unreadable("Anaglif", r.Anaglif, true);
  // Example: "5" sets bits 1 and 4, so plate 2 is "źle" and the result is kFound.
  for (const Reading& plate : *plates) found = found || plate.found();
  return fromFound(found);
}

Judgement judgeSpeech(const TPerson& person, const TFonimo& r) {
  if (auto u = unreadablePerson(person)) return *u;
  if (auto u = unreadableAnswer(r)) return *u;
  if (speechForm(r.Wyniki) == SpeechForm::Unknown) return unreadable("Wyniki", r.Wyniki, true);
  bool found = false;
  // An empty text has no characters to assess and ends as kNone. In "21034" the "2" is a finding,
  // but the "3" then makes the whole result unreadable.
  for (const QChar c : r.Wyniki) {
    const std::optional<Reading> assessment = speechAssessment(c);
    if (!assessment) return unreadable("Wyniki", r.Wyniki, true);
    found = found || assessment->found();
  }
  return fromFound(found);
}

}  // namespace findings
