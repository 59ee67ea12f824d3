#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QUrl>

#include "RawDb.h"
#include "db/DbError.h"
#include "db/Deleting.h"
#include "db/GroupCounts.h"
#include "db/Schema.h"
#include "db/SearchFilter.h"
#include "db/StoredFindings.h"
#include "db/Storing.h"
#include "db/TDM.h"
#include "support/TableRows.h"
#include "support/TestEnvironment.h"
#include "support/TestServer.h"

// The same behaviour on the station's file and on the shared server.
namespace {

TPerson person(const char* imie, const char* nazwisko, const char* pesel) {
  TPerson p;
  p.Imie = QString::fromUtf8(imie);
  p.Nazwisko = QString::fromUtf8(nazwisko);
  p.PESEL = QString::fromUtf8(pesel);
  return p;
}

FileOrigin origin(const char* name, const char* sha) {
  FileOrigin o;
  o.name = QString::fromUtf8(name);
  o.folder = QStringLiteral("/wyniki");
  o.size = 120;
  o.modified = QStringLiteral("2005-03-07T10:00:00.000Z");
  o.sha256 = QString::fromUtf8(sha);
  o.firstLine = QStringLiteral("linia");
  return o;
}

class OnEngine : public ::testing::TestWithParam<TestEngine> {
 protected:
  void SetUp() override { SKIP_WITHOUT_ENGINE(database); }

  QStringList searchSurname(TDM& dm, const char* surname) {
    tablerows::WindowModels grids(dm.connection());
    TableGridModel& t = grids.persons;
    t.setFilterText(personSearchFilter({}, {}, QString::fromUtf8(surname)));
    t.setFiltered(true);
    return tablerows::shownKeys(t);
  }

