/*
 * Judges the same test results in two ways and demands one answer: from the stored codes, and from
 * the words a filled report page shows for them. The helpers hearing, vision and speech of the
 * Agreement fixture each fill a form, collect the words of its labels in a PageReading, and pass
 * its verdict to expectAgree along with the judgement and the FindingReader's answer. The words
 * met on the way gather in the fixture, so that a sweep can end by checking that its whole table
 * was shown. The last test stands apart: it fixes the tables' words and verdicts, which the
 * agreement tests take as given.
 */
#include <gtest/gtest.h>

#include <QSet>
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/reports/ReportFixtures.h"
#include "findings/HearingCodes.h"
#include "findings/Judge.h"
#include "findings/SpeechCodes.h"
#include "findings/VisionCodes.h"
#include "reports/Findings.h"
#include "reports/ReportFillError.h"
#include "reports/TAudimoRaport.h"
#include "reports/TFonimoRaport.h"
#include "reports/TVisimoRaport.h"

// Every code of every findings table, and the values outside them, judged by
// findings::judge and read off the filled report page: the verdict must be
// the one the page's words tell. A label's word is looked up in the table it
// comes from; a word in no table (a code shown as stored) or a page that
// cannot be filled is unreadable, and unreadable outweighs a finding.

using findings::Code;
using findings::Judgement;
using findings::Reading;

namespace {

// Copies the table into a vector, the one type that PageReading::label and expectTable accept for
// all tables.
std::vector<Reading> readingsOf(std::span<const Reading> table) { return {table.begin(), table.end()}; }

// Drops the codes and keeps the readings in table order, which expectTable relies on when it
// compares entry by entry.
std::vector<Reading> hearingReadings() {
  std::vector<Reading> out;
  for (const findings::HearingVerdictCode& v : findings::hearingVerdicts()) out.push_back(v.reading);
  return out;
}

// The reading for no assessment belongs to no code, so the table of assessments lacks it and it is
// put in front: three codes give four readings.
std::vector<Reading> speechReadings() {
  std::vector<Reading> out{findings::kNoAssessment};
  for (const findings::SpeechAssessmentCode& a : findings::speechAssessments()) out.push_back(a.reading);
  return out;
}

// Turns a verdict into a word so that a failed comparison prints something legible. A value that
// matches no case falls through to "unreadable".
const char* name(Code c) {
  switch (c) {
    case findings::kNone:
      return "none";
    case findings::kFound:
      return "found";
    case findings::kUnreadable:
      break;
  }
  return "unreadable";
}

Code codeOf(const reports::Finding& f) {
  // Asked first, so that a finding which is also unreadable counts as unreadable, the same
  // precedence as in PageReading::verdict.
  if (f.unreadable()) return findings::kUnreadable;
  return f.found() ? findings::kFound : findings::kNone;
}

// What the filled page's labels tell, and the words of the tables they showed.
class PageReading {
 public:
  // Reads a label's word in its table.
  void label(const reports::ReportPage& page, const QString& name, const std::vector<Reading>& table) {
    const QString shown = page.text(name);
    // The whole text must match, spaces included: " - " and "  -  " are different words and come
    // from different tables.
    const auto entry = std::find_if(table.begin(), table.end(), [&](const Reading& r) { return r.text() == shown; });
    if (entry == table.end()) {
      // The unknown word is not added to seen_, so expectAllShown can only be satisfied by words
      // of a table.
      unreadable_ = true;
      return;
    }
    // Once set, found_ stays set: a later normal label cannot take back an earlier finding.
    found_ = found_ || entry->found();
    seen_.insert(shown);
  }
  // For a page with nothing to read. The verdict is then unreadable without any label having been
  // looked up.
  void stop() { unreadable_ = true; }
  Code verdict() const {
    // unreadable_ is tested before found_, so the order in which labels were read does not matter:
    // a finding followed by an unknown word gives the same verdict as the reverse.
    if (unreadable_) return findings::kUnreadable;
    return found_ ? findings::kFound : findings::kNone;
  }
  const QSet<QString>& seen() const { return seen_; }

