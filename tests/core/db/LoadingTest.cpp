/*
 * Checks how a stored examination and its person are read back from the database tables into plain
 * records. The fixture stores one person and one row in each of three result tables and leaves the
 * person table on its first row; the loaders then read whatever rows are current in dm. Records
 * are often given marker values beforehand, so that a field that was read can be told from one
 * that was left alone. The later tests look at the state the tables are left in and at loads that
 * stop partway, where the fields read before the failure stay filled.
 */
#include <gtest/gtest.h>

#include "BrowseFixture.h"
#include "db/Loading.h"

namespace {

const QString kId = QStringLiteral("Id");

// One stored person with every field set, and one result of each system.
class Loading : public BrowseFixture {
 protected:
  // S, W and M are 4, 5 and 6 and the three PIDs are 77, 78 and 79, so a loader that took the
  // value of another system would be noticed.
  void SetUp() override {
    set(dm.PersonTable, {{"Id", "KS85010112345"},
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
    set(dm.AudimoTable, {{"Id", "KS85010112345"},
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
    set(dm.VisimoTable, {{"Id", "KS85010112345"},
                         {"Nr", "5"},
                         {"PID", "78"},
                         {"SID", "ST2"},
                         {"Kontrast", "A"},
                         {"Dalton", "B"},
                         {"Anaglif", "C"},
                         {"Pyt1", "1"},
                         {"Pyt6", "6"},
                         {"DataBad", "2005-04-01"}});
    set(dm.FonimoTable, {{"Id", "KS85010112345"},
                         {"Nr", "6"},
                         {"PID", "79"},
                         {"SID", "ST3"},
                         {"Wyniki", "0123"},
                         {"AR", "a"},
                         {"SL", "s"},
                         {"Pyt1", "p1"},
                         {"Pyt10", "p10"},
                         {"DataBad", "2005-05-02"}});
    // The loaders are given dm but no Id, so the person they read is the one under this table's
    // cursor.
    ASSERT_TRUE(tablerows::goFirst(dm.PersonTable));
  }

  // Values are given as text; numeric fields take them as numbers.
  void set(TTable& t, std::initializer_list<std::pair<const char*, const char*>> fields) {
    tablerows::Fields values;
    // Field names are plain Latin letters, while values may hold Polish ones, as in Łucja, and
    // have to be decoded as UTF-8.
    for (const auto& [name, value] : fields) values.append({QLatin1String(name), QString::fromUtf8(value)});
    tablerows::insert(dm.connection(), t.tableName(), values);
  }

  // Records holding values a loader must leave alone where it reads nothing.
  static TPerson markedPerson() {
    // The stored row holds no -7 in S, W or M, so a -7 found after a load proves that the loader
    // did not write that counter.
    TPerson p;
    p.Id = QStringLiteral("untouched");
    p.S = p.W = p.M = -7;
    return p;
  }
};

// Hearing uses the counter S: it turns from -7 to 4 while W and M keep -7. The person's Id and the
// result's PID are stored as well, as KS85010112345 and 77, yet both records keep what the caller
// had set.
TEST_F(Loading, HearingReadsThePersonTheCounterSAndTheResult) {
  TPerson p = markedPerson();
  TAudimo a;
  a.PID = -9;
  ASSERT_TRUE(LoadAudimoResult(dm, &p, &a));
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
  EXPECT_EQ(p.W, -7);
  EXPECT_EQ(p.M, -7);
  EXPECT_EQ(p.Id, QStringLiteral("untouched"));

  EXPECT_EQ(a.Nr, 4);
  EXPECT_EQ(a.PID, -9);
  EXPECT_EQ(a.SID, QStringLiteral("ST1"));
  EXPECT_EQ(a.TonalL, QStringLiteral("N"));
  EXPECT_EQ(a.TonalR, QStringLiteral("P"));
  EXPECT_FLOAT_EQ(a.TestWord, 87.5F);
  EXPECT_FLOAT_EQ(a.TestIlustr, -1.0F);
  // Joining the three fields checks their order too: two swapped ones would give 213 or another
  // text instead of 123.
  EXPECT_EQ(a.BID_X + a.BID_Y + a.BID_Z, QStringLiteral("123"));
  EXPECT_EQ(a.Kalib, QStringLiteral("K"));
  EXPECT_EQ(a.Pyt1 + a.Pyt2 + a.Pyt3 + a.Pyt4 + a.Pyt5 + a.Pyt6, QStringLiteral("TNTNTN"));
  EXPECT_EQ(a.DataBad, QStringLiteral("2005-03-07"));
}

// Each loader gets a person record of its own, so W has to change in p alone and M in q alone.
TEST_F(Loading, VisionAndSpeechReadOnlyTheirCounterAndListedFields) {
  TPerson p = markedPerson();
  TVisimo v;
  v.PID = -9;
  ASSERT_TRUE(LoadVisimoResult(dm, &p, &v));
  EXPECT_EQ(p.W, 5);
  EXPECT_EQ(p.S, -7);
  EXPECT_EQ(p.M, -7);
  EXPECT_EQ(v.Nr, 5);
  EXPECT_EQ(v.PID, -9);
  EXPECT_EQ(v.SID, QStringLiteral("ST2"));
  EXPECT_EQ(v.Kontrast + v.Dalton + v.Anaglif, QStringLiteral("ABC"));
  // Pyt2 was not stored and adds nothing, so the joined text is the 1 of Pyt1 followed by the 6 of
  // Pyt6.
  EXPECT_EQ(v.Pyt1 + v.Pyt2 + v.Pyt6, QStringLiteral("16"));
  EXPECT_EQ(v.DataBad, QStringLiteral("2005-04-01"));

  TPerson q = markedPerson();
  TFonimo f;
  f.PID = -9;
  // The row holds a and s in these two fields. The preset text shows that the speech loader passes
  // over them, although it reads Wyniki from the same row.
  f.AR = QStringLiteral("kept");
  f.SL = QStringLiteral("kept");
  ASSERT_TRUE(LoadFonimoResult(dm, &q, &f));
  EXPECT_EQ(q.M, 6);
  EXPECT_EQ(q.S, -7);
  EXPECT_EQ(q.W, -7);
  EXPECT_EQ(f.Nr, 6);
  EXPECT_EQ(f.PID, -9);
  EXPECT_EQ(f.AR, QStringLiteral("kept"));
  EXPECT_EQ(f.SL, QStringLiteral("kept"));
  EXPECT_EQ(f.Wyniki, QStringLiteral("0123"));
  EXPECT_EQ(f.Pyt1 + f.Pyt10, QStringLiteral("p1p10"));
  EXPECT_EQ(f.SID, QStringLiteral("ST3"));
  EXPECT_EQ(f.DataBad, QStringLiteral("2005-05-02"));
}

// A successful load leaves both the person's and the result's row in the Edit state, which lasts
// until something ends it, here a move of the cursor.
TEST_F(Loading, TheRowsAreLeftInEditingUnchanged) {
  TPerson p;
  TAudimo a;
  ASSERT_TRUE(LoadAudimoResult(dm, &p, &a));
  EXPECT_EQ(dm.PersonTable.state(), TTable::State::Edit);
  EXPECT_EQ(dm.AudimoTable.state(), TTable::State::Edit);
  ASSERT_TRUE(tablerows::goFirst(dm.PersonTable));  // moving ends the editing without writing
  EXPECT_EQ(dm.PersonTable.state(), TTable::State::Browse);
  EXPECT_EQ(dm.PersonTable.fieldText(QStringLiteral("Imie")), QStringLiteral("Łucja"));
}

// A null record is refused before anything is read: S keeps -7 and the person table is still in
// Browse after either pointer was null.
TEST_F(Loading, AMissingRecordFailsAtOnce) {
  TPerson p = markedPerson();
  TAudimo a;
  EXPECT_FALSE(LoadAudimoResult(dm, nullptr, &a));
  EXPECT_FALSE(LoadAudimoResult(dm, &p, nullptr));
  EXPECT_EQ(p.S, -7);
  EXPECT_EQ(dm.PersonTable.state(), TTable::State::Browse);
  TVisimo v;
  TFonimo f;
  EXPECT_FALSE(LoadVisimoResult(dm, nullptr, &v));
  EXPECT_FALSE(LoadFonimoResult(dm, &p, nullptr));
}

// A load stops at the first field it cannot convert and does not take back what it has read. A bad
// SzkolaNr leaves Szkola filled and S at -7; a bad TestWord leaves the person stage done and
// TonalR filled.
TEST_F(Loading, AValueOfTheWrongKindFailsTheStageItIsIn) {
  // A school number that is no number, written by another program.
  dm.connection().execute(QStringLiteral("UPDATE person SET SzkolaNr = 'dwanaście'"));
  // The UPDATE goes past the table objects, so they are told of it before the next load reads
  // them.
  dm.connection().changed();
  TPerson p = markedPerson();
  TAudimo a;
  EXPECT_FALSE(LoadAudimoResult(dm, &p, &a));
  EXPECT_EQ(p.Szkola, QStringLiteral("P"));  // read up to the failing field
  EXPECT_EQ(p.S, -7);
  EXPECT_EQ(a.DataBad, QString());  // the result stage never started

  // The school number is made valid again, so that the second load passes the person stage and
  // fails in the result stage.
  dm.connection().execute(QStringLiteral("UPDATE person SET SzkolaNr = 12"));
  dm.connection().execute(QStringLiteral("UPDATE audimo SET TestWord = 'abc'"));
  dm.connection().changed();
  TPerson q;
  TAudimo b;
  EXPECT_FALSE(LoadAudimoResult(dm, &q, &b));
  EXPECT_EQ(q.S, 4);  // the person stage was done
  EXPECT_EQ(b.TonalR, QStringLiteral("P"));
}

// The new person has no row in visimo, so the load returns false with Imie already read as Zenon.
TEST_F(Loading, NoResultRowFailsTheResultStage) {
  addPerson({"ZZ9", "9", "Zenon", "Zając"});
  ASSERT_TRUE(dm.PersonTable.locate(kId, QStringLiteral("ZZ9")));
  TPerson p;
  TVisimo v;
  EXPECT_FALSE(LoadVisimoResult(dm, &p, &v));
  EXPECT_EQ(p.Imie, QStringLiteral("Zenon"));
}

}  // namespace
