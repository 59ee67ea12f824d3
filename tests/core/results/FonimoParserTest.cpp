/*
 * Checks ParseFonimoLine against one well-formed example line and a table of edits to it. For each
 * row, checkCase builds the edited line, parses it into fresh records and, when the line is well
 * formed, compares the whole field map. Two further tests cut the example at every length and pass
 * in lines too short to parse. kExample and kExampleFields describe the same line, so they must be
 * changed together.
 */
#include <gtest/gtest.h>

#include "ParserCases.h"
#include "results/Parsers.h"

namespace {

const QString kExample = QStringLiteral(
    "KM_106_3_00000000000_W_Aaa_Bbb_2_;_KID_P_4_N_0_1_2_0_1_1_0_1_2_1_12_00-950_;_W_112_;_SF_1_;_MO_1_;_AR_2_;_SL_1_;_"
    "GR_1_;_");

// Listed in the order the values stand in kExample; fixed words such as KM and KID have no field.
// The ten tokens after N are Pyt1 to Pyt10. Fields left out, such as PA_X or G2, are expected to
// keep their defaults.
const Fields kExampleFields = {
    {"PID", "106"},        {"SID", "3"},      {"PESEL", "00000000000"},
    {"Wojewodztwo", "W"},  {"Imie", "Aaa"},   {"Nazwisko", "Bbb"},
    {"Zamieszkanie", "2"}, {"Szkola", "P"},   {"Ocena", "4"},
    {"Powtarza", "N"},     {"Pyt1", "0"},     {"Pyt2", "1"},
    {"Pyt3", "2"},         {"Pyt4", "0"},     {"Pyt5", "1"},
    {"Pyt6", "1"},         {"Pyt7", "0"},     {"Pyt8", "1"},
    {"Pyt9", "2"},         {"Pyt10", "1"},    {"SzkolaNr", "12"},
    {"Kod", "00-950"},     {"Wyniki", "112"}, {"SF", "1"},
    {"MO", "1"},           {"AR", "2"},       {"SL", "1"},
    {"GR", "1"},
};

// A repeated entry overwrites the earlier one: with W_21012 added at the end, Wyniki goes from 112
// to 21012. An empty text in the changes means that the field stays at its default because its
// entry is gone or its key is not recognised.
const LineCase kCases[] = {
    {"the example", nullptr, nullptr, true},
    {"runs before PID, SID and PESEL", u"KM_106_3_0", u"KM__106____3__0", true},
    {"run between kind of school and grade", u"_P_4_", u"_P__4_", true},
    {"doubled separator after the surname", u"Bbb_2", u"Bbb__2", false},
    {"six-character PESEL kept as it is", u"00000000000", u"654321", true, {{"PESEL", "654321"}}},
    {"names with Polish letters",
     u"Aaa_Bbb",
     u"Jędrzej_Śliwiński",
     true,
     {{"Imie", "Jędrzej"}, {"Nazwisko", "Śliwiński"}}},
    {"six answers instead of ten", u"0_1_2_0_1_1_0_1_2_1_12", u"0_1_2_0_1_1_12", false},
    {"nine answers", u"0_1_2_0_1_1_0_1_2_1_12", u"0_1_2_0_1_1_0_1_2_12", false},
    {"no entries",
     u"_;_W_112_;_SF_1_;_MO_1_;_AR_2_;_SL_1_;_GR_1_;_",
     u"_;_",
     true,
     {{"Wyniki", ""}, {"SF", ""}, {"MO", ""}, {"AR", ""}, {"SL", ""}, {"GR", ""}}},
    {"two-value entries",
     u"GR_1_;_",
     u"GR_1_;_PA_1_0_;_G1_2_1_;_",
     true,
     {{"PA_X", "1"}, {"PA_Y", "0"}, {"G1_X", "2"}, {"G1_Y", "1"}}},
    {"remaining single-value entries",
     u"GR_1_;_",
     u"GR_1_;_G2_a b_;_G3_ą_;_PM_12;3_;_",
     true,
     {{"G2", "a b"}, {"G3", "ą"}, {"PM", "12;3"}}},
    {"PA with one value", u"GR_1_;_", u"GR_1_;_PA_1_;_", false},
    {"G1 with one value", u"GR_1_;_", u"GR_1_;_G1_2_;_", false},
    {"PA with three values", u"GR_1_;_", u"GR_1_;_PA_1_0_1_;_", false},
    {"assessments repeated", u"GR_1_;_", u"GR_1_;_W_21012_;_", true, {{"Wyniki", "21012"}}},
    {"assessments of eight characters", u"W_112_", u"W_12345678_", true, {{"Wyniki", "12345678"}}},
    {"empty assessments", u"W_112_", u"W__", false},
    {"value without ';_'", u"MO_1_;_", u"MO_1_", false},
    {"value followed directly by ';'", u"MO_1_;_", u"MO_1;_", false},
    {"key in small letters is another key", u"_;_W_112_;_SF", u"_;_w_112_;_SF", true, {{"Wyniki", ""}}},
    {"other key with a one-word value first", u"_;_W_112", u"_;_Uwagi_dobrze_W_112", true},
    {"other key with a one-word value between", u"SF_1_;_MO", u"SF_1_;_Uwagi_dobrze_MO", true},
    {"other key with a one-word value last", u"GR_1_;_", u"GR_1_;_Uwagi_dobrze_", true},
    {"other key with an empty value", u"GR_1_;_", u"GR_1_;_Uwagi__", false},
    {"trailing word without '_'", u"GR_1_;_", u"GR_1_;_koniec", false},
};

class FonimoLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(FonimoLine, ParsesAsTheCaseSays) { checkCase<TFonimo>(ParseFonimoLine, kExample, kExampleFields, GetParam()); }

// lineCaseName builds the test names from letters and digits alone, so two rows must not differ
// only in punctuation or spacing: GoogleTest needs unique names.
INSTANTIATE_TEST_SUITE_P(Variations, FonimoLine, ::testing::ValuesIn(kCases), lineCaseName);

TEST(FonimoParser, OnlyCutsAtEntryBoundariesAreWellFormed) {
  std::vector<qsizetype> expected;
  // The 9 is the length of "00-950_;_", so the first cut falls right after the person block. Each
  // pass then finds the next ";_" and the step of 2 moves past it. After the last entry the search
  // gives -1, with the full length already stored.
  for (qsizetype at = kExample.indexOf(u"00-950_;_") + 9;; at += 2) {
    expected.push_back(at);
    at = kExample.indexOf(u";_", at);
    if (at < 0) break;
  }
  ASSERT_EQ(expected.size(), 7u);  // after the person block and after each of the six entries
  EXPECT_EQ(expected.back(), kExample.size());
  EXPECT_EQ(wellFormedPrefixLengths<TFonimo>(ParseFonimoLine, kExample), expected);
}

TEST(FonimoParser, ShortLinesAreRefusedUntouched) { checkShortLinesRefused<TFonimo>(ParseFonimoLine, u"KM"); }

}  // namespace
