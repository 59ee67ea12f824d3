/*
 * Checks a small filter language, first as text and then as rows. The first half feeds strings
 * straight to parseFilter and prefixSuccessor, with no database. The second half stores eight
 * persons in a fresh fixture for each test, sets filter texts on the person grid and compares the
 * surnames or record counts that remain. Filtering takes two steps there, the text and the switch,
 * and several tests depend on the two being independent.
 */
#include <gtest/gtest.h>

#include <memory>

#include "db/DbError.h"
#include "db/Filter.h"
#include "db/Storing.h"
#include "db/TDM.h"
#include "support/TableRows.h"
#include "support/TestEnvironment.h"

namespace {

// ---- the language ----

struct ParseCase {
  const char* text;
  // Expected conditions as "field|value|prefix" joined by ";"; null when malformed.
  const char* expected;
};

// A star counts as the prefix mark only at the end of the value: 'a*b' keeps it as text with flag
// 0, while '*' alone gives an empty prefix. A doubled quote stands for one, so 'O''Brien*' becomes
// O'Brien with flag 1. Spaces around the equals sign are optional, but AND needs one before it.
const ParseCase kParseCases[] = {
    {"", ""},
    {"   ", ""},
    {"PESEL = '850*'", "PESEL|850|1"},
    {"Imie = 'Anna'", "Imie|Anna|0"},
    {"Imie='Anna'", "Imie|Anna|0"},
    {"PESEL = '8*' AND Imie = 'an*' AND Nazwisko = 'Kowal*'", "PESEL|8|1;Imie|an|1;Nazwisko|Kowal|1"},
    {"Nazwisko = 'O''Brien*'", "Nazwisko|O'Brien|1"},
    {"Nazwisko = ''''", "Nazwisko|'|0"},
    {"Imie = 'a AND Imie = b'", "Imie|a AND Imie = b|0"},
    {"Imie = '*'", "Imie||1"},
    {"Imie = 'a*b'", "Imie|a*b|0"},
    {"Imie = '%_\\*'", "Imie|%_\\|1"},
    {"Imie = 'x' and Nazwisko = 'y'", "Imie|x|0;Nazwisko|y|0"},
    {"Imie = 'Łucja' AND Nazwisko = 'Śliwa*'", "Imie|Łucja|0;Nazwisko|Śliwa|1"},
    // malformed
    {"Imie", nullptr},
    {"Imie = Anna", nullptr},
    {"Imie = 'Anna", nullptr},
    {"= 'Anna'", nullptr},
    {"Imie = 'a' Nazwisko = 'b'", nullptr},
    {"Imie = 'a' AND", nullptr},
    {"Imie = 'a'AND Nazwisko = 'b'", nullptr},
    {"Imie = 'a' OR Nazwisko = 'b'", nullptr},
    {"Imie = 'a'; DROP TABLE person", nullptr},
    {"Imie = 'a' AND Nazwisko = 'b' ''", nullptr},
};

class ParseFilterTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseFilterTest, ConditionsOrAFault) {
  const ParseCase c = GetParam();
  const QString text = QString::fromUtf8(c.text);
  // The return matters: parsing a malformed text again below would throw outside EXPECT_THROW.
  if (c.expected == nullptr) {
    EXPECT_THROW(parseFilter(text), DbError) << c.text;
    return;
  }
  QStringList got;
  for (const FilterCondition& f : parseFilter(text))
    got << f.field + QLatin1Char('|') + f.value + QLatin1Char('|') + (f.prefix ? QLatin1Char('1') : QLatin1Char('0'));
  EXPECT_EQ(got.join(QLatin1Char(';')), QString::fromUtf8(c.expected)) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Texts, ParseFilterTest, ::testing::ValuesIn(kParseCases));

// The successor is the exclusive upper end of a range that starts at the prefix: texts from "abc"
// up to but not including "abd" begin with "abc". An empty prefix has no such end, so the result
// is empty.
TEST(PrefixSuccessor, BoundsExactlyTheTextsThatBeginWithThePrefix) {
  EXPECT_EQ(prefixSuccessor(QStringLiteral("abc")), QStringLiteral("abd"));
  EXPECT_EQ(prefixSuccessor(QStringLiteral("ł")), QString(QChar(0x0143)));
  EXPECT_EQ(prefixSuccessor(QString()), QString());
  // U+D800 to U+DFFF are surrogates, not characters, so the step from U+D7FF lands on U+E000.
  EXPECT_EQ(prefixSuccessor(QString(QChar(0xD7FF))), QString(QChar(0xE000)));
  // U+10FFFF is the last code point and cannot be raised, so it is dropped and the letter before
  // it goes up instead, from a to b. The array has no terminator, hence the explicit length 2.
  const char32_t maxThenA[] = {U'a', 0x10FFFF};
  EXPECT_EQ(prefixSuccessor(QString::fromUcs4(maxThenA, 2)), QStringLiteral("b"));
}

