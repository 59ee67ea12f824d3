/*
 * Compares the columns of the sheets with lists written out by hand, so a title renamed, moved,
 * added or dropped fails here until the list is changed too. titles() collects what
 * sheets::fieldColumns answers for a table and words() splits the expected text; the two must
 * agree in length and order.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "db/Schema.h"
#include "sheets/FieldColumns.h"
#include "sheets/SchoolSheets.h"

// The column titles the spreadsheets show come from the field tables (and
// the journal's definition); every title stays as it was written, in the
// tables' column order.

namespace {

QStringList titles(const TableDef& table) {
  QStringList out;
  for (const sheets::SheetColumn& c : sheets::fieldColumns(table)) out << c.title;
  return out;
}

// A title cannot contain "|" itself, and a doubled bar would give an empty title, as split keeps
// empty parts.
QStringList words(const char* text) { return QString::fromUtf8(text).split(QLatin1Char('|')); }

// Columns kept for the program's own use must stay out: the person table also has ImieFold,
// NazwiskoFold and PESELFold, and none of them has a title here.
TEST(FieldColumns, EveryTableKeepsItsTitles) {
  const struct {
    const TableDef& table;
    const char* titles;
  } cases[] = {
      {schema::person(),
       "Identyfikator|Imię|Nazwisko|PESEL|Województwo|Płeć|Szkoła|Numer szkoły|Kod|Zamieszkanie|Ocena|Powtarza|"
       "Licznik wyników słuchu|Licznik wyników mowy|Licznik wyników wzroku"},
      {schema::audimo(),
       "Identyfikator|Nr|PID|SID|TonalL|TonalR|TestWord|TestIlustr|BID_X|BID_Y|BID_Z|Kalib|Pyt1|Pyt2|Pyt3|Pyt4|Pyt5|"
       "Pyt6|Data badania"},
      {schema::visimo(), "Identyfikator|Nr|PID|SID|Kontrast|Dalton|Anaglif|Pyt1|Pyt2|Pyt3|Pyt4|Pyt5|Pyt6|Data badania"},
      {schema::fonimo(),
       "Identyfikator|Nr|PID|SID|Wyniki|AR|SF|MO|PA_X|PA_Y|G1_X|G1_Y|G2|G3|PM|GR|SL|Pyt1|Pyt2|Pyt3|Pyt4|Pyt5|Pyt6|"
       "Pyt7|Pyt8|Pyt9|Pyt10|Data badania"},
      {schema::journal(),
       "Lp.|Plik|Folder|Rozmiar (bajty)|Zmieniony|SHA-256|System|Identyfikator|Nr|Zaimportowano|Komputer|"
       "Pierwszy wiersz|Pomyłka|Usunięty"},
  };
  for (const auto& c : cases) EXPECT_EQ(titles(c.table), words(c.titles)) << c.table.name.toStdString();
}

// The referral sheet takes the child's columns from the person table's.
TEST(FieldColumns, ReferralSheetKeepsItsColumns) {
  using sheets::CellKind;
  const QList<sheets::SheetColumn> columns = sheets::referralColumns();
  QStringList titles;
  QList<CellKind> kinds;
  QStringList naming;
  for (const sheets::SheetColumn& c : columns) {
    titles << c.title;
    kinds << c.kind;
    if (c.namesRow) naming << c.title;
  }
  EXPECT_EQ(titles, words("Identyfikator|Imię|Nazwisko|PESEL|Szkoła|Numer szkoły|Kod|Data badania|System|Nr|Wynik"));
  // Identifier and PESEL are text although they may be all digits, as a number cell would drop a
  // leading zero. The school's number and the result's Nr are integers.
  EXPECT_EQ(kinds, (QList<CellKind>{CellKind::Text, CellKind::Text, CellKind::Text, CellKind::Text, CellKind::Text,
                                    CellKind::Integer, CellKind::Text, CellKind::Date, CellKind::Text,
                                    CellKind::Integer, CellKind::Text}));
  EXPECT_EQ(naming, words("Identyfikator|Imię|Nazwisko"));
}

}  // namespace
