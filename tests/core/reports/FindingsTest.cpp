/*
 * Checks how FindingReader judges a stored hearing, vision or speech result. The answer is a
 * Finding in one of three states: none, found with the words naming each failed test, or
 * unreadable with a reason. Tables of codes cover the three systems, and further tests cover the
 * fields that must not matter and the codes that cannot be judged. An unreadable code wins over a
 * problem shown by another test. Each test keeps one reader for all its cases, so a judgement must
 * not depend on the one before it.
 */
#include <gtest/gtest.h>

#include "ReportFixtures.h"
#include "reports/Findings.h"

using reports::Finding;
using State = reports::Finding::State;

namespace {

// Text for failure messages. An unreadable finding has no words to show, so its reason is printed
// instead.
std::string show(const Finding& f) {
  return (f.found()        ? "found: "
          : f.unreadable() ? "unreadable: "
                           : "none: ") +
         (f.unreadable() ? f.reason : f.words.join(QStringLiteral(" | "))).toStdString();
}

// Builds the expected list from UTF-16 literals, so that the Polish letters do not pass through a
// narrow encoding.
QStringList words(std::initializer_list<const char16_t*> list) {
  QStringList out;
  for (const char16_t* w : list) out << QString::fromUtf16(w);
  return out;
}

}  // namespace

TEST(Findings, HearingAnyVerdictTwoOrThree) {
  // Codes 2 and 3 are problems, 0 and 1 are not. The words follow the printed page, not the field
  // order: x = 3 with z = 2 lists the tonal test (z) before the word test (x). A leading plus is
  // accepted, so "+2" reads as 2.
  const struct {
    const char* x;
    const char* y;
    const char* z;
    State state;
    QStringList words;
  } cases[] = {
      {"1", "1", "1", State::None, {}},
      {"0", "0", "0", State::None, {}},  // tests not done: nothing seen, nothing wrong
      {"2", "1", "1", State::Found, words({u"test słowny: może mieć problemy ze słuchem"})},
      {"1", "3", "1", State::Found, words({u"test słowny ilustrowany: na pewno ma problemy ze słuchem"})},
      {"3", "1", "2", State::Found,
       words({u"test tonalny: może mieć problemy ze słuchem", u"test słowny: na pewno ma problemy ze słuchem"})},
      {"4", "1", "1", State::Unreadable, {}},  // a code in no table: shown as stored, read as nothing
      {"+2", "1", "1", State::Found, words({u"test słowny: może mieć problemy ze słuchem"})},
      {"x", "1", "1", State::Unreadable, {}},  // not a number: the page cannot be filled
      {"1", "", "1", State::Unreadable, {}},
  };
  reports::FindingReader reader;
  for (const auto& c : cases) {
    // The trace prints the three codes in the order x, y, z to identify the failing row.
    SCOPED_TRACE(std::string(c.x) + "/" + c.y + "/" + c.z);
    TAudimo a = sampleAudimo();
    a.BID_X = QLatin1String(c.x);
    a.BID_Y = QLatin1String(c.y);
    a.BID_Z = QLatin1String(c.z);
    const Finding f = reader.hearing(samplePerson(), a);
    EXPECT_EQ(f.state, c.state) << show(f);
    EXPECT_EQ(f.words, c.words) << show(f);
  }
}