 private:
  bool unreadable_ = false;
  bool found_ = false;
  QSet<QString> seen_;
};

// Fills the form; answers the fill error's field, or an empty text when the page is filled.
template <typename Form, typename Result>
QString fillError(Form& form, const TPerson& person, const Result& result) {
  // Only a fill error is turned into an answer; any other exception leaves the helper and fails
  // the test. Callers take an empty text for success, so a fill error has to name its field.
  try {
    form.FillReport(&person, &result);
  } catch (const ReportFillError& e) {
    return e.field();
  }
  return {};
}

// The judgement agrees with the page: the same verdict, the same field where
// the page cannot be filled, and a code outside the tables only on a filled page.
void expectAgree(const Judgement& j, const QString& error, const PageReading& page, Code reader,
                 const std::string& what) {
  SCOPED_TRACE(what);
  // One side is made a std::string so that the characters are compared, not two const char
  // pointers.
  EXPECT_EQ(name(j.code), std::string(name(page.verdict())));
  EXPECT_EQ(name(reader), std::string(name(j.code)));
  if (!error.isEmpty()) {
    // A judgement may carry a null field. It is compared as an empty text, which cannot equal the
    // error here, so a judgement that names no field fails this check.
    EXPECT_EQ(QLatin1String(j.field ? j.field : ""), error);
    EXPECT_FALSE(j.outsideTables);
  } else if (j.code == findings::kUnreadable) {
    // The page was filled, so no field stopped it and the only reason left for an unreadable
    // verdict is a code outside the tables. A speech result of neither form falls under this too.
    EXPECT_TRUE(j.outsideTables);
  }
}

std::string trace(const char* field, const QString& value) {
  return std::string(field) + "=\"" + value.toStdString() + "\"";
}

// Holds one form per kind of test and fills it again for every result, so a fill must replace
// whatever the previous one left on the page. GoogleTest builds a new fixture for each test, so
// the words in seen_ never carry over from one test to another.
class Agreement : public ::testing::Test {
 protected:
  void hearing(const TPerson& p, const TAudimo& a, const std::string& what) {
    PageReading page;
    const QString error = fillError(audimo_, p, a);
    // After a failed fill the labels are not read, since they may still hold the words of an
    // earlier result.
    if (!error.isEmpty()) {
      page.stop();
    } else {
      // The labels are BID_XLabel, BID_YLabel and BID_ZLabel. A finding in one of them is enough
      // for the page's verdict.
      for (const char* stem : {"BID_X", "BID_Y", "BID_Z"})
        page.label(audimo_.page(), QLatin1String(stem) + QStringLiteral("Label"), hearingReadings());
    }
    seen_.unite(page.seen());
    expectAgree(findings::judgeHearing(p, a), error, page, codeOf(reader_.hearing(p, a)), what);
  }

  void vision(const TPerson& p, const TVisimo& v, const std::string& what) {
    PageReading page;
    const QString error = fillError(visimo_, p, v);
    if (!error.isEmpty()) {
      page.stop();
    } else {
      // Six labels decide the vision verdict: contrast for each eye, one for colours and three for
      // plates. Each kind is looked up in its own table, so a word shown under the wrong label is
      // not accepted unless that table has it too.
      const reports::ReportPage& shown = visimo_.page();
      for (const char* eye : {"KontrastLabelR", "KontrastLabelL"})
        page.label(shown, QLatin1String(eye), readingsOf(findings::contrastReadings()));
      page.label(shown, QStringLiteral("DaltonResultLabel"), readingsOf(findings::colourResults()));
      for (int i = 1; i <= 3; ++i)
        page.label(shown, QStringLiteral("Anaglif%1Label").arg(i), readingsOf(findings::plateReadings()));
    }
    seen_.unite(page.seen());
    expectAgree(findings::judgeVision(p, v), error, page, codeOf(reader_.vision(p, v)), what);
  }

