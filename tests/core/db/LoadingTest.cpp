/*
 * Checks how a person and one numbered test result are loaded from the database into plain
 * records, and how a load that cannot finish says so. The fixture stores a complete person and one
 * row in each of audimo, visimo and fonimo, all under the same Id. A test calls a loader with the
 * connection, an Id and a result number, then compares the person, result, failure and reason it
 * gets back. Some tests first change or drop stored data by SQL on the same connection. The
 * expectations fix an order: person first, then result, so a failed load still holds what was read
 * before the failure.
 */
#include <gtest/gtest.h>

#include <string>

#include "BrowseFixture.h"
#include "db/Loading.h"

namespace {

const QString kId = QStringLiteral("Id");

// One stored person with every field set, and one result of each system.
class Loading : public BrowseFixture {
 protected:
  // The three counters differ and each equals the number of one stored result: S and audimo have
  // 4, W and visimo 5, M and fonimo 6. Reading the wrong counter or the wrong table therefore
  // gives another number and fails a comparison. The PID and SID values differ between the tables
  // for the same effect.
  void SetUp() override {
    set("person", {{"Id", "KS85010112345"},
                   {"Imie", "Łucja"},
                   {"Nazwisko", "Śliwińska"},
                   {"PESEL", "85010112345"},
                   {"Wojewodztwo", "M"},
                   {"Plec", "K"},
                   {"Szkola", "P"},
                   {"SzkolaNr", "12"},
                   {"Kod", "30-001"},
                   {"Zamieszkanie", "W"},
                   {"Ocena", "D"},
                   {"Powtarza", "N"},
                   {"S", "4"},
                   {"W", "5"},
                   {"M", "6"}});
    set("audimo", {{"Id", "KS85010112345"},
                   {"Nr", "4"},
                   {"PID", "77"},
                   {"SID", "ST1"},
                   {"TonalL", "N"},
                   {"TonalR", "P"},
                   {"TestWord", "87.5"},
                   {"TestIlustr", "-1"},
                   {"BID_X", "1"},
                   {"BID_Y", "2"},
                   {"BID_Z", "3"},
                   {"Kalib", "K"},
                   {"Pyt1", "T"},
                   {"Pyt2", "N"},
                   {"Pyt3", "T"},
                   {"Pyt4", "N"},
                   {"Pyt5", "T"},
                   {"Pyt6", "N"},
                   {"DataBad", "2005-03-07"}});
    set("visimo", {{"Id", "KS85010112345"},
                   {"Nr", "5"},
                   {"PID", "78"},
                   {"SID", "ST2"},
                   {"Kontrast", "A"},
                   {"Dalton", "B"},
                   {"Anaglif", "C"},
                   {"Pyt1", "1"},
                   {"Pyt6", "6"},
                   {"DataBad", "2005-04-01"}});
    set("fonimo", {{"Id", "KS85010112345"},
                   {"Nr", "6"},
                   {"PID", "79"},
                   {"SID", "ST3"},
                   {"Wyniki", "0123"},
                   {"AR", "a"},
                   {"SL", "s"},
                   {"Pyt1", "p1"},
                   {"Pyt10", "p10"},
                   {"DataBad", "2005-05-02"}});
  }

