/*
 * Checks how a choice of children turns into Ids, against a small database written afresh for each
 * test and opened for reading only. One table of cases serves two tests: the first compares the
 * chosen Ids with the expected ones, the second compares the results read through the original
 * choice with those read through its chosenOnce form. A last test feeds in school kinds and
 * provinces that no code stands for, and expects an error from the query and no code from the
 * lookups.
 */
#include <gtest/gtest.h>

#include "SchoolFixture.h"
#include "db/DbError.h"
#include "db/TDM.h"
#include "school/Choice.h"
#include "school/Examinations.h"
#include "support/TestEnvironment.h"

using school::Choice;

namespace {

class ChoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The file has to be there first, since a read-only connection could not create it.
    writeSchoolFixture(path);
    dm = std::make_unique<TDM>(path, DbConnection::kDefaultBusyTimeoutMs, DbConnection::Access::ReadOnly);
  }
  QStringList ids(const Choice& c) { return school::chosenIds(dm->connection(), c); }

  // Members are built in the order declared and destroyed in reverse: path needs env, and dm lets
  // go of the database before env is destroyed.
  TestEnvironment env;
  QString path = env.root() + QStringLiteral("/orbanta.sqlite");
  std::unique_ptr<TDM> dm;
};

// Builds a choice in one expression, so that a row of the table names just the fields it sets and
// the rest keep their defaults.
Choice with(const std::function<void(Choice&)>& set) {
  Choice c;
  set(c);
  return c;
}

struct ChoiceCase {
  const char* what;
  Choice choice;
  const char* expected;  // the chosen children's Ids
};

// The criteria of a row all have to hold: Gimnazjum alone gives CC03 and DD04, but together with
// the selection of EE05 and CC03 it gives just CC03. A selection without Ids chooses nobody,
// unlike a choice without criteria, which chooses everybody.
std::vector<ChoiceCase> choiceCases() {
  return {
      {"nothing", {}, "AA01 BB02 CC03 DD04 EE05"},
      {"pesel", with([](Choice& c) { c.pesel = QStringLiteral("95"); }), "AA01 BB02"},
      {"pesel in the mask", with([](Choice& c) { c.pesel = QStringLiteral("9501       "); }), "AA01"},
      {"first name, any case", with([](Choice& c) { c.imie = QStringLiteral("aN"); }), "AA01"},
      {"surname with a quote", with([](Choice& c) { c.nazwisko = QStringLiteral("o'h"); }), "CC03"},
      {"percent is a letter", with([](Choice& c) { c.nazwisko = QStringLiteral("100%"); }), "DD04"},
      {"percent matches nothing else", with([](Choice& c) { c.nazwisko = QStringLiteral("%"); }), ""},
      {"formula text", with([](Choice& c) { c.nazwisko = QStringLiteral("=sum"); }), "EE05"},
      {"kind by code, any case", with([](Choice& c) { c.szkola = QStringLiteral("P"); }), "AA01 BB02 EE05"},
      {"kind by name", with([](Choice& c) { c.szkola = QStringLiteral("Gimnazjum"); }), "CC03 DD04"},
      {"school number", with([](Choice& c) { c.szkolaNr = 3; }), "CC03 DD04"},
      {"postal code whole", with([](Choice& c) { c.kod = QStringLiteral("30-001"); }), "AA01 BB02"},
      {"postal code is no prefix", with([](Choice& c) { c.kod = QStringLiteral("30-00"); }), ""},
      {"hostile code", with([](Choice& c) { c.kod = QStringLiteral("' OR '1'='1"); }), ""},
      {"province by code", with([](Choice& c) { c.wojewodztwo = QStringLiteral("k"); }), "AA01 BB02 EE05"},
      {"province by name", with([](Choice& c) { c.wojewodztwo = QStringLiteral("ŚLĄSKIE"); }), "CC03 DD04"},
      {"from a day", with([](Choice& c) { c.from = QDate(2005, 4, 1); }), "CC03 EE05"},
      {"to a day", with([](Choice& c) { c.to = QDate(2005, 3, 1); }), "AA01"},
      {"a range", with([](Choice& c) {
         c.from = QDate(2005, 3, 2);
         c.to = QDate(2005, 3, 31);
       }),
       "AA01 BB02"},
      {"school and days", with([](Choice& c) {
         c.szkola = QStringLiteral("P");
         c.szkolaNr = 12;
         c.kod = QStringLiteral("30-001");
         c.from = QDate(2005, 3, 2);
       }),
       "AA01 BB02"},
      {"school and name", with([](Choice& c) {
         c.szkola = QStringLiteral("P");
         c.szkolaNr = 12;
         c.imie = QStringLiteral("b");
       }),
       "BB02"},
      {"selection", with([](Choice& c) {
         c.bySelection = true;
         // The Ids come back in ascending order, not the selection's, and the text with a quote
         // has to be matched as a plain Id that no child has.
         c.ids = QStringList{QStringLiteral("EE05"), QStringLiteral("AA01"), QStringLiteral("x' OR 1=1 --")};
       }),
       "AA01 EE05"},
      {"selection and school", with([](Choice& c) {
         c.bySelection = true;
         c.ids = QStringList{QStringLiteral("EE05"), QStringLiteral("CC03")};
         c.szkola = QStringLiteral("G");
       }),
       "CC03"},
      {"empty selection", with([](Choice& c) { c.bySelection = true; }), ""},
  };
}

}  // namespace