  TestEnvironment env;
  EngineDatabase database{GetParam(), env.root()};
};

TEST_P(OnEngine, CreatesTheCurrentSchemaOnceAndOpensItAgain) {
  { TDM dm(database.alias()); }
  { TDM again(database.alias()); }
  TDM reader(database.alias(), 50, DbConnection::Access::ReadOnly);
  RawDb raw(database.alias());
  EXPECT_EQ(raw.value(QStringLiteral("SELECT version FROM schema_info")).toInt(), schema::kVersion);
  EXPECT_EQ(raw.value(QStringLiteral("SELECT COUNT(*) FROM schema_info")).toInt(), 1);
  EXPECT_EQ(schema::inspect(reader.connection()), schema::State::Current);
}

TEST_P(OnEngine, UpgradesAnEarlierVersionStepByStep) {
  const bool server = GetParam() == TestEngine::PostgreSQL;
  { TDM dm(database.alias()); }
  {
    // Back to the first version: the journal, the findings and what keeps them are gone.
    RawDb raw(database.alias());
    const auto dropTrigger = [&](const QString& name, const char* table) {
      return raw.tryExec(QStringLiteral("DROP TRIGGER %1%2")
                             .arg(name, server ? QStringLiteral(" ON ") + QLatin1String(table) : QString()));
    };
    for (const char* t : {"audimo", "visimo", "fonimo"}) {
      const QString table = QLatin1String(t);
      ASSERT_TRUE(dropTrigger(table + QStringLiteral("_deleted"), t));
      for (const char* op : {"insert", "delete", "update"})
        ASSERT_TRUE(dropTrigger(table + QStringLiteral("_counted_") + QLatin1String(op), t));
      if (server) {
        ASSERT_TRUE(raw.tryExec(QStringLiteral("DROP FUNCTION %1_recounted()").arg(table)));
      }
      ASSERT_TRUE(raw.tryExec(QStringLiteral("ALTER TABLE %1 DROP COLUMN Wniosek").arg(table)));
    }
    for (const char* op : {"insert", "delete", "update"})
      ASSERT_TRUE(dropTrigger(QStringLiteral("person_grouped_") + QLatin1String(op), "person"));
    if (server) {
      ASSERT_TRUE(raw.tryExec(QStringLiteral("DROP FUNCTION person_regrouped()")));
    }
    ASSERT_TRUE(raw.tryExec(QStringLiteral("DROP TABLE group_counts")));
    for (const QString& c : findings::columnsAdded(QStringLiteral("person")))
      ASSERT_TRUE(raw.tryExec(QStringLiteral("ALTER TABLE person DROP COLUMN %1").arg(c)));
    ASSERT_TRUE(raw.tryExec(QStringLiteral("DROP TABLE journal")));
    if (server) {
      ASSERT_TRUE(raw.tryExec(QStringLiteral("DROP FUNCTION journal_mark_deleted()")));
      // The mark of writes and the triggers that raise it.
      ASSERT_TRUE(raw.tryExec(QStringLiteral("DROP FUNCTION changes_marked() CASCADE")));
      ASSERT_TRUE(raw.tryExec(QStringLiteral("DROP TABLE changes")));
    }
    ASSERT_TRUE(raw.tryExec(QStringLiteral("UPDATE schema_info SET version = 1")));
    // A result stored by the first version, to be judged by the upgrade.
    ASSERT_TRUE(raw.tryExec(QStringLiteral("INSERT INTO person (Id, S, M, W) VALUES ('AB1', 1, 0, 0)")));
    ASSERT_TRUE(raw.tryExec(QStringLiteral("INSERT INTO audimo (Id, Nr) VALUES ('AB1', 1)")));
  }
  TDM dm(database.alias());
  EXPECT_EQ(schema::inspect(dm.connection()), schema::State::Current);
  TPerson p = person("Jan", "Kowalski", "85010112345");
  const FileOrigin o = origin("a.txt", "aa");
  ASSERT_TRUE(storeAudimo(dm.connection(), p, TAudimo{}, &o));
  RawDb raw(database.alias());
  EXPECT_EQ(raw.value(QStringLiteral("SELECT version FROM schema_info")).toInt(), schema::kVersion);
  EXPECT_EQ(raw.value(QStringLiteral("SELECT COUNT(*) FROM journal WHERE Usuniety = 0")).toInt(), 1);
  // The old result was judged (an empty result fills no page) and counted.
  EXPECT_EQ(raw.rows(QStringLiteral("SELECT Id, Wniosek FROM audimo ORDER BY Id")),
            (QList<QVariantList>{{QStringLiteral("AB1"), int(findings::kUnreadable)},
                                 {QStringLiteral("JK85010112345"), int(findings::kUnreadable)}}));
  EXPECT_EQ(raw.rows(QStringLiteral("SELECT Id, AudimoWyniki, AudimoWniosek, VisimoWyniki FROM person ORDER BY Id")),
            (QList<QVariantList>{{QStringLiteral("AB1"), 1, int(findings::kUnreadable), 0},
                                 {QStringLiteral("JK85010112345"), 1, int(findings::kUnreadable), 0}}));
  ASSERT_TRUE(raw.tryExec(QStringLiteral("DELETE FROM audimo")));
  EXPECT_EQ(raw.rows(QStringLiteral("SELECT Usuniety FROM journal")), (QList<QVariantList>{{1}}));
}

// The counts kept per group of children are those of their person rows.
void expectGroupCountsOfThePersons(RawDb& raw) {
  QStringList sums;
  for (const QString& c : groupcounts::counterColumns()) sums << QStringLiteral("SUM(%1)").arg(c);
  const QString keys = groupcounts::keyColumns().join(QStringLiteral(", "));
  const QList<QVariantList> kept =
      raw.rows(QStringLiteral("SELECT %1, %2 FROM group_counts WHERE Dzieci > 0 GROUP BY %1 ORDER BY %1")
                   .arg(keys, sums.join(QStringLiteral(", "))));
  QStringList counted{QStringLiteral("COUNT(*)")};
  for (const char* t : {"audimo", "visimo", "fonimo"}) {
    const QString n = findings::countColumn(QLatin1String(t)), w = findings::latestColumn(QLatin1String(t));
    counted << QStringLiteral("SUM(CASE WHEN %1 > 0 THEN 1 ELSE 0 END)").arg(n) << QStringLiteral("SUM(%1)").arg(n)
            << QStringLiteral("SUM(CASE WHEN %1 = 1 THEN 1 ELSE 0 END)").arg(w)
            << QStringLiteral("SUM(CASE WHEN %1 = 2 THEN 1 ELSE 0 END)").arg(w);
  }
  const QList<QVariantList> persons = raw.rows(QStringLiteral("SELECT %1, %2 FROM person GROUP BY %1 ORDER BY %1")
                                                   .arg(keys, counted.join(QStringLiteral(", "))));
  // Compared as text: the engines answer sums in different integer types.
  const auto text = [](const QList<QVariantList>& rows) {
    QStringList out;
    for (const QVariantList& r : rows) {
      QStringList cells;
      for (const QVariant& v : r) cells << v.toString();
      out << cells.join(QLatin1Char('|'));
    }
    return out;
  };
  EXPECT_EQ(text(kept), text(persons));
}

// The person rows' counts and latest findings follow every store and delete.
TEST_P(OnEngine, PersonRowsCountResultsAndKeepTheLatestFinding) {
  TDM dm(database.alias());
  tablerows::WindowModels grids(dm.connection());
  TPerson p = person("Anna", "Nowak", "95010112345");
  p.Wojewodztwo = QStringLiteral("K");
  p.Szkola = QStringLiteral("P");
  p.Zamieszkanie = QStringLiteral("1");
  p.Ocena = QStringLiteral("3");
  p.Powtarza = QStringLiteral("N");
  TAudimo clear;
  for (QString* f : {&clear.Pyt1, &clear.Pyt2, &clear.Pyt5}) *f = QStringLiteral("A");
  clear.Pyt3 = QStringLiteral("B");
  clear.Pyt4 = clear.Pyt6 = QStringLiteral("C");
  clear.TonalL = QStringLiteral("1");
  clear.TonalR = QStringLiteral("2");
  clear.TestWord = 82.5F;
  clear.BID_X = clear.BID_Y = clear.BID_Z = clear.Kalib = QStringLiteral("1");
  clear.DataBad = QStringLiteral("2005-03-01");
  TAudimo surely = clear;
  surely.BID_Z = QStringLiteral("3");  // "na pewno ma problemy ze słuchem"

  RawDb raw(database.alias());
  const auto counts = [&] {
    return raw.rows(QStringLiteral("SELECT AudimoWyniki, AudimoWniosek FROM person")).value(0);
  };
  const auto none = int(findings::kNone), found = int(findings::kFound);
  ASSERT_TRUE(storeAudimo(dm.connection(), p, surely));
  EXPECT_EQ(counts(), (QVariantList{1, found}));
  expectGroupCountsOfThePersons(raw);
  ASSERT_TRUE(storeAudimo(dm.connection(), p, clear));
  EXPECT_EQ(counts(), (QVariantList{2, none}));
  ASSERT_TRUE(storeAudimo(dm.connection(), p, surely));
  EXPECT_EQ(raw.rows(QStringLiteral("SELECT Nr, Wniosek FROM audimo ORDER BY Nr")),
            (QList<QVariantList>{{1, found}, {2, none}, {3, found}}));
  EXPECT_EQ(counts(), (QVariantList{3, found}));
  expectGroupCountsOfThePersons(raw);
  // Deleting the latest makes the one before it the latest.
  ASSERT_TRUE(raw.tryExec(QStringLiteral("DELETE FROM audimo WHERE Nr = 3")));
  EXPECT_EQ(counts(), (QVariantList{2, none}));
  ASSERT_TRUE(raw.tryExec(QStringLiteral("DELETE FROM audimo WHERE Nr = 2")));
  EXPECT_EQ(counts(), (QVariantList{1, found}));
  expectGroupCountsOfThePersons(raw);
  ASSERT_TRUE(raw.tryExec(QStringLiteral("DELETE FROM audimo")));
  EXPECT_EQ(counts().value(0), 0);
  EXPECT_TRUE(counts().value(1).isNull());

  // A later file of the same child naming no province is judged with the
  // stored person, whose page reads well.
  TPerson unnamed = p;
  unnamed.Wojewodztwo.clear();
  ASSERT_TRUE(storeAudimo(dm.connection(), unnamed, clear));
  EXPECT_EQ(counts(), (QVariantList{1, none}));
  TPerson other = person("Ewa", "Lis", "97050512345");
  ASSERT_TRUE(storeAudimo(dm.connection(), other, clear));
  EXPECT_EQ(raw.value(QStringLiteral("SELECT AudimoWniosek FROM person WHERE Id = 'EL97050512345'")).toInt(),
            int(findings::kUnreadable));
  expectGroupCountsOfThePersons(raw);

  // A child moved to another school, then deleted with its results.
  ASSERT_TRUE(raw.tryExec(QStringLiteral("UPDATE person SET Szkola = 'G', SzkolaNr = 3 WHERE Id = 'AN95010112345'")));
  expectGroupCountsOfThePersons(raw);
  ASSERT_TRUE(grids.persons.locate(QStringLiteral("Id"), QStringLiteral("AN95010112345")));
  deletePersons(dm.connection(), {grids.persons.current().key.value(0).toString()},
                [](DeleteFailure) { ADD_FAILURE(); });
  expectGroupCountsOfThePersons(raw);
  EXPECT_EQ(raw.value(QStringLiteral("SELECT SUM(Dzieci) FROM group_counts")).toInt(), 1);
}

// Statements that write many rows at once (a station's group sent to the
// server, a deletion of many) keep the same counts as rows written one by
// one: each person's count and latest finding, and the counts per group.
TEST_P(OnEngine, CountsFollowStatementsThatWriteManyRowsAtOnce) {
  { TDM dm(database.alias()); }
  RawDb raw(database.alias());
  const auto expectPersonCounts = [&] {
    EXPECT_EQ(raw.value(QStringLiteral(
                            "SELECT COUNT(*) FROM person p WHERE p.AudimoWyniki <> (SELECT COUNT(*) FROM audimo r "
                            "WHERE r.Id = p.Id) OR COALESCE(p.AudimoWniosek, -1) <> COALESCE((SELECT r.Wniosek FROM "
                            "audimo r WHERE r.Id = p.Id ORDER BY r.Nr DESC LIMIT 1), -1)"))
                  .toInt(),
              0);
    expectGroupCountsOfThePersons(raw);
  };
  ASSERT_TRUE(raw.tryExec(
      QStringLiteral("INSERT INTO person (Id, Wojewodztwo, Szkola, SzkolaNr, S, M, W) VALUES "
                     "('A1', 'K', 'P', 1, 0, 0, 0), ('A2', 'K', 'P', 1, 0, 0, 0), ('A3', 'K', 'G', 2, 0, 0, 0), "
                     "('A4', 'M', 'G', 2, 0, 0, 0), ('A5', '', '', 0, 0, 0, 0), ('A6', 'K', 'P', 1, 0, 0, 0)")));
  expectPersonCounts();
  ASSERT_TRUE(raw.tryExec(QStringLiteral(
      "INSERT INTO audimo (Id, Nr, Wniosek) VALUES ('A1', 1, 1), ('A1', 2, 0), ('A1', 3, 2), ('A2', 1, 1), "
      "('A3', 1, 0), ('A3', 2, 1), ('A4', 1, 2), ('A5', 1, 1), ('A5', 2, 1), ('B9', 1, 0)")));
  expectPersonCounts();
  ASSERT_TRUE(raw.tryExec(QStringLiteral("UPDATE audimo SET Wniosek = 1 WHERE Nr >= 2")));
  expectPersonCounts();
  // Moved to another school, and counters only raised: the groups follow the first alone.
  ASSERT_TRUE(
      raw.tryExec(QStringLiteral("UPDATE person SET Szkola = 'X', SzkolaNr = 9 WHERE Id IN ('A1', 'A3', 'A5')")));
  ASSERT_TRUE(raw.tryExec(QStringLiteral("UPDATE person SET S = S + 1")));
  expectPersonCounts();
  ASSERT_TRUE(raw.tryExec(QStringLiteral("UPDATE audimo SET Id = 'A6' WHERE Id = 'A1' AND Nr = 3")));
  expectPersonCounts();
  ASSERT_TRUE(raw.tryExec(QStringLiteral("DELETE FROM audimo WHERE Nr >= 2")));
  expectPersonCounts();
  ASSERT_TRUE(raw.tryExec(QStringLiteral("DELETE FROM person WHERE Szkola = 'X'")));
  expectPersonCounts();
  EXPECT_EQ(raw.value(QStringLiteral("SELECT SUM(Dzieci) FROM group_counts")).toInt(), 3);
}

TEST_P(OnEngine, StoresNumbersCountersAndTheJournalAlike) {
  TDM dm(database.alias());
  tablerows::WindowModels grids(dm.connection());
  TPerson p = person("Łucja", "Śliwa", "90030311111");
  TAudimo hearing;
  hearing.TestWord = 12.5f;
  hearing.TestIlustr = 0.1f;
  hearing.TonalL = QStringLiteral("ąęłńóśźż");
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(storeAudimo(dm.connection(), p, hearing));
  TVisimo vision;
  ASSERT_TRUE(storeVisimo(dm.connection(), p, vision));
  RawDb raw(database.alias());
  EXPECT_EQ(raw.rows(QStringLiteral("SELECT Id, S, W, M FROM person")),
            (QList<QVariantList>{{QStringLiteral("ŁŚ90030311111"), 3, 1, 0}}));
  EXPECT_EQ(raw.rows(QStringLiteral("SELECT Nr, TonalL FROM audimo ORDER BY Nr")),
            (QList<QVariantList>{
                {1, QStringLiteral("ąęłńóśźż")}, {2, QStringLiteral("ąęłńóśźż")}, {3, QStringLiteral("ąęłńóśźż")}}));
  // Read back through the program: the same number, not a rounded one.
  ASSERT_TRUE(tablerows::goFirst(grids.audimo));
  EXPECT_EQ(tablerows::currentFloat(grids.audimo, QStringLiteral("TestIlustr")), static_cast<double>(0.1f));
}

TEST_P(OnEngine, AFileIsStoredOnceUntilItsResultIsDeleted) {
  TDM dm(database.alias());
  tablerows::WindowModels grids(dm.connection());
  TPerson p = person("Jan", "Kowalski", "85010112345");
  const FileOrigin o = origin("a.txt", "abc");
  const StoreOutcome first = storeAudimo(dm.connection(), p, TAudimo{}, &o);
  const StoreOutcome second = storeAudimo(dm.connection(), p, TAudimo{}, &o);
  ASSERT_TRUE(first.stored);
  ASSERT_TRUE(second.stored);
  EXPECT_FALSE(first.receipt.alreadyStored);
  EXPECT_TRUE(second.receipt.alreadyStored);
  EXPECT_EQ(second.receipt.nr, first.receipt.nr);

  ASSERT_TRUE(grids.persons.locate(QStringLiteral("Id"), QStringLiteral("JK85010112345")));
  int failures = 0;
  deletePersons(dm.connection(), {grids.persons.current().key.value(0).toString()}, [&](DeleteFailure) { ++failures; });
  EXPECT_EQ(failures, 0);
  const StoreOutcome third = storeAudimo(dm.connection(), p, TAudimo{}, &o);
  ASSERT_TRUE(third.stored);
  EXPECT_FALSE(third.receipt.alreadyStored);
  RawDb raw(database.alias());
  EXPECT_EQ(raw.value(QStringLiteral("SELECT COUNT(*) FROM audimo")).toInt(), 1);
  EXPECT_EQ(raw.rows(QStringLiteral("SELECT Usuniety FROM journal ORDER BY Lp")), (QList<QVariantList>{{1}, {0}}));
}

TEST_P(OnEngine, SearchesIgnoreLetterCaseOfPolishLetters) {
  TDM dm(database.alias());
  for (auto [imie, nazwisko, pesel] :
       {std::tuple{"ŁUCJA", "Śliwińska", "85010112345"}, std::tuple{"łukasz", "ŚLIWIŃSKI", "85020254321"},
        std::tuple{"Anna", "Żółć", "90030311111"}, std::tuple{"Anna", "Sliwa", "90040422222"}}) {
    TPerson p = person(imie, nazwisko, pesel);
    ASSERT_TRUE(findOrAddPerson(dm.connection(), p));
  }
  EXPECT_EQ(searchSurname(dm, "śliwiń"),
            (QStringList{QStringLiteral("ŁŚ85010112345"), QStringLiteral("łŚ85020254321")}));
  EXPECT_EQ(searchSurname(dm, "ŚLIWIŃSKA"), QStringList{QStringLiteral("ŁŚ85010112345")});
  EXPECT_EQ(searchSurname(dm, "żÓŁ"), QStringList{QStringLiteral("AŻ90030311111")});
  EXPECT_EQ(searchSurname(dm, "sl"), QStringList{QStringLiteral("AS90040422222")});
}

TEST_P(OnEngine, ASearchIsAnsweredThroughAnIndex) {
  TDM dm(database.alias());
  RawDb raw(database.alias());
  const QString query = QStringLiteral("SELECT Id FROM person WHERE NazwiskoFold >= 'śl' AND NazwiskoFold < 'śm'");
  QString plan;
  if (GetParam() == TestEngine::PostgreSQL) {
    // An empty table is read whole; forbid that to see what the index offers.
    ASSERT_TRUE(raw.tryExec(QStringLiteral("SET enable_seqscan = off")));
    for (const QVariantList& row : raw.rows(QStringLiteral("EXPLAIN ") + query)) plan += row.value(0).toString();
  } else {
    for (const QVariantList& row : raw.rows(QStringLiteral("EXPLAIN QUERY PLAN ") + query))
      plan += row.value(3).toString();
  }
  EXPECT_TRUE(plan.contains(QLatin1String("person_NazwiskoFold"), Qt::CaseInsensitive)) << plan.toStdString();
}

// Filters letting through more rows than an index would be asked for: the
// table reads a surname with few values one value at a time ("Kowalska"),
// or walks the key order, from where the conditions of few values agree
// ("Zofia"), and falls back on the index when the matches lie beyond the
// walk (from the start for "Nowak...").
TEST_P(OnEngine, BroadSearchesListTheFirstAndLastRowsInKeyOrder) {
  constexpr int kEach = 5200;
  TDM dm(database.alias());
  tablerows::WindowModels grids(dm.connection());
  TableGridModel& t = grids.persons;
  auto id = [](char block, int i) {
    return QStringLiteral("%1%2").arg(QLatin1Char(block)).arg(i, 5, 10, QLatin1Char('0'));
  };
  dm.beginTransaction();
  for (int i = 0; i < kEach; ++i) {
    // One surname, and forty beginning alike: read by value, and by a walk or the index.
    const QString surnames[] = {QStringLiteral("Kowalska"), QStringLiteral("Nowak%1").arg(i % 40)};
    for (const char block : {'A', 'Z'}) {
      tablerows::insert(dm.connection(), QStringLiteral("person"),
                        {{QStringLiteral("Id"), id(block, i)},
                         {QStringLiteral("Nazwisko"), surnames[block == 'A' ? 0 : 1]},
                         {QStringLiteral("Imie"), block == 'A' ? QStringLiteral("Anna") : QStringLiteral("Zofia")}});
    }
  }
  dm.commitTransaction();
  const struct {
    const char* imie;
    const char* nazwisko;
    char block;
  } searches[] = {{"", "KOW", 'A'}, {"", "now", 'Z'}, {"zo", "now", 'Z'}};
  for (const auto& [imie, nazwisko, block] : searches) {
    t.setFilterText(personSearchFilter({}, QString::fromUtf8(imie), QString::fromUtf8(nazwisko)));
    t.setFiltered(true);
    KeysetPageReader& pages = t.reader();
    const std::optional<QVariantList> first = pages.keyNear(std::nullopt, false);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->value(0).toString(), id(block, 0));
    EXPECT_EQ(pages.keyNear(*first, false).value_or(QVariantList()).value(0).toString(), id(block, 1));
    const QList<QVariantList> page =
        pages.rowsNear({}, KeysetPageReader::Direction::Forward, 2, 3, {QStringLiteral("Nazwisko")});
    ASSERT_EQ(page.size(), 3);
    EXPECT_EQ(page[2].value(0).toString(), id(block, 4));
    const std::optional<QVariantList> last = pages.keyNear(std::nullopt, true);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->value(0).toString(), id(block, kEach - 1));
    const std::optional<QVariantList> beforeLast = pages.keyNear(*last, true);
    ASSERT_TRUE(beforeLast);
    EXPECT_EQ(beforeLast->value(0).toString(), id(block, kEach - 2));
    ASSERT_TRUE(t.gotoBookmark(TBookmark{*beforeLast}));
    EXPECT_EQ(tablerows::currentText(t, QStringLiteral("Id")), id(block, kEach - 2));
    EXPECT_EQ(t.recordCount(), kEach);
    EXPECT_EQ(tablerows::recNo(t), kEach - 1);
  }
}