// ---- filtering the person table ----

class PersonFilter : public ::testing::Test {
 protected:
  // The names mix letter case, Polish letters and the LIKE characters %, _ and backslash.
  // "100%_pewny" and "100xypewny" form a pair that an unescaped pattern would confuse.
  void SetUp() override {
    const char* people[][3] = {
        {"Anna", "Kowalska", "85010112345"},    {"ANDRZEJ", "Nowak", "85020254321"},
        {"łucja", "Śliwa", "90030311111"},      {"Łukasz", "ŚLIWIŃSKI", "90040422222"},
        {"Ola", "O'Brien", "91050533333"},      {"Piotr", "100%_pewny", "92060644444"},
        {"Piotr", "100xypewny", "92060655555"}, {"Ewa", "Back\\slash", "93070766666"},
    };
    for (const auto& p : people) {
      TPerson person;
      person.Imie = QString::fromUtf8(p[0]);
      person.Nazwisko = QString::fromUtf8(p[1]);
      person.PESEL = QString::fromUtf8(p[2]);
      ASSERT_TRUE(findOrAddPerson(dm.connection(), person));
    }
  }

  // The surnames the filter lets through, in table order.
  QStringList surnames(const QString& filter) {
    persons().setFilterText(filter);
    persons().setFiltered(true);
    QStringList out;
    for (const QVariantList& row : tablerows::shown(persons(), {QStringLiteral("Nazwisko")}))
      out << row.value(1).toString();
    // The grid's own count must agree with the rows it lists.
    EXPECT_EQ(out.size(), persons().recordCount()) << filter.toStdString();
    // Sorting by UTF-16 code unit frees the expected lists from row order. ŚLIWIŃSKI comes before
    // Śliwa because L (0x4C) is below l (0x6C).
    out.sort();
    return out;
  }

  // Declaration order matters: dm needs the root folder from env, and grids_, declared last, is
  // destroyed before the connection it was built on.
  TestEnvironment env;
  TDM dm{env.root() + QStringLiteral("/orbanta.sqlite")};
  // The models of the database window's grids, made when first asked for.
  tablerows::WindowModels& grids() {
    // SetUp does not touch the grids, so the models are first built after the persons are stored.
    if (!grids_) grids_ = std::make_unique<tablerows::WindowModels>(dm.connection());
    return *grids_;
  }
  TableGridModel& persons() { return grids().persons; }
  TableGridModel& audimo() { return grids().audimo; }
  TableGridModel& visimo() { return grids().visimo; }
  TableGridModel& fonimo() { return grids().fonimo; }
  std::unique_ptr<tablerows::WindowModels> grids_;
};

struct FilterCase {
  const char* filter;
  const char* surnames;  // sorted, joined by ","
};

// Matching ignores case for Polish letters too, so 'ŁU*' finds łucja and Łukasz. With _ as a
// wildcard '100_*' would match two surnames; taken literally it matches none. The last entry is
// one value, x' OR '1'='1, which is nobody's surname.
const FilterCase kFilterCases[] = {
    {"", "100%_pewny,100xypewny,Back\\slash,Kowalska,Nowak,O'Brien,ŚLIWIŃSKI,Śliwa"},
    {"PESEL = '85*'", "Kowalska,Nowak"},
    {"PESEL = '85010112345'", "Kowalska"},
    {"PESEL = '8501011234'", ""},  // whole value without "*"
    {"Imie = 'an*'", "Kowalska,Nowak"},
    {"Imie = 'ANNA'", "Kowalska"},
    {"Imie = 'ŁU*'", "ŚLIWIŃSKI,Śliwa"},
    {"Imie = 'łucja'", "Śliwa"},
    {"Nazwisko = 'śliw*'", "ŚLIWIŃSKI,Śliwa"},
    {"Nazwisko = 'śliwiński'", "ŚLIWIŃSKI"},
    {"Nazwisko = 'o''b*'", "O'Brien"},
    {"Nazwisko = '100%*'", "100%_pewny"},
    {"Nazwisko = '100%_*'", "100%_pewny"},
    {"Nazwisko = '100_*'", ""},
    {"Nazwisko = 'back\\*'", "Back\\slash"},
    {"Imie = 'piotr' AND Nazwisko = '100x*'", "100xypewny"},
    {"Imie = 'a*' AND Nazwisko = 'k*'", "Kowalska"},
    {"Nazwisko = '*'", "100%_pewny,100xypewny,Back\\slash,Kowalska,Nowak,O'Brien,ŚLIWIŃSKI,Śliwa"},
    {"Nazwisko = 'x'' OR ''1''=''1'", ""},
};

