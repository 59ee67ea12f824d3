/*
 * Runs ParseVisimoLine over one good line and many small changes to it. The table rows go through
 * checkCase, which gets the example line, its fields and the row. Two further tests cut the line
 * short: one looks for the lengths at which a prefix is still a well-formed line, the other hands
 * the parser lines that are too short.
 */
#include <gtest/gtest.h>

#include "ParserCases.h"
#include "results/Parsers.h"

namespace {

// The base line of the table and of the cut test. It has the child's data up to the first ";_",
// then the KID part up to the postal code, then entries of a key and a value, with ";_" closing
// both parts and both entries.
const QString kExample =
    QStringLiteral("KW_105_3_00000000000_W_Aaa_Bbb_2_;_KID_P_4_N_A_B_C_A_B_A_12_00-950_;_Dalton_090_;_Anaglif_7_;_");

// What the unchanged example yields. Kontrast is not listed because the example has no such entry;
// rows that add one name its value themselves.
const Fields kExampleFields = {
    {"PID", "105"},        {"SID", "3"},       {"PESEL", "00000000000"},
    {"Wojewodztwo", "W"},  {"Imie", "Aaa"},    {"Nazwisko", "Bbb"},
    {"Zamieszkanie", "2"}, {"Szkola", "P"},    {"Ocena", "4"},
    {"Powtarza", "N"},     {"Pyt1", "A"},      {"Pyt2", "B"},
    {"Pyt3", "C"},         {"Pyt4", "A"},      {"Pyt5", "B"},
    {"Pyt6", "A"},         {"SzkolaNr", "12"}, {"Kod", "00-950"},
    {"Dalton", "090"},     {"Anaglif", "7"},
};

// A row gives its name, the part of kExample to replace, the replacement, whether the line is then
// accepted, and the fields that differ from kExampleFields. Two null pointers leave the line as it
// is. For example, "_$69_" for "_105_" still gives PID 105, as hexadecimal 69 is 6 * 16 + 9. When
// a key is repeated the last value counts: Kontrast 11111111 followed by 22222222 gives 22222222.
// The reordered row ends on the example's own values, so it lists no differing field.
const LineCase kCases[] = {
    {"the example", nullptr, nullptr, true},
    {"letter as third character", u"KW_105", u"KWq105", true},
    // Runs of separators only before PID, SID and PESEL and between the kind
    // of school and the grade.
    {"runs before PID, SID and PESEL", u"KW_105_3_0", u"KW___105___3__0", true},
    {"doubled separator after the PESEL", u"00000000000_W", u"00000000000__W", false},
    {"doubled separator after the province", u"W_Aaa", u"W__Aaa", false},
    {"doubled separator after the first name", u"Aaa_Bbb", u"Aaa__Bbb", false},
    {"doubled separator after the residence", u"_2_;_KID", u"_2__;_KID", false},
    {"run between kind of school and grade", u"_P_4_", u"_P___4_", true},
    {"doubled separator after KID", u"KID_P", u"KID__P", false},
    {"doubled separator after the grade", u"_4_N_", u"_4__N_", false},
    {"doubled separator between answers", u"_C_A_", u"_C__A_", false},
    {"doubled separator before the school number", u"A_12_", u"A__12_", false},
    {"two-character province", u"_W_Aaa", u"_WA_Aaa", false},
    {"province '_'", u"_W_Aaa", u"__Aaa", false},
    {"names with Polish letters",
     u"Aaa_Bbb",
     u"Łucja_Żółkiewska-Bąk",
     true,
     {{"Imie", "Łucja"}, {"Nazwisko", "Żółkiewska-Bąk"}}},
    {"one-character fields beyond ASCII", u"_W_Aaa", u"_Ż_Aaa", true, {{"Wojewodztwo", "Ż"}}},
    {"one-character field beyond the Polish letters", u"_C_", u"_€_", true, {{"Pyt3", "€"}}},
    {"tokens with spaces and semicolons", u"_3_0", u"_stanowisko 3; A_0", true, {{"SID", "stanowisko 3; A"}}},
    {"six-character PESEL kept as it is", u"00000000000", u"123456", true, {{"PESEL", "123456"}}},
    {"hexadecimal PID", u"_105_", u"_$69_", true, {{"PID", "105"}}},
    {"PID with a letter", u"_105_", u"_105a_", false},
    {"school number with a letter", u"_12_00", u"_12a_00", false},
    {"school number with leading spaces", u"_12_00", u"_  12_00", true},
    {"two-character residence", u"_2_;_KID", u"_22_;_KID", false},
    {"section end missing after the residence", u"_2_;_KID", u"_2_KID", false},
    {"marker longer than KID", u"KID_", u"KIDS_", false},
    {"marker in small letters", u"KID_", u"kid_", false},
    {"two-character answer", u"_C_", u"_CC_", false},
    {"five answers", u"A_B_C_A_B_A_12", u"A_B_C_A_B_12", false},
    {"seven answers", u"A_B_C_A_B_A_12", u"A_B_C_A_B_A_A_12", false},
    {"';_' missing after the postal code", u"00-950_;_", u"00-950_", false},
    {"no entries", u"_;_Dalton_090_;_Anaglif_7_;_", u"_;_", true, {{"Dalton", ""}, {"Anaglif", ""}}},
    {"contrast of eight characters", u"_;_Dalton", u"_;_Kontrast_12345678_;_Dalton", true, {{"Kontrast", "12345678"}}},
    {"contrast repeated at the end",
     u"Anaglif_7_;_",
     u"Anaglif_7_;_Kontrast_11111111_;_Kontrast_22222222_;_",
     true,
     {{"Kontrast", "22222222"}}},
    {"entries reordered and repeated", u"Dalton_090_;_Anaglif_7_;_",
     u"Anaglif_1_;_Dalton_000_;_Anaglif_7_;_Dalton_090_;_", true},
    {"contrast with a run of separators before its value", u"_;_Dalton", u"_;_Kontrast__12345678_;_Dalton", false},
    {"empty colour value", u"Dalton_090_", u"Dalton__", false},
    {"colour value followed directly by ';'", u"Dalton_090_;_", u"Dalton_090;_", false},
    {"colour value without ';_'", u"Dalton_090_;_", u"Dalton_090_Anaglif_1_;_", false},
    {"stereo value of two characters", u"Anaglif_7_", u"Anaglif_77_", false},
    {"stereo value '_'", u"Anaglif_7_;_", u"Anaglif___;_", false},
    {"stereo value without the section end", u"Anaglif_7_;_", u"Anaglif_7_", false},
    // Other keys are passed over token by token.
    {"other key with a one-letter value", u"_;_Dalton", u"_;_Uwagi_x_Dalton", true},
    {"other key with a closed value", u"_;_Dalton", u"_;_Uwagi_x_;_Dalton", true},
    {"key in other letter case is another key", u"_;_Dalton", u"_;_kontrast_12345678_;_Dalton", true},
    {"other key with an empty value", u"_;_Dalton", u"_;_Uwagi__Dalton", false},
    {"trailing word with its '_'", u"Anaglif_7_;_", u"Anaglif_7_;_koniec_", true},
    {"trailing word without '_'", u"Anaglif_7_;_", u"Anaglif_7_;_koniec", false},
};

class VisimoLine : public ::testing::TestWithParam<LineCase> {};

// GetParam() is one row of kCases, so a failing row is reported as a test of its own and the
// others still run.
TEST_P(VisimoLine, ParsesAsTheCaseSays) { checkCase<TVisimo>(ParseVisimoLine, kExample, kExampleFields, GetParam()); }

INSTANTIATE_TEST_SUITE_P(Variations, VisimoLine, ::testing::ValuesIn(kCases), lineCaseName);

// The entries are optional, so a line cut right after a closed part or entry is still complete,
// while a cut inside a key, a value or a ";_" is not.
TEST(VisimoParser, OnlyCutsAtEntryBoundariesAreWellFormed) {
  // Gives the length of the example up to and including the part, which has to occur in it, since
  // indexOf would return -1 otherwise.
  const auto after = [](const char16_t* part) {
    return kExample.indexOf(QString::fromUtf16(part)) + qsizetype(std::char_traits<char16_t>::length(part));
  };
  // These are 69 characters with no entry, 82 with Dalton and 94 for the whole line, in rising
  // order as the comparison covers order too.
  const std::vector<qsizetype> expected = {after(u"00-950_;_"), after(u"Dalton_090_;_"), kExample.size()};
  EXPECT_EQ(wellFormedPrefixLengths<TVisimo>(ParseVisimoLine, kExample), expected);
}

TEST(VisimoParser, ShortLinesAreRefusedUntouched) { checkShortLinesRefused<TVisimo>(ParseVisimoLine, u"KW"); }

}  // namespace