TEST_P(OnEngine, AReadingConnectionWritesNothing) {
  { TDM dm(database.alias()); }
  TDM reader(database.alias(), 50, DbConnection::Access::ReadOnly);
  TPerson p = person("Jan", "Kowalski", "85010112345");
  const StoreOutcome added = findOrAddPerson(reader.connection(), p);
  EXPECT_FALSE(added.stored);
  EXPECT_FALSE(added.reason.isEmpty());
  RawDb raw(database.alias());
  EXPECT_EQ(raw.value(QStringLiteral("SELECT COUNT(*) FROM person")).toInt(), 0);
}

TEST_P(OnEngine, AReadingConnectionNeedsTheTables) {
  try {
    TDM reader(database.alias(), 50, DbConnection::Access::ReadOnly);
    if (GetParam() == TestEngine::PostgreSQL) ADD_FAILURE() << "opened a database without tables";
  } catch (const DbError& e) {
    EXPECT_TRUE(e.message().startsWith(QStringLiteral("Nie można otworzyć bazy danych"))) << e.what();
  }
}

TEST_P(OnEngine, ForeignTablesAreRefusedUntouched) {
  {
    RawDb raw(database.alias());
    ASSERT_TRUE(raw.tryExec(QStringLiteral("CREATE TABLE customers (name TEXT)")));
  }
  EXPECT_THROW(TDM dm(database.alias()), DbError);
  RawDb raw(database.alias());
  EXPECT_EQ(raw.value(QStringLiteral("SELECT COUNT(*) FROM customers")).toInt(), 0);
}