TEST(Findings, UnreadableWhereverTheFillStops) {
  reports::FindingReader reader;
  TAudimo a = sampleAudimo();
  // The 3 in BID_Z alone would give a finding, so the unreadable state expected below shows that
  // the bad Kalib takes precedence.
  a.BID_X = QStringLiteral("1");
  a.BID_Y = QStringLiteral("1");
  a.BID_Z = QStringLiteral("3");
  a.Kalib = QStringLiteral("?");  // read before the verdicts, which show a problem
  Finding f = reader.hearing(samplePerson(), a);
  EXPECT_EQ(f.state, State::Unreadable) << show(f);
  EXPECT_TRUE(f.reason.contains(QStringLiteral("Kalib"))) << show(f);

  // The reader is not restarted between these failures, so each one also follows a fill that was
  // broken off.
  TPerson p = samplePerson();
  p.Zamieszkanie = QString();  // the personal data are filled first
  f = reader.vision(p, sampleVisimo());
  EXPECT_EQ(f.state, State::Unreadable) << show(f);
  EXPECT_TRUE(f.reason.contains(QStringLiteral("Zamieszkanie"))) << show(f);

  TFonimo s = sampleFonimo();
  s.Pyt7 = QString();
  f = reader.speech(samplePerson(), s);
  EXPECT_EQ(f.state, State::Unreadable) << show(f);
  EXPECT_TRUE(f.reason.contains(QStringLiteral("Pyt7"))) << show(f);

  // The reader goes on judging the next result well after a failed fill.
  a.Kalib = QStringLiteral("1");
  // The record still holds the verdicts 1, 1 and 3, so with Kalib readable again the tonal test is
  // the only finding.
  EXPECT_EQ(reader.hearing(samplePerson(), a).words, words({u"test tonalny: na pewno ma problemy ze słuchem"}));
}

TEST(Findings, VisionEyesColoursAndPlates) {
  // Contrast takes eight digits, four for the right eye and then four for the left: 47435743
  // differs from the good 57435743 in the first half and blames the right eye. Colour vision is
  // judged from the second and third characters, which is why the first may be an "x". The stereo
  // code is a sum of bits for the plates read correctly: 7 is all three, 5 lacks the 2 and so
  // reports plate 2, and 0 reports every plate.
  const struct {
    const char* kontrast;
    const char* dalton;
    const char* anaglif;
    State state;
    QStringList words;
  } cases[] = {
      {"57435743", "x90", "7", State::None, {}},
      {"", "", "", State::None, {}},              // nothing tested
      {"57435743", "x10", "7", State::None, {}},  // normal test, one plate misread: still "wzrok prawidłowy"
      {"47435743", "x90", "7", State::Found, words({u"test różnicowania kontrastu: oko prawe nieprawidłowy"})},
      {"57435742", "x90", "7", State::Found, words({u"test różnicowania kontrastu: oko lewe nieprawidłowy"})},
      {"57435743", "x91", "7", State::Found, words({u"test widzenia barwnego: problemy z rozpoznawaniem barw"})},
      {"57435743", "x20", "7", State::Found, words({u"test widzenia barwnego: problemy z rozpoznawaniem barw"})},
      {"57435743", "x02", "7", State::Found, words({u"test widzenia barwnego: poważniejsze problemy ze wzrokiem"})},
      {"57435743", "x90", "5", State::Found, words({u"test widzenia stereoskopowego: plansza 2 źle"})},
      {"57435743", "x90", "0", State::Found,
       words({u"test widzenia stereoskopowego: plansza 1 źle", u"test widzenia stereoskopowego: plansza 2 źle",
              u"test widzenia stereoskopowego: plansza 3 źle"})},
      {"57435743", "x90", "9", State::Unreadable, {}},  // outside 0 to 7: shown as stored, read as nothing
      {"57435743", "x90", "?", State::None, {}},        // unreadable plates show "  -  "
      {"0000", "x90", "7", State::Unreadable, {}},      // too short for the left eye
      {"57435743", "x9", "7", State::Unreadable, {}},
      {"5743574a", "x90", "7", State::Unreadable, {}},
  };
  reports::FindingReader reader;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kontrast) + " " + c.dalton + " " + c.anaglif);
    // All three judged fields are overwritten, so the outcome of a row does not depend on the
    // verdicts in the sample.
    TVisimo v = sampleVisimo();
    v.Kontrast = QLatin1String(c.kontrast);
    v.Dalton = QLatin1String(c.dalton);
    v.Anaglif = QLatin1String(c.anaglif);
    const Finding f = reader.vision(samplePerson(), v);
    EXPECT_EQ(f.state, c.state) << show(f);
    EXPECT_EQ(f.words, c.words) << show(f);
  }
}

