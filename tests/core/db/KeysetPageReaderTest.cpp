#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "db/DbError.h"
#include "db/KeysetPageReader.h"
#include "db/TDM.h"
#include "support/TableRows.h"
#include "support/TestEnvironment.h"
#include "support/TestServer.h"

// The page reader on its own, on the station's file and on the shared server:
// pages chained by their last row list every row once, in key order, through
// a range, a filter and rows written between two pages.
namespace {

using Direction = KeysetPageReader::Direction;
const QString kId = QStringLiteral("Id");

QString personId(char block, int i) {
  return QStringLiteral("%1%2").arg(QLatin1Char(block)).arg(i, 5, 10, QLatin1Char('0'));
}

class PageReader : public ::testing::TestWithParam<TestEngine> {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_ENGINE(database);
    dm = std::make_unique<TDM>(database.alias());
  }

  void addPerson(const QString& id, const QString& imie = {}, const QString& nazwisko = {}) {
    tablerows::insert(dm->connection(), QStringLiteral("person"),
                      {{kId, id}, {QStringLiteral("Imie"), imie}, {QStringLiteral("Nazwisko"), nazwisko}});
  }
  void addResult(const QString& id, int nr) {
    tablerows::insert(dm->connection(), QStringLiteral("audimo"), {{kId, id}, {QStringLiteral("Nr"), nr}});
  }

  // A row's key as text: "Id" or "Id/Nr".
  static QString keyText(const KeysetPageReader& r, const QVariantList& row) {
    QStringList parts;
    for (qsizetype i = 0; i < r.definition().keyFields.size(); ++i) parts << row.value(i).toString();
    return parts.join(QLatin1Char('/'));
  }

  // Every row, read in pages of `page` rows, each page after the last row of the one before.
  static QStringList walk(KeysetPageReader& r, Direction direction, int page) {
    QStringList out;
    TBookmark anchor;
    for (int pages = 0; pages < 100000; ++pages) {
      const QList<QVariantList> rows = r.rowsNear(anchor, direction, 0, page, {});
      for (const QVariantList& row : rows) out << keyText(r, row);
      if (rows.size() < page) break;
      anchor = TBookmark{rows.last().mid(0, r.definition().keyFields.size())};
    }
    return out;
  }

  static QStringList reversed(QStringList list) {
    std::reverse(list.begin(), list.end());
    return list;
  }

  TestEnvironment env;
  EngineDatabase database{GetParam(), env.root()};
  std::unique_ptr<TDM> dm;
};