TEST_P(OnEngine, OthersWritesAreNoticedWhenAskedAndOnlyThen) {
  TDM window(database.alias());
  int told = 0;
  window.connection().addListener([&] { ++told; });
  window.connection().noticeOthersWrites();
  const int first = told;
  window.connection().noticeOthersWrites();
  EXPECT_EQ(told, first);  // nothing written meanwhile
  {
    TDM station(database.alias());
    TPerson p = person("Ewa", "Żak", "95050512345");
    ASSERT_TRUE(storeAudimo(station.connection(), p, TAudimo{}));
  }
  window.connection().noticeOthersWrites();
  EXPECT_EQ(told, first + 1);
  EXPECT_EQ(searchSurname(window, "ża"), QStringList{QStringLiteral("EŻ95050512345")});
}

// Writes that leave every table as many rows as before are noticed too:
// a row added and another deleted, a row changed, and a write made and
// noticed again between two looks.
TEST_P(OnEngine, OthersWritesThatKeepTheCountsAreNoticed) {
  TDM window(database.alias());
  ASSERT_TRUE(RawDb(database.alias()).tryExec(QStringLiteral("INSERT INTO person (Id, Imie) VALUES ('X0', 'Ewa')")));
  int told = 0;
  window.connection().addListener([&] { ++told; });
  window.connection().noticeOthersWrites();
  const struct {
    const char* what;
    QStringList statements;
  } writes[] = {
      {"a person added and another deleted",
       {QStringLiteral("INSERT INTO person (Id, Imie) VALUES ('X1', 'Ola')"),
        QStringLiteral("DELETE FROM person WHERE Id = 'X0'")}},
      {"a person's name changed", {QStringLiteral("UPDATE person SET Imie = 'Ala' WHERE Id = 'X1'")}},
      {"a person added, deleted and added again",
       {QStringLiteral("INSERT INTO person (Id, Imie) VALUES ('X2', 'Iga')"),
        QStringLiteral("DELETE FROM person WHERE Id = 'X2'"),
        QStringLiteral("INSERT INTO person (Id, Imie) VALUES ('X2', 'Iga')")}},
  };
  for (const auto& w : writes) {
    const int before = told;
    {
      RawDb station(database.alias());
      for (const QString& sql : w.statements) ASSERT_TRUE(station.tryExec(sql)) << sql.toStdString();
    }
    window.connection().noticeOthersWrites();
    EXPECT_EQ(told, before + 1) << w.what;
    window.connection().noticeOthersWrites();
    EXPECT_EQ(told, before + 1) << w.what << ": told again with nothing written";
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, OnEngine, ::testing::Values(TestEngine::SQLite, TestEngine::PostgreSQL),
                         [](const auto& info) { return engineName(info.param); });

}  // namespace