class PersonFilterCases : public PersonFilter, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(PersonFilterCases, ListsExactlyTheMatchingPersons) {
  const QString expected = QString::fromUtf8(GetParam().surnames);
  EXPECT_EQ(surnames(QString::fromUtf8(GetParam().filter)).join(QLatin1Char(',')), expected) << GetParam().filter;
}

INSTANTIATE_TEST_SUITE_P(Filters, PersonFilterCases, ::testing::ValuesIn(kFilterCases));

TEST_F(PersonFilter, FilterTextDoesNothingUntilSwitchedOnAndStopsWhenSwitchedOff) {
  persons().setFilterText(QStringLiteral("Imie = 'an*'"));
  EXPECT_EQ(persons().recordCount(), 8);
  persons().setFiltered(true);
  EXPECT_EQ(persons().recordCount(), 2);
  EXPECT_EQ(persons().filterText(), QStringLiteral("Imie = 'an*'"));
  // Switching off does not need the text cleared first.
  persons().setFiltered(false);
  EXPECT_EQ(persons().recordCount(), 8);
}

TEST_F(PersonFilter, OnWithAnEmptyTextListsEveryone) {
  persons().setFilterText(QString());
  persons().setFiltered(true);
  // No conditions means no restriction, yet the switch still reads as on.
  EXPECT_TRUE(persons().filtered());
  EXPECT_EQ(persons().recordCount(), 8);
}

TEST_F(PersonFilter, MalformedTextOrUnsearchableFieldKeepsTheFilterInForce) {
  persons().setFilterText(QStringLiteral("Imie = 'an*'"));
  persons().setFiltered(true);
  // Three different faults: an unclosed quote, a person field that cannot be searched, and an
  // unknown name. Each must throw before the old text is replaced.
  EXPECT_THROW(persons().setFilterText(QStringLiteral("Imie = 'an")), DbError);
  EXPECT_THROW(persons().setFilterText(QStringLiteral("Kod = '00-950'")), DbError);
  EXPECT_THROW(persons().setFilterText(QStringLiteral("NoSuchField = 'x'")), DbError);
  EXPECT_EQ(persons().filterText(), QStringLiteral("Imie = 'an*'"));
  EXPECT_EQ(persons().recordCount(), 2);
}

TEST_F(PersonFilter, FieldNamesIgnoreLetterCase) {
  EXPECT_EQ(surnames(QStringLiteral("nazwisko = 'NOW*'")), QStringList{QStringLiteral("Nowak")});
}

TEST_F(PersonFilter, ValuesNeverReachTheStatementText) {
  // A value written to break out of its quotes is searched for as it stands.
  EXPECT_TRUE(surnames(QStringLiteral("Nazwisko = ''') OR 1=1 --*'")).isEmpty());
  // The full count shows that the search left the table's rows in place.
  persons().setFiltered(false);
  EXPECT_EQ(persons().recordCount(), 8);
}

TEST_F(PersonFilter, AFilterStaysOnTheTableForLaterUsers) {
  // Called for its side effect: the filter stays on afterwards.
  surnames(QStringLiteral("Nazwisko = 'Nowak'"));
  EXPECT_EQ(persons().recordCount(), 1);
  // Lookup sees just the filtered rows. Anna Kowalska is stored, but her key, initials plus PESEL,
  // is not found while Nowak alone is listed.
  EXPECT_FALSE(persons().locate(QStringLiteral("Id"), QStringLiteral("AK85010112345")));
  EXPECT_TRUE(persons().locate(QStringLiteral("Id"), QStringLiteral("AN85020254321")));
}

}  // namespace