  void speech(const TPerson& p, const TFonimo& s, const std::string& what) {
    PageReading page;
    const QString error = fillError(fonimo_, p, s);
    // The number of characters tells the form: 5 or 8. A length of 0 is let through as well and
    // its labels are read like the others.
    const qsizetype length = s.Wyniki.size();
    if (!error.isEmpty() || (length != 0 && length != 5 && length != 8)) {
      // A result of neither form shows no part at all: its page says nothing.
      page.stop();
    } else {
      // All ten parts are read whichever form was used. A part the form does not assess must
      // therefore still show a word of the table, or the page would count as unreadable.
      for (const findings::SpeechPart part :
           {findings::SpeechPart::SF, findings::SpeechPart::MO, findings::SpeechPart::AR, findings::SpeechPart::SL,
            findings::SpeechPart::GR, findings::SpeechPart::G1, findings::SpeechPart::G2, findings::SpeechPart::G3,
            findings::SpeechPart::PM, findings::SpeechPart::PA})
        page.label(fonimo_.page(), TFonimoRaport::valueLabel(part), speechReadings());
    }
    seen_.unite(page.seen());
    expectAgree(findings::judgeSpeech(p, s), error, page, codeOf(reader_.speech(p, s)), what);
  }

  // Every word of the table was shown on some page.
  void expectAllShown(const std::vector<Reading>& table) {
    // Works on what earlier calls in the same test collected, so it belongs after the loops.
    for (const Reading& r : table) EXPECT_TRUE(seen_.contains(r.text())) << r.text().toStdString();
  }

