/*
 * Pins down the layout of the person and result records and the lookup tables that describe the
 * three screening systems. The record tests walk the fields through forEachField, recordFields and
 * the field tables, checking names, order, defaults, column numbers and value kinds. The last test
 * looks up each system by its code, key and table name and follows its counter to a member of
 * TPerson. Adding, renaming or moving a field means updating the expected lists here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RecordMap.h"
#include "results/RecordFields.h"
#include "results/ScreeningSystem.h"

namespace {

// Visits a default-built record and keeps the names in visiting order; the values are ignored.
template <class Record>
std::vector<std::string> fieldNames() {
  std::vector<std::string> names;
  forEachField(Record{}, [&](const char* name, const auto&) { names.emplace_back(name); });
  return names;
}

TEST(Records, FieldsInTheirOrder) {
  // The extra parentheses around the vector are needed: the macro would otherwise split its
  // arguments at the commas inside the braces.
  EXPECT_EQ(fieldNames<TPerson>(),
            (std::vector<std::string>{"Id", "Imie", "Nazwisko", "PESEL", "Wojewodztwo", "Plec", "Szkola", "SzkolaNr",
                                      "Kod", "Zamieszkanie", "Ocena", "Powtarza", "S", "M", "W"}));
  EXPECT_EQ(fieldNames<TAudimo>(), (std::vector<std::string>{"PID", "Nr", "SID", "Pyt1", "Pyt2", "Pyt3", "Pyt4", "Pyt5",
                                                             "Pyt6", "TonalL", "TonalR", "TestWord", "TestIlustr",
                                                             "BID_X", "BID_Y", "BID_Z", "Kalib", "DataBad"}));
  EXPECT_EQ(fieldNames<TVisimo>(), (std::vector<std::string>{"Nr", "PID", "SID", "Pyt1", "Pyt2", "Pyt3", "Pyt4", "Pyt5",
                                                             "Pyt6", "Kontrast", "Dalton", "Anaglif", "DataBad"}));
  EXPECT_EQ(fieldNames<TFonimo>(),
            (std::vector<std::string>{"PID",  "Nr",   "SID",  "Pyt1",  "Pyt2", "Pyt3", "Pyt4", "Pyt5",   "Pyt6",
                                      "Pyt7", "Pyt8", "Pyt9", "Pyt10", "AR",   "SF",   "MO",   "PA_X",   "PA_Y",
                                      "G1_X", "G1_Y", "G2",   "G3",    "PM",   "GR",   "SL",   "Wyniki", "DataBad"}));
}

TEST(Records, Defaults) {
  // Texts are empty, integers 0, except PID and the scores, which are -1.
  for (const auto& [name, value] : fieldMap(TPerson{})) {
    const bool number = name == "SzkolaNr" || name == "S" || name == "M" || name == "W";
    EXPECT_EQ(value, number ? "0" : "") << name;
  }
  // Works on the text form of the fields, so one check serves integers, floats and texts alike. Nr
  // is passed over, and a new numeric field would need its own branch, since the last one expects
  // an empty text.
  const auto expectDefaults = [](const FieldMap& fields) {
    for (const auto& [name, value] : fields) {
      if (name == "PID" || name == "TestWord" || name == "TestIlustr") {
        EXPECT_EQ(value, "-1") << name;
      } else if (name != "Nr") {
        EXPECT_EQ(value, "") << name;
      }
    }
  };
  expectDefaults(fieldMap(TAudimo{}));
  expectDefaults(fieldMap(TVisimo{}));
  expectDefaults(fieldMap(TFonimo{}));
  // Compared as floats too, because the map above holds only what floatText made of them.
  EXPECT_EQ(TAudimo{}.TestWord, -1.0F);
  EXPECT_EQ(TAudimo{}.TestIlustr, -1.0F);
}

// Every column of a record's table is taken by exactly one field; a result
// table's column 0 is the person's Id, which no record holds.
template <class Record>
void expectColumnsFilled(int firstColumn) {
  std::vector<int> taken;
  for (const RecordField<Record>& f : recordFields<Record>()) taken.push_back(f.column);
  std::sort(taken.begin(), taken.end());
  // After sorting, the columns must run on without a gap from firstColumn. With firstColumn 1,
  // columns 1, 2, 3 pass, while 1, 2, 2 fail at the third place, where 3 is expected.
  for (std::size_t i = 0; i < taken.size(); ++i) EXPECT_EQ(taken[i], firstColumn + static_cast<int>(i));
}

TEST(Records, EveryColumnTakenOnce) {
  expectColumnsFilled<TPerson>(0);
  expectColumnsFilled<TAudimo>(1);
  expectColumnsFilled<TVisimo>(1);
  expectColumnsFilled<TFonimo>(1);
}

TEST(Records, FieldKindsFollowTheMembers) {
  // A lambda that returns a value cannot use ASSERT macros, so an unknown name is recorded with
  // ADD_FAILURE and Text is returned just to let the test go on.
  const auto kindOf = [](const auto& fields, const char* name) {
    for (const auto& f : fields)
      if (std::string(f.name) == name) return f.kind();
    ADD_FAILURE() << name;
    return FieldKind::Text;
  };
  EXPECT_EQ(kindOf(kPersonFields, "SzkolaNr"), FieldKind::Integer);
  EXPECT_EQ(kindOf(kPersonFields, "Imie"), FieldKind::Text);
  EXPECT_EQ(kindOf(kAudimoFields, "TestWord"), FieldKind::Float);
  EXPECT_EQ(kindOf(kAudimoFields, "PID"), FieldKind::Integer);
  EXPECT_EQ(kindOf(kFonimoFields, "Wyniki"), FieldKind::Text);
}

TEST(ScreeningSystems, EachFoundByItsNames) {
  struct Case {
    screening::System system;
    const char* table;
    const char* code;
    const char* key;
    const char* counter;
  };
  const Case cases[] = {{screening::System::Hearing, "audimo", "KS", "hearing", "S"},
                        {screening::System::Vision, "visimo", "KW", "vision", "W"},
                        {screening::System::Speech, "fonimo", "KM", "speech", "M"}};
  for (const Case& c : cases) {
    const screening::SystemDescription& d = screening::describe(c.system);
    EXPECT_EQ(d.system, c.system);
    EXPECT_STREQ(d.table, c.table);
    EXPECT_EQ(screening::systemOfFormatCode(QLatin1String(c.code)), c.system);
    EXPECT_EQ(screening::systemOfKey(QLatin1String(c.key)), c.system);
    EXPECT_EQ(screening::systemOfTable(QLatin1String(c.table)), c.system);
    EXPECT_STREQ(d.counter, c.counter);
    // The round trip through emptyResult shows that a result record alone is enough to tell its
    // system.
    EXPECT_EQ(screening::systemOf(screening::emptyResult(c.system)), c.system);
  }
  EXPECT_EQ(screening::systemOfFormatCode(QStringLiteral("KX")), std::nullopt);
  // Keys are matched by exact case, so "Hearing" is not "hearing".
  EXPECT_EQ(screening::systemOfKey(QStringLiteral("Hearing")), std::nullopt);
  // The counters are the person record's own fields.
  TPerson p;
  // Three different values, so that a counterMember pointing at the wrong field shows up. The
  // letters do not follow the order of the systems: Vision counts in W and Speech in M.
  p.S = 1;
  p.W = 2;
  p.M = 3;
  EXPECT_EQ(p.*screening::describe(screening::System::Hearing).counterMember, 1);
  EXPECT_EQ(p.*screening::describe(screening::System::Vision).counterMember, 2);
  EXPECT_EQ(p.*screening::describe(screening::System::Speech).counterMember, 3);
}

}  // namespace
