/*
 * Walks one result line from left to right through a shared LineReader: first the fixed person
 * block, then keyed entries until the line ends. The order of the calls is the line's format, so
 * moving one changes which text lands in which field.
 */
#include "results/PersonBlock.h"

namespace results {

bool readPersonBlock(LineReader& r, TPerson& person, const PersonBlockResult& result) {
  // Runs of separators are tolerated only before PID, SID and PESEL and
  // between the kind of school and the grade; everywhere else one "_".
  r.wholeNumberAfterSeparators(result.pid);
  r.tokenAfterSeparators(result.sid);
  r.tokenAfterSeparators(person.PESEL);
  r.characterInPlace(person.Wojewodztwo);
  r.literal(u"_");
  r.tokenInPlace(person.Imie);
  r.tokenInPlace(person.Nazwisko);
  r.characterInPlace(person.Zamieszkanie);
  r.sectionEnd();
  r.keyword(u"KID");
  r.characterInPlace(person.Szkola);
  r.literal(u"_");
  r.characterAfterSeparators(person.Ocena);
  r.literal(u"_");
  r.characterInPlace(person.Powtarza);
  // The caller's list sets how many answers are expected: six pointers mean six pairs of "_" and a
  // character before the school number.
  for (QString* answer : result.answers) {
    r.literal(u"_");
    r.characterInPlace(*answer);
  }
  r.literal(u"_");
  r.wholeNumberInPlace(person.SzkolaNr);
  r.tokenInPlace(person.Kod);
  return r.literal(u";_");
}

bool readEntryList(LineReader& r, std::span<const Entry> entries) {
  while (r.ok() && !r.atEnd()) {
    QStringView key;
    if (!r.tokenInPlace(key)) break;
    for (const Entry& entry : entries) {
      if (!sameText(entry.key, key)) continue;
      if (entry.oneCharacter) {
        r.characterInPlace(*entry.first);
        r.literal(u"_");
      } else {
        r.tokenInPlace(*entry.first);
      }
      if (entry.second) r.tokenInPlace(*entry.second);
      r.literal(u";_");
      break;
    }
  }
  // A line that ends right after the person block skips the loop, leaving the entry fields
  // untouched.
  return r.ok();
}

}  // namespace results