  // Kept as members because seen_ is shared by all results of a test and the forms are reused; a
  // helper's PageReading, in contrast, starts afresh with each call.
  TAudimoRaport audimo_;
  TVisimoRaport visimo_;
  TFonimoRaport fonimo_;
  reports::FindingReader reader_;
  QSet<QString> seen_;
};

// Values no findings table holds, or that are no code at all.
const char* const kOddNumbers[] = {"7", "4", "-1", "10", "+2", "03", "x", "", " 1", "2 ", "99999999999"};

TEST_F(Agreement, HearingEveryVerdictCodeInEveryTest) {
  std::vector<QString> codes;
  for (const findings::HearingVerdictCode& v : findings::hearingVerdicts()) codes.push_back(QString::number(v.code));
  // With the four codes 0 to 3 this makes 64 results, covering each pairing of a normal test with
  // a finding in every position.
  for (const QString& x : codes)
    for (const QString& y : codes)
      for (const QString& z : codes) {
        TAudimo a = sampleAudimo();
        a.BID_X = x;
        a.BID_Y = y;
        a.BID_Z = z;
        hearing(samplePerson(), a, (x + y + z).toStdString());
      }
  expectAllShown(hearingReadings());
}

TEST_F(Agreement, HearingCodesOutsideTheTable) {
  // Each odd value goes into one of the three tests while the other two hold 1, a passed test, or
  // 3, a finding. With 3 the unreadable value has to outweigh two findings.
  for (const char* odd : kOddNumbers)
    for (QString TAudimo::*field : {&TAudimo::BID_X, &TAudimo::BID_Y, &TAudimo::BID_Z})
      for (const char* others : {"1", "3"}) {
        TAudimo a = sampleAudimo();
        a.BID_X = a.BID_Y = a.BID_Z = QLatin1String(others);
        // Written after the line that fills all three, so that it replaces just the chosen one.
        a.*field = QLatin1String(odd);
        hearing(samplePerson(), a, trace("BID", a.*field) + " others " + others);
      }
}

TEST_F(Agreement, VisionEveryContrastScore) {
  // Puts each digit in each of the eight places of three base texts, 240 results in all. For
  // example, digit 4 at place 0 turns 57435743 into 47435743.
  for (int at = 0; at < 8; ++at)
    for (char digit = '0'; digit <= '9'; ++digit)
      for (const char* base : {"99999999", "57435743", "00000000"}) {
        TVisimo v = sampleVisimo();
        v.Kontrast = QLatin1String(base);
        v.Kontrast[at] = QLatin1Char(digit);
        vision(samplePerson(), v, trace("Kontrast", v.Kontrast));
      }
  // Texts that are too short or too long, or that have a letter, a sign or a space where a digit
  // is expected. The page and the judgement must treat each of them alike.
  for (const char* odd :
       {"", "574", "5743", "574357", "5x435743", "5743574+", "4xxx5743", "57435743xyz", "0000", "5743 743"}) {
    TVisimo v = sampleVisimo();
    v.Kontrast = QLatin1String(odd);
    vision(samplePerson(), v, trace("Kontrast", v.Kontrast));
  }
  expectAllShown(readingsOf(findings::contrastReadings()));
}

TEST_F(Agreement, VisionEveryColourTest) {
  std::vector<QString> daltons{QString(),
                               QStringLiteral("9"),
                               QStringLiteral("90"),
                               QStringLiteral("xa0"),
                               QStringLiteral("x9-"),
                               QStringLiteral("a10zzz")};
  // Runs through all 100 pairs of digits after a fixed first character, from x00 to x99, on top of
  // the six irregular texts above.
  for (char t = '0'; t <= '9'; ++t)
    for (char d = '0'; d <= '9'; ++d) daltons.push_back(QStringLiteral("x") + QLatin1Char(t) + QLatin1Char(d));
  for (const QString& dalton : daltons) {
    TVisimo v = sampleVisimo();
    // Contrast and plates stay the same for every colour code, so a change of verdict within this
    // loop can only come from Dalton.
    v.Kontrast = QStringLiteral("57435743");
    v.Anaglif = QStringLiteral("7");
    v.Dalton = dalton;
    vision(samplePerson(), v, trace("Dalton", dalton));
  }
  expectAllShown(readingsOf(findings::colourResults()));
}

TEST_F(Agreement, VisionEveryPlateNumber) {
  std::vector<QString> plates;
  // The numbers 0 to 7 come first, then the odd values, which repeat 4 and 7; judging those twice
  // does no harm.
  for (int n = 0; n <= 7; ++n) plates.push_back(QString::number(n));
  for (const char* odd : kOddNumbers) plates.push_back(QLatin1String(odd));
  plates.push_back(QStringLiteral("abc"));
  for (const QString& anaglif : plates) {
    TVisimo v = sampleVisimo();
    v.Kontrast = QStringLiteral("57435743");
    v.Dalton = QStringLiteral("x90");
    v.Anaglif = anaglif;
    vision(samplePerson(), v, trace("Anaglif", anaglif));
    v.Kontrast = QStringLiteral("47435743");  // a finding the plates must not hide
    vision(samplePerson(), v, trace("Anaglif", anaglif) + " with a contrast finding");
  }
  expectAllShown(readingsOf(findings::plateReadings()));
}

TEST_F(Agreement, SpeechEveryAssessmentInEveryPlaceOfBothForms) {
  // Four characters that are no assessment code, to which the loop below adds the codes 0, 1 and
  // 2. The seven characters go into each place of two five-character and two eight-character
  // texts: 26 places, 182 results.
  QString characters = QStringLiteral("3 a+");
  for (const findings::SpeechAssessmentCode& a : findings::speechAssessments()) characters += QChar(a.code);
  for (const char* base : {"11111", "11111111", "00000", "22222222"})
    for (qsizetype at = 0; at < qsizetype(strlen(base)); ++at)
      for (const QChar c : characters) {
        TFonimo s = sampleFonimo();
        s.Wyniki = QLatin1String(base);
        // Replaces a character and never adds one, so the text keeps the length of its form.
        s.Wyniki[at] = c;
        speech(samplePerson(), s, trace("Wyniki", s.Wyniki));
      }
  expectAllShown(speechReadings());
}

TEST_F(Agreement, SpeechTextsOfNoForm) {
  // A space counts as a character: "2111 " has five and is read as a form with one unknown code,
  // while "21111111 " has nine and belongs to no form.
  for (const char* wyniki : {"", "1", "2", "1111", "2222", "111111", "1111112", "111111111", "2111 ", "21111111 "}) {
    TFonimo s = sampleFonimo();
    s.Wyniki = QLatin1String(wyniki);
    speech(samplePerson(), s, trace("Wyniki", s.Wyniki));
  }
}

// The personal data and the survey answers decide nothing but must be
// readable: the judgement stops where the page stops, at the same field,
// even where the tests show a finding or a code outside the tables.
TEST_F(Agreement, EveryFieldThePageCannotRead) {
  // The member pointer lets one loop damage a different field each time, always on a fresh sample
  // person, so that a single field is at fault.
  const struct {
    const char* field;
    QString TPerson::*member;
    const char* value;
  } personCases[] = {
      {"Wojewodztwo", &TPerson::Wojewodztwo, ""},
      {"Wojewodztwo", &TPerson::Wojewodztwo, "Q"},
      {"Zamieszkanie", &TPerson::Zamieszkanie, ""},
      {"Zamieszkanie", &TPerson::Zamieszkanie, "x"},
      {"Zamieszkanie", &TPerson::Zamieszkanie, "9"},
      {"Szkola", &TPerson::Szkola, ""},
      {"Szkola", &TPerson::Szkola, "?"},
      {"Ocena", &TPerson::Ocena, "1.5"},
      {"Ocena", &TPerson::Ocena, "0"},
      {"Powtarza", &TPerson::Powtarza, ""},
  };
  for (const auto& c : personCases) {
    TPerson p = samplePerson();
    p.*c.member = QLatin1String(c.value);
    const std::string what = trace(c.field, p.*c.member);
    TAudimo a = sampleAudimo();
    hearing(p, a, what);
    // Now the result also has a code outside the table. When the page cannot be filled,
    // expectAgree wants the person's field named and outsideTables left false, so the field must
    // be reported ahead of the code.
    a.BID_X = QStringLiteral("7");
    hearing(p, a, what + " BID_X=7");
    vision(p, sampleVisimo(), what);
    TFonimo s = sampleFonimo();
    // The 2 is a finding, which must not show through when the person's data cannot be read.
    s.Wyniki = QStringLiteral("21111");
    speech(p, s, what);
    // Four characters fit no form, a second reason to be unreadable. Where the fill fails, the
    // field still has to be the one reported.
    s.Wyniki = QStringLiteral("2111");
    speech(p, s, what + " Wyniki of no form");
  }
  hearing(strangePerson(), sampleAudimo(), "strange person");

  // Kalib is swept together with the answers: it is no answer, but a page that cannot read it
  // stops in the same way.
  for (QString TAudimo::*field : {&TAudimo::Pyt1, &TAudimo::Pyt2, &TAudimo::Pyt3, &TAudimo::Pyt4, &TAudimo::Pyt5,
                                  &TAudimo::Pyt6, &TAudimo::Kalib})
    for (const char* value : {"", "x", "Z"}) {
      TAudimo a = sampleAudimo();
      a.*field = QLatin1String(value);
      hearing(samplePerson(), a, std::string("hearing field = ") + value);
    }
  for (QString TVisimo::*field :
       {&TVisimo::Pyt1, &TVisimo::Pyt2, &TVisimo::Pyt3, &TVisimo::Pyt4, &TVisimo::Pyt5, &TVisimo::Pyt6})
    for (const char* value : {"", "Z"}) {
      TVisimo v = sampleVisimo();
      v.*field = QLatin1String(value);
      v.Anaglif = QStringLiteral("8");
      vision(samplePerson(), v, std::string("vision answer = ") + value);
    }
  for (QString TFonimo::*field : {&TFonimo::Pyt1, &TFonimo::Pyt2, &TFonimo::Pyt3, &TFonimo::Pyt4, &TFonimo::Pyt5,
                                  &TFonimo::Pyt6, &TFonimo::Pyt7, &TFonimo::Pyt8, &TFonimo::Pyt9, &TFonimo::Pyt10})
    for (const char* value : {"", "9"}) {
      TFonimo s = sampleFonimo();
      s.*field = QLatin1String(value);
      // The 3 is no assessment code, so a bad answer meets a code outside the tables here, as
      // BID_X = 7 did for a bad personal field.
      s.Wyniki = QStringLiteral("11311");
      speech(samplePerson(), s, std::string("speech answer = ") + value);
    }
}

// The fields a page shows as stored, without decoding, never change a verdict.
TEST_F(Agreement, FreeTextFieldsDecideNothing) {
  TPerson odd = samplePerson();
  odd.Imie = odd.Nazwisko = odd.PESEL = odd.Plec = odd.Kod = odd.Id = QString();
  odd.SzkolaNr = -1;
  TAudimo a = sampleAudimo();
  a.SID = a.TonalL = a.TonalR = a.DataBad = QString();
  a.TestWord = a.TestIlustr = -5.0F;
  hearing(odd, a, "hearing");
  // The call above only shows that page and judgement agree with each other; this compares the odd
  // record with the ordinary one, so both cannot have shifted together.
  EXPECT_EQ(findings::judge(odd, a), findings::judge(samplePerson(), sampleAudimo()));
  TVisimo v = sampleVisimo();
  v.SID = v.DataBad = QString();
  vision(odd, v, "vision");
  EXPECT_EQ(findings::judge(odd, v), findings::judge(samplePerson(), sampleVisimo()));
  TFonimo s = sampleFonimo();
  // Includes a 2, so the verdict to be kept is a finding and the test would notice if the changed
  // fields hid it.
  s.Wyniki = QStringLiteral("11211");
  const Code before = findings::judge(samplePerson(), s);
  // These are stored texts beside Wyniki. Some bear the names of speech parts, yet the verdict
  // comes from the characters of Wyniki.
  s.SID = s.DataBad = s.AR = s.SF = s.MO = s.PA_X = s.PA_Y = s.G1_X = s.G1_Y = s.G2 = s.G3 = s.PM = s.GR = s.SL =
      QStringLiteral("x");
  speech(odd, s, "speech");
  EXPECT_EQ(findings::judge(odd, s), before);
  EXPECT_EQ(before, findings::kFound);
}

}  // namespace