TEST(Findings, SpeechAnyPartOfTheFormWrong) {
  // The form has one digit per part and comes in two lengths, five or eight; an empty text means
  // nothing was tested. A 2 marks a wrong part, while 0 and 1 are no finding. Thus 11211 reports
  // its third part only, and 11121112 reports two parts for the twos in fourth and eighth place.
  const struct {
    const char* wyniki;
    State state;
    QStringList words;
  } cases[] = {
      {"11111", State::None, {}},
      {"11111111", State::None, {}},
      {"", State::None, {}},
      {"10101", State::None, {}},  // "brak" is no finding
      {"11211", State::Found, words({u"Ocena artykulacji: niepoprawna"})},
      {"21112", State::Found, words({u"Ocena słuchu fonemowego: niepoprawna", u"Ocena gramatyki: niepoprawna"})},
      {"11121112", State::Found,
       words({u"Ocena słownictwa i gramatyki cz. I: niepoprawna", u"Ocena pamięci słuchowej: niepoprawna"})},
      {"1111112", State::Unreadable, {}},  // a form of seven parts is no form
      {"11911", State::Unreadable, {}},    // a code in no table
  };
  reports::FindingReader reader;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wyniki);
    TFonimo s = sampleFonimo();
    s.Wyniki = QLatin1String(c.wyniki);
    const Finding f = reader.speech(samplePerson(), s);
    EXPECT_EQ(f.state, c.state) << show(f);
    EXPECT_EQ(f.words, c.words) << show(f);
  }
}

// Statistics judge alike results once, alike in the decoded fields only: every
// other field is shown as stored and must never change a finding.
TEST(Findings, FreeTextFieldsNeverChangeTheFinding) {
  reports::FindingReader reader;
  // Zamieszkanie is left out of the emptied fields on purpose: without it the personal data cannot
  // be filled and the result would become unreadable.
  TPerson odd = samplePerson();
  odd.Imie = odd.Nazwisko = odd.PESEL = odd.Plec = odd.Kod = QString();
  odd.SzkolaNr = -1;
  odd.S = odd.M = odd.W = 0;
  TAudimo a = sampleAudimo();
  // The reference is taken before the fields are changed; the same record is then judged again
  // with a different person.
  const Finding hearing = reader.hearing(samplePerson(), a);
  a.SID = a.TonalL = a.TonalR = a.DataBad = QStringLiteral("?");
  // Negative scores are printed as not done and have no part in the judgement, unlike the BID
  // verdicts.
  a.TestWord = a.TestIlustr = -5.0F;
  a.Nr = 0;
  EXPECT_EQ(reader.hearing(odd, a).words, hearing.words);
  EXPECT_EQ(reader.hearing(odd, a).state, hearing.state);

  TVisimo v = sampleVisimo();
  const Finding vision = reader.vision(samplePerson(), v);
  v.SID = v.DataBad = QStringLiteral("?");
  EXPECT_EQ(reader.vision(odd, v).words, vision.words);

  TFonimo s = sampleFonimo();
  // The 2 gives the reference a finding, so that equal words below mean more than two empty lists.
  s.Wyniki = QStringLiteral("21111");
  const Finding speech = reader.speech(samplePerson(), s);
  // The separate fields for the parts of the speech test are spoilt as well; the finding must
  // still follow Wyniki.
  s.SID = s.DataBad = s.AR = s.SF = s.MO = s.PA_X = s.PA_Y = s.G1_X = s.G1_Y = s.G2 = s.G3 = s.PM = s.GR = s.SL =
      QStringLiteral("x");
  EXPECT_EQ(reader.speech(odd, s).words, speech.words);
  EXPECT_TRUE(speech.found());
}