TEST_P(PageReader, ReadsBothWaysFromAnAnchorInKeyOrder) {
  for (const int i : {7, 2, 9, 0, 5, 1, 8, 3, 6, 4}) addPerson(personId('K', i), QStringLiteral("Imię%1").arg(i));
  KeysetPageReader r(dm->connection(), schema::person(), false);
  const TBookmark five{{personId('K', 5)}};
  auto ids = [&](const QList<QVariantList>& rows) {
    QStringList out;
    for (const QVariantList& row : rows) out << keyText(r, row);
    return out;
  };
  const QStringList fields{QStringLiteral("Imie")};
  const struct {
    const char* name;
    TBookmark anchor;
    Direction direction;
    int skip, count;
    QList<int> expected;
  } cases[] = {
      {"after, one passed over", five, Direction::Forward, 1, 2, {7, 8}},
      {"before, nearest first", five, Direction::Backward, 0, 2, {4, 3}},
      {"from the end", {}, Direction::Backward, 0, 1, {9}},
      {"from the start, past the end", {}, Direction::Forward, 9, 5, {9}},
      {"before the first row", TBookmark{{personId('K', 0)}}, Direction::Backward, 0, 3, {}},
      {"all of them", {}, Direction::Forward, 0, 20, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
  };
  for (const auto& c : cases) {
    QStringList expected;
    for (const int i : c.expected) expected << personId('K', i);
    EXPECT_EQ(ids(r.rowsNear(c.anchor, c.direction, c.skip, c.count, fields)), expected) << c.name;
  }
  // The key first, then the fields asked for.
  EXPECT_EQ(r.rowsNear(five, Direction::Forward, 0, 1, fields).value(0).value(1).toString(), QStringLiteral("Imię6"));
  EXPECT_EQ(r.count(), 10);
  EXPECT_EQ(r.rowsBefore({personId('K', 5)}), 5);
  EXPECT_TRUE(r.contains({personId('K', 3)}));
  EXPECT_FALSE(r.contains({personId('K', 11)}));
  // Stepping from either end or from a row reaches every row.
  auto key = [](int i) { return std::optional<QVariantList>(QVariantList{personId('K', i)}); };
  for (int from = 0; from < 10; ++from) {
    EXPECT_EQ(r.keyNear(std::nullopt, false, from).value_or(QVariantList()).value(0).toString(), personId('K', from));
    EXPECT_EQ(r.keyNear(std::nullopt, true, from).value_or(QVariantList()).value(0).toString(),
              personId('K', 9 - from));
    for (int to = from + 1; to < 10; ++to) {
      EXPECT_EQ(r.keyNear(key(from), false, to - from - 1).value_or(QVariantList()).value(0).toString(),
                personId('K', to));
      EXPECT_EQ(r.keyNear(key(to), true, to - from - 1).value_or(QVariantList()).value(0).toString(),
                personId('K', from));
    }
  }
  EXPECT_FALSE(r.keyNear(key(9), false));
  EXPECT_FALSE(r.keyNear(std::nullopt, false, 10));
  EXPECT_THROW(r.rowsNear({}, Direction::Forward, 0, 1, {QStringLiteral("NoSuchField")}), DbError);
}

// Rows whose keys begin alike (a person's results: Id, then Nr) are paged
// through without one lost or read twice, within one person or across all.
TEST_P(PageReader, PagesAcrossKeysThatBeginAlike) {
  QStringList all;
  dm->beginTransaction();
  for (const int person : {3, 1, 2}) {
    for (int nr = 23; nr >= 1; --nr) {
      addResult(personId('P', person), nr);
    }
  }
  dm->commitTransaction();
  for (const int person : {1, 2, 3})
    for (int nr = 1; nr <= 23; ++nr) all << QStringLiteral("%1/%2").arg(personId('P', person)).arg(nr);
  // Numbers order as numbers: 2 before 10.
  std::sort(all.begin(), all.end(), [](const QString& a, const QString& b) {
    const QStringList x = a.split(QLatin1Char('/')), y = b.split(QLatin1Char('/'));
    return x[0] != y[0] ? x[0] < y[0] : x[1].toInt() < y[1].toInt();
  });
  KeysetPageReader every(dm->connection(), schema::audimo(), false);
  KeysetPageReader one(dm->connection(), schema::audimo(), true);
  one.setRange(personId('P', 2));
  const QStringList ofTwo = all.mid(23, 23);
  for (const int page : {1, 4, 7, 23, 100}) {
    EXPECT_EQ(walk(every, Direction::Forward, page), all) << page;
    EXPECT_EQ(walk(every, Direction::Backward, page), reversed(all)) << page;
    EXPECT_EQ(walk(one, Direction::Forward, page), ofTwo) << page;
    EXPECT_EQ(walk(one, Direction::Backward, page), reversed(ofTwo)) << page;
  }
  EXPECT_EQ(one.count(), 23);
  EXPECT_EQ(one.rowsBefore({personId('P', 2), 10}), 9);
  EXPECT_FALSE(one.contains({personId('P', 1), 10}));  // another person's
  EXPECT_EQ(every.count(), 69);
  // A detail reader without a master Id reads nothing.
  one.setRange(std::nullopt);
  EXPECT_FALSE(one.hasRange());
  EXPECT_TRUE(walk(one, Direction::Forward, 5).isEmpty());
  EXPECT_EQ(one.count(), 0);
  EXPECT_FALSE(one.keyNear(std::nullopt, false));
}

// Filters that drive the statements through different paths (a rare
// condition's index; one condition of few values read value by value; a
// bounded walk of the key order) list the same rows as a test of every row.
TEST_P(PageReader, FiltersListExactlyTheirRowsInKeyOrder) {
  constexpr int kEach = 5200;  // two blocks: more than an index probe counts for the broad conditions
  struct Row {
    QString id, imie, nazwisko;
  };
  QList<Row> rows;
  dm->beginTransaction();
  for (int i = 0; i < kEach; ++i) {
    for (const char block : {'A', 'Z'}) {
      const Row row{personId(block, i), block == 'A' ? QStringLiteral("Anna") : QStringLiteral("Zofia"),
                    i % 3 == 0 ? QStringLiteral("Łącka") : QStringLiteral("Nowak%1").arg(i % 4)};
      addPerson(row.id, row.imie, row.nazwisko);
      rows << row;
    }
  }
  addPerson(QStringLiteral("M00000"), QStringLiteral("Łucja"), QStringLiteral("Rzadka"));
  rows << Row{QStringLiteral("M00000"), QStringLiteral("Łucja"), QStringLiteral("Rzadka")};
  dm->commitTransaction();
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.id < b.id; });

  const struct {
    const char* filter;
    std::function<bool(const Row&)> lets;
  } cases[] = {
      {"Nazwisko = 'rzad*'", [](const Row& r) { return r.nazwisko == QStringLiteral("Rzadka"); }},
      {"Imie = 'ŁUCJA'", [](const Row& r) { return r.imie == QStringLiteral("Łucja"); }},
      {"Nazwisko = 'now*'", [](const Row& r) { return r.nazwisko.startsWith(QStringLiteral("Nowak")); }},
      {"Nazwisko = 'łą*'", [](const Row& r) { return r.nazwisko == QStringLiteral("Łącka"); }},
      {"Nazwisko = 'nowak*' AND Imie = 'zo*'",
       [](const Row& r) {
         return r.nazwisko.startsWith(QStringLiteral("Nowak")) && r.imie == QStringLiteral("Zofia");
       }},
      {"Imie = 'a*' AND Nazwisko = 'nowak1'",
       [](const Row& r) { return r.imie == QStringLiteral("Anna") && r.nazwisko == QStringLiteral("Nowak1"); }},
      {"Imie = 'nikt*'", [](const Row&) { return false; }},
  };
  KeysetPageReader r(dm->connection(), schema::person(), false);
  r.setFiltered(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter);
    r.setConditions(parseFilter(QString::fromUtf8(c.filter)));
    QStringList expected;
    for (const Row& row : rows)
      if (c.lets(row)) expected << row.id;
    EXPECT_EQ(r.count(), expected.size());
    EXPECT_EQ(walk(r, Direction::Forward, 100), expected);
    EXPECT_EQ(walk(r, Direction::Backward, 37), reversed(expected));
    if (expected.size() > 3) {
      EXPECT_EQ(r.rowsBefore({expected[3]}), 3);
      EXPECT_EQ(r.keyNear(std::nullopt, false, 2).value_or(QVariantList()).value(0).toString(), expected[2]);
      EXPECT_EQ(r.rowsNear({}, Direction::Backward, 1, 1, {}).value(0).value(0).toString(),
                expected[expected.size() - 2]);
    }
    EXPECT_EQ(r.firstWhere(QStringLiteral("imie"), QStringLiteral("Łucja")).has_value(),
              expected.contains(QStringLiteral("M00000")));
  }
  // Switched off, the conditions let everything through.
  r.setFiltered(false);
  EXPECT_EQ(r.count(), rows.size());
}