namespace {

struct Expected {
  const char16_t* word;
  Code verdict;
};

// Compares entry by entry, so the order of a table counts as well as its content. The size is
// asserted first because a mismatch then leaves the helper before table[i] could run past the end;
// the calling test goes on with its next table.
void expectTable(const std::vector<Reading>& table, std::initializer_list<Expected> expected) {
  ASSERT_EQ(table.size(), expected.size());
  std::size_t i = 0;
  for (const Expected& e : expected) {
    EXPECT_EQ(table[i].text(), QString::fromUtf16(e.word));
    EXPECT_EQ(name(table[i].verdict), std::string(name(e.verdict))) << table[i].text().toStdString();
    ++i;
  }
}

// The words and verdicts themselves, as the reports and the stored findings
// have always had them: a change here changes every referral.
TEST(FindingTables, HoldTheWordsAndVerdictsOfTheReports) {
  const Code none = findings::kNone, found = findings::kFound;
  expectTable(hearingReadings(), {{u"test niewykonany", none},
                                  {u"test zaliczony", none},
                                  {u"może mieć problemy ze słuchem", found},
                                  {u"na pewno ma problemy ze słuchem", found}});
  std::vector<int> codes;
  for (const findings::HearingVerdictCode& v : findings::hearingVerdicts()) codes.push_back(v.code);
  // The codes are listed in the same order as the words above, which ties them together: 1 is a
  // passed test, 2 and 3 are the findings.
  EXPECT_EQ(codes, (std::vector<int>{0, 1, 2, 3}));

  // The spaces around the dash are part of the word. Changing their number in the table alone
  // would make the page's label unreadable to the look-up.
  expectTable(readingsOf(findings::contrastReadings()),
              {{u"  -   ", none}, {u"prawidłowy", none}, {u"nieprawidłowy", found}});
  expectTable(readingsOf(findings::colourResults()), {{u"", none},
                                                      {u"wzrok prawidłowy", none},
                                                      {u"problemy z rozpoznawaniem barw", found},
                                                      {u"poważniejsze problemy ze wzrokiem", found}});
  expectTable(readingsOf(findings::plateReadings()), {{u"dobrze", none}, {u"źle", found}, {u"  -  ", none}});

  expectTable(speechReadings(), {{u" - ", none}, {u"brak", none}, {u"poprawna", none}, {u"niepoprawna", found}});
  QString assessed;
  for (const findings::SpeechAssessmentCode& a : findings::speechAssessments()) assessed += QChar(a.code);
  // Together with the words above this makes 2 the only speech code that is a finding. The leading
  // " - " has no code here.
  EXPECT_EQ(assessed, QStringLiteral("012"));
}

}  // namespace