// A test code the report's tables do not know is shown on the page as stored
// and makes the result unreadable, whatever the other tests show.
TEST(Findings, ATestCodeOutsideTheTablesIsUnreadable) {
  // The speech rows try lengths other than five and eight, and forms of the right length with a
  // bad character. "2111 " has five characters and even a 2, but its final blank is no code, so
  // the result is unreadable rather than found.
  const struct {
    const char* system;
    const char* field;
    const char* value;
  } cases[] = {
      {"hearing", "BID_X", "7"},         {"hearing", "BID_Y", "4"},     {"hearing", "BID_Z", "-1"},
      {"hearing", "BID_Z", "10"},        {"vision", "Anaglif", "8"},    {"vision", "Anaglif", "-1"},
      {"speech", "Wyniki", "1"},         {"speech", "Wyniki", "1111"},  {"speech", "Wyniki", "111111"},
      {"speech", "Wyniki", "111111111"}, {"speech", "Wyniki", "11311"}, {"speech", "Wyniki", "1111111a"},
      {"speech", "Wyniki", "2111 "},
  };
  reports::FindingReader reader;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + "=" + c.value);
    const QString value = QLatin1String(c.value);
    const QString system = QLatin1String(c.system);
    Finding f;
    if (system == QLatin1String("hearing")) {
      // Only the field named by the row receives the unknown code; the other two verdicts keep
      // their 3.
      TAudimo a = sampleAudimo();
      a.BID_X = a.BID_Y = a.BID_Z = QStringLiteral("3");  // a problem the unknown code must not hide
      if (QLatin1String(c.field) == QLatin1String("BID_X")) a.BID_X = value;
      if (QLatin1String(c.field) == QLatin1String("BID_Y")) a.BID_Y = value;
      if (QLatin1String(c.field) == QLatin1String("BID_Z")) a.BID_Z = value;
      f = reader.hearing(samplePerson(), a);
    } else if (system == QLatin1String("vision")) {
      TVisimo v = sampleVisimo();
      v.Anaglif = value;
      f = reader.vision(samplePerson(), v);
    } else {
      TFonimo s = sampleFonimo();
      s.Wyniki = value;
      f = reader.speech(samplePerson(), s);
    }
    EXPECT_EQ(f.state, State::Unreadable) << show(f);
    // Problems noted by the other tests must not remain in the list once the result is unreadable.
    EXPECT_TRUE(f.words.isEmpty()) << show(f);
    // The reason names the field and quotes the value exactly as stored, so the row with "10" must
    // mention BID_Z and 10. Both are inserted by one arg() call, which keeps a percent sign in the
    // value from being taken for a placeholder.
    EXPECT_EQ(
        f.reason,
        QStringLiteral("wartość spoza tabel raportu w polu %1: \u201E%2\u201D").arg(QLatin1String(c.field), value));
  }

  // The codes next to them, the tables' own, still read.
  TAudimo a = sampleAudimo();
  // The codes 0 and +1 are readable and harmless, so the finding can come only from the 3 in
  // BID_Z.
  a.BID_X = QStringLiteral("0");
  a.BID_Y = QStringLiteral("+1");
  a.BID_Z = QStringLiteral("3");
  EXPECT_TRUE(reader.hearing(samplePerson(), a).found());
  TVisimo v = sampleVisimo();
  v.Anaglif = QStringLiteral("7");
  // Only readability is asked here, because the sample's other vision fields are left as they are
  // and could show a problem of their own.
  EXPECT_FALSE(reader.vision(samplePerson(), v).unreadable());
  TFonimo s = sampleFonimo();
  // Eight digits using each known code, 0, 1 and 2; the twos in third and sixth place make it a
  // finding.
  s.Wyniki = QStringLiteral("01201201");
  EXPECT_TRUE(reader.speech(samplePerson(), s).found());
}