TEST_F(ChoiceTest, EachCriterionAndTogether) {
  for (const auto& c : choiceCases()) {
    SCOPED_TRACE(c.what);
    // Splitting the empty text would otherwise give a list with one empty Id, not the empty list
    // that stands for nobody.
    EXPECT_EQ(ids(c.choice), QString::fromLatin1(c.expected).split(QLatin1Char(' '), Qt::SkipEmptyParts));
  }
}

// Read for several systems, a choice is made by its children's Ids once; the
// results handed over are the same, in the same order.
TEST_F(ChoiceTest, ChosenOnceHandsOverTheSameResults) {
  // Lists Id, Nr and date of the results handed over, first for all of them and then for the
  // latest only, so that a difference in the set or in the order shows up.
  const auto results = [&](const Choice& c, school::System s) {
    QStringList out;
    for (const bool latestOnly : {false, true})
      school::forEachResult(dm->connection(), c, s, latestOnly, [&](const school::Examination& e) {
        out << QStringLiteral("%1/%2/%3").arg(e.person.Id).arg(e.nr()).arg(e.dataBad());
      });
    return out;
  };
  for (const auto& c : choiceCases()) {
    SCOPED_TRACE(c.what);
    const Choice once = school::chosenOnce(dm->connection(), c.choice);
    for (const school::System s : {school::System::Hearing, school::System::Vision, school::System::Speech})
      EXPECT_EQ(results(once, s), results(c.choice, s));
  }
  // A choice by fields is made by the Ids of its children examined within its
  // days (DD04 was not), and keeps the days; everybody stays as asked.
  const Choice school = school::chosenOnce(dm->connection(), with([](Choice& c) {
                                             c.szkolaNr = 3;
                                             c.from = QDate(2005, 4, 1);
                                           }));
  EXPECT_TRUE(school.bySelection);
  EXPECT_EQ(school.ids, QStringList{QStringLiteral("CC03")});
  EXPECT_EQ(school.from, QDate(2005, 4, 1));
  EXPECT_FALSE(school::chosenOnce(dm->connection(), {}).bySelection);
}

// A one-letter code no table holds is as unknown as a longer name: it is
// refused, never answered with nobody chosen.
TEST_F(ChoiceTest, AnUnknownKindOrProvinceIsAnError) {
  // Each row fills one of the two fields and leaves the other empty, which sets no criterion, so
  // the error can come from just that one value.
  const struct {
    const char16_t* szkola;
    const char16_t* wojewodztwo;
  } unknown[] = {
      {u"uniwersytet", u""}, {u"Q", u""}, {u"q", u""}, {u"1", u""}, {u" X ", u""},
      {u"", u"Bawaria"},     {u"", u"X"}, {u"", u"a"}, {u"", u"ś"}, {u"", u"?"},
  };
  for (const auto& c : unknown) {
    const QString szkola = QString::fromUtf16(c.szkola), wojewodztwo = QString::fromUtf16(c.wojewodztwo);
    SCOPED_TRACE((szkola + QLatin1Char('/') + wojewodztwo).toStdString());
    const Choice choice = with([&](Choice& ch) {
      ch.szkola = szkola;
      ch.wojewodztwo = wojewodztwo;
    });
    EXPECT_THROW(ids(choice), DbError);
    // An empty text is an unset field, not an unknown name, so the lookup is asked about the
    // filled one only.
    if (!szkola.isEmpty()) {
      EXPECT_EQ(school::schoolKindCode(szkola), std::nullopt);
    }
    if (!wojewodztwo.isEmpty()) {
      EXPECT_EQ(school::provinceCode(wojewodztwo), std::nullopt);
    }
  }
  // Known codes in any letter case and names still choose.
  EXPECT_EQ(school::schoolKindCode(QStringLiteral("szkoła ZAWODOWA")), QStringLiteral("Z"));
  // Spaces around a code are dropped and its letter case is ignored.
  EXPECT_EQ(school::schoolKindCode(QStringLiteral(" g ")), QStringLiteral("G"));
  EXPECT_EQ(school::provinceCode(QStringLiteral("w")), QStringLiteral("W"));
  // A code need not be the first letter of the name.
  EXPECT_EQ(school::provinceCode(QStringLiteral("Łódzkie")), QStringLiteral("E"));
}