// Rows written between two pages: the next page goes on from the last row
// read, whether that row still exists or not, and shows what was written
// after it and nothing from before it, both through the program's own
// connection and after another station's writes are noticed.
TEST_P(PageReader, ATableGrowingAndShrinkingBetweenPages) {
  for (int i = 0; i < 40; i += 2) addPerson(personId('G', i), QStringLiteral("Anna"));
  for (const bool filtered : {false, true}) {
    SCOPED_TRACE(filtered ? "filtered" : "whole table");
    KeysetPageReader r(dm->connection(), schema::person(), false);
    r.setConditions(parseFilter(QStringLiteral("Imie = 'an*'")));
    r.setFiltered(filtered);
    QList<QVariantList> page = r.rowsNear({}, Direction::Forward, 0, 5, {});
    ASSERT_EQ(page.size(), 5);
    const TBookmark last{page.last()};  // G00008
    ASSERT_EQ(last.key.value(0).toString(), personId('G', 8));
    // Another row before the page, one right after it, and the page's own last row gone.
    addPerson(personId('G', 1), QStringLiteral("Anna"));
    addPerson(personId('G', 9), QStringLiteral("Anna"));
    dm->connection().execute(QStringLiteral("DELETE FROM person WHERE Id = ?"), {personId('G', 8)});
    dm->connection().changed();
    page = r.rowsNear(last, Direction::Forward, 0, 3, {});
    QStringList got;
    for (const QVariantList& row : page) got << row.value(0).toString();
    EXPECT_EQ(got, (QStringList{personId('G', 9), personId('G', 10), personId('G', 12)}));
    EXPECT_EQ(r.count(), 21);

    // Another station adds and deletes; once noticed, the pages show it.
    {
      TDM other(database.alias());
      for (const int i : {11, 13})
        tablerows::insert(other.connection(), QStringLiteral("person"),
                          {{kId, personId('G', i)}, {QStringLiteral("Imie"), QStringLiteral("Anna")}});
      other.connection().execute(QStringLiteral("DELETE FROM person WHERE Id = ?"), {personId('G', 12)});
    }
    dm->connection().noticeOthersWrites();
    got.clear();
    for (const QVariantList& row : r.rowsNear(last, Direction::Forward, 0, 3, {})) got << row.value(0).toString();
    EXPECT_EQ(got, (QStringList{personId('G', 9), personId('G', 10), personId('G', 11)}));
    got.clear();
    for (const QVariantList& row : r.rowsNear(last, Direction::Backward, 0, 2, {})) got << row.value(0).toString();
    EXPECT_EQ(got, (QStringList{personId('G', 6), personId('G', 4)}));
    EXPECT_EQ(r.count(), 22);

    // Back as it was for the other pass, with one more row that the filter
    // hides and that lies beyond the pages read.
    addPerson(personId('H', filtered ? 1 : 0), QStringLiteral("Beata"));
    for (const int i : {1, 9, 11, 13})
      dm->connection().execute(QStringLiteral("DELETE FROM person WHERE Id = ?"), {personId('G', i)});
    dm->connection().changed();
    for (const int i : {8, 12}) addPerson(personId('G', i), QStringLiteral("Anna"));
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, PageReader, ::testing::Values(TestEngine::SQLite, TestEngine::PostgreSQL),
                         [](const auto& info) { return engineName(info.param); });

}  // namespace