  // Values are given as text; numeric fields take them as numbers.
  void set(const char* table, std::initializer_list<std::pair<const char*, const char*>> fields) {
    tablerows::Fields values;
    // Values hold Polish letters and need decoding as UTF-8; the column names are plain ASCII, for
    // which Latin-1 is enough.
    for (const auto& [name, value] : fields) values.append({QLatin1String(name), QString::fromUtf8(value)});
    tablerows::insert(dm.connection(), QLatin1String(table), values);
  }
};

// Must stay equal to the Id that SetUp stores, or the loads meant to succeed would end in
// NoPerson.
const QString kPerson = QStringLiteral("KS85010112345");

TEST_F(Loading, HearingReadsThePersonTheCounterSAndTheResult) {
  const LoadedResult<TAudimo> loaded = loadAudimoResult(dm.connection(), kPerson, 4);
  // Stops the test here on a failed load, since the comparisons below would only add noise; the
  // printed reason says what went wrong.
  ASSERT_TRUE(loaded.loaded()) << loaded.reason.toStdString();
  EXPECT_EQ(loaded.failure, LoadedResult<TAudimo>::Failure::None);
  // An empty and a null QString compare equal, so this accepts either as "no reason".
  EXPECT_EQ(loaded.reason, QString());
  const TPerson& p = loaded.person;
  const TAudimo& a = loaded.result;
  EXPECT_EQ(p.Imie, QStringLiteral("Łucja"));
  EXPECT_EQ(p.Nazwisko, QStringLiteral("Śliwińska"));
  EXPECT_EQ(p.PESEL, QStringLiteral("85010112345"));
  EXPECT_EQ(p.Wojewodztwo, QStringLiteral("M"));
  EXPECT_EQ(p.Plec, QStringLiteral("K"));
  EXPECT_EQ(p.Szkola, QStringLiteral("P"));
  EXPECT_EQ(p.SzkolaNr, 12);
  EXPECT_EQ(p.Kod, QStringLiteral("30-001"));
  EXPECT_EQ(p.Zamieszkanie, QStringLiteral("W"));
  EXPECT_EQ(p.Ocena, QStringLiteral("D"));
  EXPECT_EQ(p.Powtarza, QStringLiteral("N"));
  EXPECT_EQ(p.S, 4);
  EXPECT_EQ(p.W, TPerson().W);  // only the system's own counter is read
  EXPECT_EQ(p.M, TPerson().M);
  // The Id is used to find the row but is not copied into the record, so a caller has to keep the
  // Id it asked with.
  EXPECT_EQ(p.Id, TPerson().Id);

  EXPECT_EQ(a.Nr, 4);
  // The row holds 77, yet the field keeps the value of a freshly made record. Comparing with a new
  // TAudimo avoids writing that default down here.
  EXPECT_EQ(a.PID, TAudimo().PID);
  EXPECT_EQ(a.SID, QStringLiteral("ST1"));
  EXPECT_EQ(a.TonalL, QStringLiteral("N"));
  EXPECT_EQ(a.TonalR, QStringLiteral("P"));
  EXPECT_FLOAT_EQ(a.TestWord, 87.5F);
  EXPECT_FLOAT_EQ(a.TestIlustr, -1.0F);
  // Joining one-character fields checks their order as well as their content: swapping BID_X and
  // BID_Y would give 213.
  EXPECT_EQ(a.BID_X + a.BID_Y + a.BID_Z, QStringLiteral("123"));
  EXPECT_EQ(a.Kalib, QStringLiteral("K"));
  EXPECT_EQ(a.Pyt1 + a.Pyt2 + a.Pyt3 + a.Pyt4 + a.Pyt5 + a.Pyt6, QStringLiteral("TNTNTN"));
  EXPECT_EQ(a.DataBad, QStringLiteral("2005-03-07"));
}

// The same Id is loaded from two more tables. The template is called directly for vision and the
// named function for speech, and each must fill its own counter and leave the other two at their
// defaults.
TEST_F(Loading, VisionAndSpeechReadOnlyTheirCounterAndListedFields) {
  const LoadedResult<TVisimo> vision = loadResult<TVisimo>(dm.connection(), kPerson, 5);
  ASSERT_TRUE(vision.loaded()) << vision.reason.toStdString();
  const TPerson& p = vision.person;
  const TVisimo& v = vision.result;
  EXPECT_EQ(p.W, 5);
  EXPECT_EQ(p.S, TPerson().S);
  EXPECT_EQ(p.M, TPerson().M);
  EXPECT_EQ(v.Nr, 5);
  EXPECT_EQ(v.PID, TVisimo().PID);
  EXPECT_EQ(v.SID, QStringLiteral("ST2"));
  EXPECT_EQ(v.Kontrast + v.Dalton + v.Anaglif, QStringLiteral("ABC"));
  // SetUp stores no Pyt2 for visimo, so this also checks that a column without a value reads as
  // empty text: "1", nothing and "6" make "16".
  EXPECT_EQ(v.Pyt1 + v.Pyt2 + v.Pyt6, QStringLiteral("16"));
  EXPECT_EQ(v.DataBad, QStringLiteral("2005-04-01"));

  const LoadedResult<TFonimo> speech = loadFonimoResult(dm.connection(), kPerson, 6);
  ASSERT_TRUE(speech.loaded()) << speech.reason.toStdString();
  const TPerson& q = speech.person;
  const TFonimo& f = speech.result;
  EXPECT_EQ(q.M, 6);
  EXPECT_EQ(q.S, TPerson().S);
  EXPECT_EQ(q.W, TPerson().W);
  EXPECT_EQ(f.Nr, 6);
  EXPECT_EQ(f.PID, TFonimo().PID);
  EXPECT_EQ(f.AR, QString());  // the test parts are not read
  EXPECT_EQ(f.SL, QString());
  EXPECT_EQ(f.Wyniki, QStringLiteral("0123"));
  EXPECT_EQ(f.Pyt1 + f.Pyt10, QStringLiteral("p1p10"));
  EXPECT_EQ(f.SID, QStringLiteral("ST3"));
  EXPECT_EQ(f.DataBad, QStringLiteral("2005-05-02"));
}

TEST_F(Loading, TheRowsReadAreLeftUnchanged) {
  // Taken before the load and compared after it, so that a load which counted as a change to the
  // data would be noticed even if the rows looked the same.
  const quint64 version = dm.connection().version();
  ASSERT_TRUE(loadAudimoResult(dm.connection(), kPerson, 4).loaded());
  EXPECT_EQ(dm.connection().version(), version);
  EXPECT_EQ(dm.connection().selectValue(QStringLiteral("SELECT Imie FROM person")).toString(), QStringLiteral("Łucja"));
}

// Breaks one field in each stage in turn. The partly filled records show how far the reading got,
// and the reason must name the field.
TEST_F(Loading, AValueOfTheWrongKindFailsTheStageItIsIn) {
  // A school number that is no number, written by another program.
  dm.connection().execute(QStringLiteral("UPDATE person SET SzkolaNr = 'dwanaście'"));
  dm.connection().changed();
  const LoadedResult<TAudimo> first = loadAudimoResult(dm.connection(), kPerson, 4);
  EXPECT_FALSE(first.loaded());
  EXPECT_EQ(first.failure, LoadedResult<TAudimo>::Failure::Unreadable);
  EXPECT_EQ(first.reason, QStringLiteral("Pole SzkolaNr nie zawiera liczby całkowitej."));
  EXPECT_EQ(first.person.Szkola, QStringLiteral("P"));  // read up to the failing field
  // The counter is read after SzkolaNr, so it still has its default and not the stored 4.
  EXPECT_EQ(first.person.S, TPerson().S);
  EXPECT_EQ(first.result.DataBad, QString());  // the result stage never started

  // Makes the person readable again, so that the second load gets through the person stage and
  // meets the bad score.
  dm.connection().execute(QStringLiteral("UPDATE person SET SzkolaNr = 12"));
  dm.connection().execute(QStringLiteral("UPDATE audimo SET TestWord = 'abc'"));
  dm.connection().changed();
  const LoadedResult<TAudimo> second = loadAudimoResult(dm.connection(), kPerson, 4);
  EXPECT_FALSE(second.loaded());
  EXPECT_EQ(second.reason, QStringLiteral("Pole TestWord nie zawiera liczby."));
  EXPECT_EQ(second.person.S, 4);  // the person stage was done
  // TonalR is read before TestWord and so is already filled. A record can hold real values
  // although the load failed, which is why loaded() has to be asked first.
  EXPECT_EQ(second.result.TonalR, QStringLiteral("P"));
}

TEST_F(Loading, NoPersonOrNoResultRowIsSaidApart) {
  // A person without any result row: the person stage succeeds and its data is returned together
  // with the failure.
  addPerson({"ZZ9", "9", "Zenon", "Zając"});
  const LoadedResult<TVisimo> noResult = loadVisimoResult(dm.connection(), QStringLiteral("ZZ9"), 1);
  EXPECT_EQ(noResult.failure, LoadedResult<TVisimo>::Failure::NoResult);
  EXPECT_TRUE(noResult.reason.contains(QLatin1String("visimo"))) << noResult.reason.toStdString();
  EXPECT_EQ(noResult.person.Imie, QStringLiteral("Zenon"));
  // Another result number of a person who has results is no result either.
  EXPECT_EQ(loadVisimoResult(dm.connection(), kPerson, 6).failure, LoadedResult<TVisimo>::Failure::NoResult);

  // Result 6 does exist for the stored person, so only the different letter case of the Id can
  // cause this failure.
  const LoadedResult<TFonimo> noPerson = loadFonimoResult(dm.connection(), QStringLiteral("ks85010112345"), 6);
  EXPECT_EQ(noPerson.failure, LoadedResult<TFonimo>::Failure::NoPerson);  // the Id is matched exactly
  EXPECT_TRUE(noPerson.reason.contains(QLatin1String("person"))) << noPerson.reason.toStdString();
}

TEST_F(Loading, ATableThatCannotBeReadIsSaid) {
  dm.connection().execute(QStringLiteral("DROP TABLE fonimo"));
  const LoadedResult<TFonimo> loaded = loadFonimoResult(dm.connection(), kPerson, 6);
  // A query that cannot run is kept apart from one that finds nothing: the person is there, but
  // without the table nobody can tell whether a result exists, so this is not NoResult.
  EXPECT_EQ(loaded.failure, LoadedResult<TFonimo>::Failure::Unreadable);
  EXPECT_TRUE(loaded.reason.contains(QLatin1String("fonimo"))) << loaded.reason.toStdString();
}

// What another program may have written into a number or a score, as the
// loader reads it: an empty field is 0, anything not a number of the kind
// fails the load and says which field.
struct StoredValueCase {
  // Becomes the last part of the test's name, so it must be unique in the table and made of
  // letters and digits.
  const char* name;
  const char* field;  // of the person (SzkolaNr) or of the hearing result (TestWord)
  QVariant stored;
  bool loads;
  // A double holds both whole numbers and scores; the test casts it back to the field's type. For
  // cases that do not load it is not compared.
  double value;  // read, when it loads
};

// SetUp runs anew for each case, so a case starts from the complete rows and alters a single
// field.
class LoadingStoredValues : public Loading, public ::testing::WithParamInterface<StoredValueCase> {};

TEST_P(LoadingStoredValues, NumbersAndScoresAsStored) {
  const StoredValueCase c = GetParam();
  // Chooses both the table to update and the record to compare; a field other than SzkolaNr is
  // looked for in audimo.
  const bool ofPerson = qstrcmp(c.field, "SzkolaNr") == 0;
  // Names of tables and columns cannot be bound, so they are put into the text, while the value is
  // bound and keeps its type, null included.
  dm.connection().execute(
      QStringLiteral("UPDATE %1 SET %2 = ?")
          .arg(ofPerson ? QStringLiteral("person") : QStringLiteral("audimo"), QLatin1String(c.field)),
      {c.stored});
  dm.connection().changed();
  const LoadedResult<TAudimo> loaded = loadAudimoResult(dm.connection(), kPerson, 4);
  ASSERT_EQ(loaded.loaded(), c.loads) << loaded.reason.toStdString();
  // An expected failure ends the case here, once the reason is seen to name the field.
  if (!c.loads) {
    EXPECT_TRUE(loaded.reason.contains(QLatin1String(c.field))) << loaded.reason.toStdString();
    return;
  }
  if (ofPerson)
    EXPECT_EQ(loaded.person.SzkolaNr, static_cast<int>(c.value));
  else
    EXPECT_FLOAT_EQ(loaded.result.TestWord, static_cast<float>(c.value));
}

// Values are refused and not bent to fit: 5000000000 is above 2147483647, the largest 32-bit
// integer, and 2.5 is not rounded to 2 or 3. Text is accepted when it reads as a number, so "7"
// gives 7 and "12.25" gives 12.25.
const StoredValueCase kStoredValues[] = {
    {"Whole", "SzkolaNr", 42, true, 42},
    {"Negative", "SzkolaNr", -3, true, -3},
    {"Empty", "SzkolaNr", QVariant(), true, 0},
    {"WholeAsText", "SzkolaNr", QStringLiteral("7"), true, 7},
    {"TextThatIsNoNumber", "SzkolaNr", QStringLiteral("abc"), false, 0},
    {"TooLargeForAnInteger", "SzkolaNr", 5000000000LL, false, 0},
    {"WithAFraction", "SzkolaNr", 2.5, false, 0},
    {"Score", "TestWord", 62.5, true, 62.5},
    {"EmptyScore", "TestWord", QVariant(), true, 0},
    {"ScoreAsText", "TestWord", QStringLiteral("12.25"), true, 12.25},
    {"ScoreThatIsNoNumber", "TestWord", QStringLiteral("abc"), false, 0},
};

// Names each case by its text instead of an index, which gives for example
// Values/LoadingStoredValues.NumbersAndScoresAsStored/Whole.
INSTANTIATE_TEST_SUITE_P(Values, LoadingStoredValues, ::testing::ValuesIn(kStoredValues),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
