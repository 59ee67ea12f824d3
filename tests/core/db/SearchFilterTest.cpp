/*
 * Checks how the texts typed into a person search become a filter, first as text and then by its
 * effect on rows. The plain test compares what personSearchFilter returns with the conditions
 * expected. SearchRun hands the same function's result to a table of six persons and reads back
 * the keys shown, so quoting, letter case and wildcard characters are judged by what they let
 * through.
 */
#include <gtest/gtest.h>

#include "BrowseFixture.h"
#include "db/SearchFilter.h"

namespace {

struct FilterCase {
  const char* pesel;
  const char* imie;
  const char* nazwisko;
  const char* filter;
};

TEST(PersonSearchFilter, BuildsTheConditionsPresentInOrder) {
  // A condition appears only for a text that is not empty, joined by AND in the order PESEL, Imie,
  // Nazwisko. Only the PESEL loses its blanks; a quote in a name is doubled so it cannot end the
  // literal.
  const FilterCase cases[] = {
      {"", "", "", ""},
      {"           ", "", "", ""},  // the empty mask's eleven blanks
      {"850", "", "", "PESEL = '850*'"},
      {"85 0  1    ", "", "", "PESEL = '8501*'"},  // blanks between digits are dropped
      {"85010112345", "", "", "PESEL = '85010112345*'"},
      {"", "anna", "", "Imie = 'anna*'"},
      {"", "", "Kowal", "Nazwisko = 'Kowal*'"},
      {"850", "Ła", "Ś", "PESEL = '850*' AND Imie = 'Ła*' AND Nazwisko = 'Ś*'"},
      {"", "", "O'Brien", "Nazwisko = 'O''Brien*'"},
      {"", " Jan ", "", "Imie = ' Jan *'"},  // taken as typed, spaces included
      {"", "50%_", "", "Imie = '50%_*'"},
  };
  for (const FilterCase& c : cases)
    EXPECT_EQ(personSearchFilter(QString::fromUtf8(c.pesel), QString::fromUtf8(c.imie), QString::fromUtf8(c.nazwisko)),
              QString::fromUtf8(c.filter))
        << c.pesel << '|' << c.imie << '|' << c.nazwisko;
}

// The filter texts the search builds, run on a table: what each lets through.
class SearchRun : public BrowseFixture {
 protected:
  // The rows come in near pairs that a wrong match would confuse: O'Brien and Obrębska part at the
  // second character, and 50xxowa would also pass if % and _ worked as wildcards.
  void SetUp() override {
    addPerson({"KS85010112345", "85010112345", "ŁUCJA", "Śliwińska"});
    addPerson({"KS85020254321", "85020254321", "łukasz", "ŚLIWIŃSKI"});
    addPerson({"KS90030311111", "90030311111", "Anna", "O'Brien"});
    addPerson({"KS90040422222", "90040422222", "Anna", "Obrębska"});
    addPerson({"KW91050533333", "91050533333", "Zofia", "50%_owa"});
    addPerson({"KW91060644444", "91060644444", "Zofia", "50xxowa"});
  }

  // Each call replaces the filter text of the fixture's table, so the cases do not narrow one
  // another.
  QStringList found(const char* pesel, const char* imie, const char* nazwisko) {
    TableGridModel& t = persons();
    t.setFilterText(personSearchFilter(QString::fromUtf8(pesel), QString::fromUtf8(imie), QString::fromUtf8(nazwisko)));
    t.setFiltered(true);
    return tablerows::shownKeys(t);
  }
};

TEST_F(SearchRun, EachConditionIsACaseInsensitiveBeginsWith) {
  struct Case {
    const char* pesel;
    const char* imie;
    const char* nazwisko;
    QStringList ids;
  };
  const QString a = QStringLiteral("KS85010112345"), b = QStringLiteral("KS85020254321"),
                c = QStringLiteral("KS90030311111"), d = QStringLiteral("KS90040422222"),
                e = QStringLiteral("KW91050533333"), f = QStringLiteral("KW91060644444");
  const Case cases[] = {
      {"", "", "", {a, b, c, d, e, f}},
      {"           ", "", "", {a, b, c, d, e, f}},
      {"850", "", "", {a, b}},
      {"8 5 0 2", "", "", {b}},
      {"85010112345", "", "", {a}},
      {"85010112346", "", "", {}},
      {"", "łu", "", {a, b}},
      {"", "ŁU", "", {a, b}},
      {"", "", "śliwiński", {b}},
      {"", "", "ŚLIWIŃSKA", {a}},
      {"", "", "o'b", {c}},
      {"", "", "50%_", {e}},
      {"", "", "50%", {e}},
      {"", "", "50_", {}},
      {"", "anna", "o", {c, d}},
      {"", "anna", "ob", {d}},
      {"9003", "anna", "o", {c}},
      {"850", "anna", "", {}},
  };
  for (const Case& k : cases)
    EXPECT_EQ(found(k.pesel, k.imie, k.nazwisko), k.ids) << k.pesel << '|' << k.imie << '|' << k.nazwisko;
}

// The filter stays switched on with no condition in it, and that lets all six rows through.
TEST_F(SearchRun, AllEditsEmptyFiltersWithAnEmptyText) {
  EXPECT_EQ(found("", "", "").size(), 6);
  EXPECT_TRUE(persons().filtered());
  EXPECT_EQ(persons().filterText(), QString());
}

}  // namespace
