/*
 * Shows what storing a child's screening result does to the database: the person row is found or
 * added by its Id, the system's counter on that row rises, and the result is written under the new
 * number, all or nothing. The tests store through one connection, db, and look through a second,
 * raw, which sees only what has been committed; table models over db stand in for an open window.
 * Triggers, bad counters and a lock force failures, and the remaining tests deal with journal
 * rows, transactions, notices to the tables and the field each value lands in.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <limits>
#include <utility>

#include "RawDb.h"
#include "db/DbConnection.h"
#include "db/StoredFindings.h"
#include "db/Storing.h"
#include "db/TableGridModel.h"
#include "support/TableRows.h"
#include "support/TestEnvironment.h"

namespace {

const QString kId = QStringLiteral("Id");

// Texts are read as UTF-8 so that Polish letters in the literals survive. Fields not named here
// keep the defaults of TPerson.
TPerson person(const char* imie, const char* nazwisko, const char* pesel, int school = 1) {
  TPerson p;
  p.Imie = QString::fromUtf8(imie);
  p.Nazwisko = QString::fromUtf8(nazwisko);
  p.PESEL = QString::fromUtf8(pesel);
  p.SzkolaNr = school;
  return p;
}

// ---- the person Id ----

struct IdCase {
  const char* imie;
  const char* nazwisko;
  const char* pesel;
  const char* id;
};

// An empty name gives X in its place, but an empty PESEL empties the whole Id, whatever the names
// are: Jan Kowalski without one gets "" and not "JK". The PESEL's length is not checked, as "1"
// giving "JK1" shows.
const IdCase kIdCases[] = {
    {"Jan", "Kowalski", "85010112345", "JK85010112345"},
    {"Jan", "", "85010112345", "JX85010112345"},
    {"", "Kowalski", "85010112345", "XK85010112345"},
    {"", "", "85010112345", "XX85010112345"},
    {"jan", "kowalski", "85010112345", "jk85010112345"},  // letter case kept
    {"Łucja", "Śliwa", "90030311111", "ŁŚ90030311111"},   // Polish letters stay single characters
    {"Jan", "Kowalski", "12345600000", "JK12345600000"},
    {"Jan", "Kowalski", "1", "JK1"},
    {"Jan", "Kowalski", "", ""},
    {" an", "Kowalski", "85010112345", " K85010112345"},  // taken as it stands, space included
};

class PersonIdTest : public ::testing::TestWithParam<IdCase> {};

TEST_P(PersonIdTest, InitialsOrXThenPesel) {
  const IdCase c = GetParam();
  EXPECT_EQ(personId(person(c.imie, c.nazwisko, c.pesel)), QString::fromUtf8(c.id));
}

INSTANTIATE_TEST_SUITE_P(Cases, PersonIdTest, ::testing::ValuesIn(kIdCases));

// ---- storing ----

class Storing : public ::testing::Test {
 protected:
  // Counts through the second connection, so rows of a transaction still open on db are not
  // included. The table name goes into the SQL text because a name cannot be bound as a parameter.
  int count(const char* table) {
    return raw.value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt();
  }
  // The counters come in the order S, W, M: S rises with storeAudimo, W with storeVisimo and M
  // with storeFonimo. Expected rows such as {Id, 2, 0, 0} therefore mean two hearing results and
  // none of the others.
  QList<QVariantList> personRows() { return raw.rows(QStringLiteral("SELECT Id, S, W, M FROM person ORDER BY Id")); }
  QList<QVariantList> numbers(const char* table) {
    return raw.rows(QStringLiteral("SELECT Id, Nr FROM %1 ORDER BY Id, Nr").arg(QLatin1String(table)));
  }
  // Everything in the four tables, to show a failure changed nothing.
  QString everything() {
    QString out;
    for (const char* table : {"person", "audimo", "visimo", "fonimo"})
      for (const QVariantList& row : raw.rows(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(table)))) {
        // A null gets a mark of its own, so a value changing between null and empty text shows up
        // as a difference.
        for (const QVariant& v : row) out += v.isNull() ? QStringLiteral("<null>") : v.toString() + QLatin1Char('|');
        out += QLatin1Char('\n');
      }
    return out;
  }
  // Goes through db and not raw, as a change made by the program itself would.
  void setCounter(const QString& id, const char* counter, const QVariant& value) {
    tablerows::update(db, QStringLiteral("person"), {id}, {{QLatin1String(counter), value}});
  }

  // Members are built in this order and destroyed in reverse, and the order matters: path needs
  // env, the models need db, and the tables must exist before raw reads them. No test creates the
  // tables; opening db does.
  TestEnvironment env;
  QString path = env.root() + QStringLiteral("/orbanta.sqlite");
  DbConnection db{path, 50};
  RawDb raw{path};
  // Tables as a window shows them over the same connection.
  TableGridModel persons{db, schema::person(), false, {}};
  TableGridModel audimoRows{db, schema::audimo(), true, {}};
  TableGridModel visimoRows{db, schema::visimo(), true, {}};
  TableGridModel fonimoRows{db, schema::fonimo(), true, {}};
  // A member only so that its initializer runs the three follow calls while the fixture is built;
  // the comma expression always yields true. It must stay below the four models it links. From
  // then on each result table shows just the results of the person current in persons.
  const bool linked_ = (tablerows::follow(persons, audimoRows), tablerows::follow(persons, visimoRows),
                        tablerows::follow(persons, fonimoRows), true);
  // Every test gets a new fixture, so results filled in by one test do not reach the next.
  TAudimo audimo;
  TVisimo visimo;
  TFonimo fonimo;
};

// The check comes before any writing: not even a person row is left after four attempts. A
// failureCode of 0 marks a refusal because of the data itself, unlike the nonzero code the locked
// database gives further down.
TEST_F(Storing, EmptyPeselFailsAndWritesNothing) {
  TPerson p = person("Jan", "Kowalski", "");
  const StoreOutcome refused = storeAudimo(db, p, audimo);
  EXPECT_FALSE(refused.stored);
  EXPECT_FALSE(storeVisimo(db, p, visimo).stored);
  EXPECT_FALSE(storeFonimo(db, p, fonimo).stored);
  EXPECT_FALSE(findOrAddPerson(db, p).stored);
  EXPECT_TRUE(refused.reason.contains(QStringLiteral("PESEL")));
  EXPECT_EQ(refused.failureCode, 0);
  for (const char* t : {"person", "audimo", "visimo", "fonimo"}) EXPECT_EQ(count(t), 0) << t;
}

TEST_F(Storing, SameChildTwiceForHearingIsOnePersonWithTwoNumberedResults) {
  TPerson first = person("Jan", "Kowalski", "85010112345");
  const StoreOutcome stored = storeAudimo(db, first, audimo);
  ASSERT_TRUE(stored.stored);
  EXPECT_EQ(stored.receipt.id, QStringLiteral("JK85010112345"));
  EXPECT_EQ(stored.receipt.nr, 1);
  // Committed at once: another connection sees it before anything else happens.
  EXPECT_EQ(count("audimo"), 1);
  // A separate object with the same data, so the second store can only recognise the child by the
  // Id in the table. The counter S goes from 1 to 2 and the result takes that number.
  TPerson second = person("Jan", "Kowalski", "85010112345");
  ASSERT_TRUE(storeAudimo(db, second, audimo).stored);
  EXPECT_EQ(personRows(), (QList<QVariantList>{{QStringLiteral("JK85010112345"), 2, 0, 0}}));
  EXPECT_EQ(numbers("audimo"),
            (QList<QVariantList>{{QStringLiteral("JK85010112345"), 1}, {QStringLiteral("JK85010112345"), 2}}));
}

// Each system numbers its results by its own counter. With one counter shared between them the
// three rounds would give 1, 2 and 3 in place of 1, 1 and 1.
TEST_F(Storing, OneChildInAllThreeSystemsGetsNumberOneInEach) {
  for (int round = 0; round < 3; ++round) {
    TPerson p = person("Anna", "Nowak", "90030311111");
    ASSERT_TRUE(round == 0   ? storeAudimo(db, p, audimo).stored
                : round == 1 ? storeVisimo(db, p, visimo).stored
                             : storeFonimo(db, p, fonimo).stored);
  }
  EXPECT_EQ(personRows(), (QList<QVariantList>{{QStringLiteral("AN90030311111"), 1, 1, 1}}));
  for (const char* t : {"audimo", "visimo", "fonimo"})
    EXPECT_EQ(numbers(t), (QList<QVariantList>{{QStringLiteral("AN90030311111"), 1}})) << t;
}

// The Id is built from initials and PESEL alone, so the second store finds the first row although
// school and postal code differ. The new values 13 and 31-000 are dropped; only the counter W
// changes, to 2.
TEST_F(Storing, AKnownPersonRowIsUsedUnchanged) {
  TPerson p = person("Jan", "Kowalski", "85010112345", 12);
  p.Kod = QStringLiteral("00-950");
  ASSERT_TRUE(storeVisimo(db, p, visimo).stored);
  TPerson corrected = person("Jan", "Kowalski", "85010112345", 13);
  corrected.Kod = QStringLiteral("31-000");
  ASSERT_TRUE(storeVisimo(db, corrected, visimo).stored);
  EXPECT_EQ(raw.rows(QStringLiteral("SELECT SzkolaNr, Kod, W FROM person")),
            (QList<QVariantList>{{12, QStringLiteral("00-950"), 2}}));
}

// The three Ids are JK85010112345, JN85010112345 and jK85010112345. Each is a new person with a
// counter starting from zero, which is why all three results have Nr 1.
TEST_F(Storing, SamePeselWithOtherInitialsIsAnotherPerson) {
  TPerson a = person("Jan", "Kowalski", "85010112345");
  TPerson b = person("Jan", "Nowak", "85010112345");
  TPerson c = person("jan", "Kowalski", "85010112345");  // the Id is compared case-sensitively
  ASSERT_TRUE(storeAudimo(db, a, audimo).stored);
  ASSERT_TRUE(storeAudimo(db, b, audimo).stored);
  ASSERT_TRUE(storeAudimo(db, c, audimo).stored);
  EXPECT_EQ(count("person"), 3);
  EXPECT_EQ(raw.value(QStringLiteral("SELECT COUNT(*) FROM audimo WHERE Nr = 1")).toInt(), 3);
}

// The second store must match the Id written by the first, non-ASCII letters included; otherwise
// there would be two persons with one result each and not one with M = 2.
TEST_F(Storing, PolishInitialIsKeptAndFoundAgain) {
  TPerson p = person("Łucja", "Żak", "90030311111");
  ASSERT_TRUE(storeFonimo(db, p, fonimo).stored);
  ASSERT_TRUE(storeFonimo(db, p, fonimo).stored);
  EXPECT_EQ(personRows(), (QList<QVariantList>{{QStringLiteral("ŁŻ90030311111"), 0, 0, 2}}));
}

// Adding a person without a result gives a receipt with nr 0. A counter of -7 is then taken as 0,
// so the next result is number 1 and the counter becomes 1, not -6.
TEST_F(Storing, NegativeCounterCountsFromZero) {
  TPerson p = person("Jan", "Kowalski", "85010112345");
  const StoreOutcome added = findOrAddPerson(db, p);
  ASSERT_TRUE(added.stored);
  EXPECT_EQ(added.receipt.id, personId(p));
  EXPECT_EQ(added.receipt.nr, 0);
  setCounter(added.receipt.id, "W", -7);
  ASSERT_TRUE(storeVisimo(db, p, visimo).stored);
  EXPECT_EQ(numbers("visimo"), (QList<QVariantList>{{added.receipt.id, 1}}));
  EXPECT_EQ(raw.value(QStringLiteral("SELECT W FROM person")).toInt(), 1);
}

// Deleting the rows leaves S at 2, and the next result is 3. Taking the number from the rows alone
// would start again at 1 and give a new result the number of a deleted one.
TEST_F(Storing, NumbersOfDeletedResultsAreNotHandedOutAgain) {
  TPerson p = person("Jan", "Kowalski", "85010112345");
  ASSERT_TRUE(storeAudimo(db, p, audimo).stored);
  ASSERT_TRUE(storeAudimo(db, p, audimo).stored);
  db.execute(QStringLiteral("DELETE FROM audimo WHERE Id = ?"), {personId(p)});
  ASSERT_TRUE(storeAudimo(db, p, audimo).stored);
  EXPECT_EQ(numbers("audimo"), (QList<QVariantList>{{personId(p), 3}}));
}

struct BadCounterCase {
  const char* name;
  QVariant counter;
};

// Joins the parameter to the Storing fixture, so every bad counter starts from a new database with
// the same helpers.
class BadCounter : public Storing, public ::testing::WithParamInterface<BadCounterCase> {};

TEST_P(BadCounter, FailsAndLeavesTheTablesAsTheyWere) {
  TPerson p = person("Jan", "Kowalski", "85010112345");
  ASSERT_TRUE(findOrAddPerson(db, p).stored);
  // Written directly, past the store, to put values into the counter that storing does not
  // produce. The snapshot is taken after this, so the comparison also shows that the bad counter
  // is left as found and not repaired.
  ASSERT_TRUE(raw.tryExec(QStringLiteral("UPDATE person SET S = ?"), {GetParam().counter}));
  const QString before = everything();
  const StoreOutcome refused = storeAudimo(db, p, audimo);
  EXPECT_FALSE(refused.stored);
  EXPECT_FALSE(refused.reason.isEmpty());
  EXPECT_EQ(everything(), before);
  // The other systems' counters are fine.
  EXPECT_TRUE(storeVisimo(db, p, visimo).stored);
}

// Null, empty text and words are not numbers to count on from, unlike a negative number, which
// counts as zero. The largest qint32, 2147483647, is a number but has no successor that fits.
INSTANTIATE_TEST_SUITE_P(Counters, BadCounter,
                         ::testing::Values(BadCounterCase{"Empty", QVariant()},
                                           BadCounterCase{"EmptyText", QStringLiteral("")},
                                           BadCounterCase{"Text", QStringLiteral("abc")},
                                           BadCounterCase{"AtTheLargestNumber", std::numeric_limits<qint32>::max()}),
                         [](const auto& info) { return std::string(info.param.name); });

// Makes the database refuse every result row of `id` in `table`.
void refuseResults(RawDb& raw, const char* table, const char* id) {
  // SQLite runs the trigger before the row goes in, and RAISE(ABORT) makes the insert fail with an
  // error. The trigger is named after the table only, so a table can have one at a time. The
  // function returns void because ASSERT_TRUE needs that, and a failure here ends the helper, not
  // the calling test.
  ASSERT_TRUE(raw.tryExec(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE INSERT ON %1 WHEN NEW.Id = '%2' BEGIN "
                                         "SELECT RAISE(ABORT, 'refused'); END")
                              .arg(QLatin1String(table), QLatin1String(id))));
}

// Two cases of one rule. For a new child the person row must vanish with the refused result; for a
// known one the counter must stay at 1, since a raised counter would leave a gap in the numbers.
TEST_F(Storing, AFailedResultRowLeavesNoPersonRowAndNoRaisedCounter) {
  refuseResults(raw, "audimo", "JK85010112345");
  TPerson p = person("Jan", "Kowalski", "85010112345");
  const QString before = everything();
  EXPECT_FALSE(storeAudimo(db, p, audimo).stored);
  EXPECT_EQ(everything(), before);
  EXPECT_EQ(count("person"), 0);

  TPerson known = person("Ala", "Nowak", "90030311111");
  ASSERT_TRUE(storeAudimo(db, known, audimo).stored);
  // The old trigger has to go first, because the next one for this table gets the same name.
  ASSERT_TRUE(raw.tryExec(QStringLiteral("DROP TRIGGER refuse_audimo")));
  refuseResults(raw, "audimo", "AN90030311111");
  EXPECT_FALSE(storeAudimo(db, known, audimo).stored);
  EXPECT_EQ(raw.value(QStringLiteral("SELECT S FROM person WHERE Id = 'AN90030311111'")).toInt(), 1);
}

// Results left behind by a person whose row went without them (a deletion
// that failed half-way, in an older version) never refuse a new result: it
// is numbered past them, and the counter with it.
TEST_F(Storing, ANewResultIsNumberedPastResultsLeftUnderItsId) {
  struct Case {
    const char* name;
    bool personKnown;  // the person row exists with S = 1 (result 1 stored through it)
    QList<int> left;   // numbers of results stored under the Id without the counter
    int nr;            // the number the new result gets
  };
  // With results 1 and 3 left and no person row, the new one is 4, past the highest and not in the
  // gap at 2. In the second case S = 1 would give 2, which is taken, so the result gets 3. S ends
  // equal to the number given in both.
  const Case cases[] = {
      {"NoPersonRow", false, {1, 3}, 4},
      {"CounterBehind", true, {2}, 3},
  };
  int child = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A PESEL for each case, 85010112341 and then 85010112342, keeps the rows of one case out of
    // the other's counts.
    const QString pesel = QStringLiteral("8501011234%1").arg(++child);
    TPerson p = person("Jan", "Kowalski", pesel.toLatin1().constData());
    const QString id = personId(p);
    if (c.personKnown) {
      ASSERT_TRUE(storeAudimo(db, p, audimo).stored);
    }
    // Inserted past the store, so the person's counter, if there is one, does not learn of these
    // numbers.
    for (int nr : c.left)
      ASSERT_TRUE(raw.tryExec(QStringLiteral("INSERT INTO audimo (Id, Nr) VALUES (?, ?)"), {id, nr}));
    ASSERT_TRUE(storeAudimo(db, p, audimo).stored);
    EXPECT_EQ(raw.value(QStringLiteral("SELECT MAX(Nr) FROM audimo WHERE Id = ?"), {id}).toInt(), c.nr);
    EXPECT_EQ(raw.value(QStringLiteral("SELECT S FROM person WHERE Id = ?"), {id}).toInt(), c.nr);
    // The results left behind stay, with the new one added: 2 + 1 = 3 without a person row, and 1
    // + 2 = 3 where one result had been stored properly before.
    EXPECT_EQ(raw.value(QStringLiteral("SELECT COUNT(*) FROM audimo WHERE Id = ?"), {id}).toInt(),
              int(c.left.size()) + (c.personKnown ? 2 : 1));
  }
}

// Of several journal rows naming one stored result (the same file copied
// and imported elsewhere, each row kept), the one naming this very file is
// the one found, whatever order the rows lie in.
TEST_F(Storing, OfTheJournalRowsOfAResultTheOneNamingThisFileIsFound) {
  TPerson p = person("Jan", "Kowalski", "85010112345");
  // Handing over the file's origin is what makes the store write a journal row and recognise the
  // file later. Without one, as in the tests above, the same data stored twice gives two results.
  FileOrigin o;
  o.folder = QStringLiteral("/wyniki");
  o.size = 120;
  o.modified = QStringLiteral("2005-03-07T10:00:00.000Z");
  o.sha256 = QStringLiteral("abc");
  o.name = QStringLiteral("b.txt");
  ASSERT_TRUE(storeAudimo(db, p, audimo, &o).stored);
  // Rows naming a.txt before and c.txt after the one naming b.txt.
  ASSERT_TRUE(raw.tryExec(QStringLiteral("UPDATE journal SET Lp = 10")));
  // The copies differ from the row moved to Lp 10 only in Lp and Plik; folder, size, time and
  // SHA256 are the same. So nothing but the file name can decide which row is found, and taking
  // simply the first or the last would fail for b.txt.
  for (const auto& [other, lp] : {std::pair{"a.txt", 5}, std::pair{"c.txt", 20}})
    ASSERT_TRUE(
        raw.tryExec(QStringLiteral("INSERT INTO journal (Lp, Plik, Folder, Rozmiar, Zmieniony, SHA256, System, "
                                   "Id, Nr, Zaimportowano, Komputer, Linia, Pomylka, Usuniety) SELECT ?, ?, "
                                   "Folder, Rozmiar, Zmieniony, SHA256, System, Id, Nr, Zaimportowano, Komputer, "
                                   "Linia, Pomylka, Usuniety FROM journal WHERE Lp = 10"),
                    {lp, QString::fromLatin1(other)}));
  ASSERT_EQ(count("journal"), 3);
  const struct {
    const char* name;
    qint64 row;  // the journal row found; 0: a file no row names, any of them
  } cases[] = {{"a.txt", 5}, {"b.txt", 10}, {"c.txt", 20}, {"d.txt", 0}};
  // Each of the four files has contents already stored, so each gets the receipt of result 1. For
  // d.txt no row has the name: it still counts as stored, but samePath is false and the row
  // reported is left open.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    o.name = QString::fromLatin1(c.name);
    const StoreOutcome found = storeAudimo(db, p, audimo, &o);
    ASSERT_TRUE(found.stored);
    const StoreReceipt& receipt = found.receipt;
    EXPECT_TRUE(receipt.alreadyStored);
    EXPECT_EQ(receipt.system, screening::System::Hearing);
    EXPECT_EQ(receipt.samePath, c.row != 0);
    EXPECT_EQ(receipt.nr, 1);
    if (c.row != 0) {
      EXPECT_EQ(receipt.journalRow, c.row);
    }
  }
  // The four repeated stores succeeded without adding a result.
  EXPECT_EQ(count("audimo"), 1);
}

TEST_F(Storing, APersonHiddenByTheFilterIsFoundAndTheFilterStays) {
  TPerson p = person("Jan", "Kowalski", "85010112345");
  TPerson other = person("Ala", "Nowak", "90030311111");
  ASSERT_TRUE(storeAudimo(db, p, audimo).stored);
  ASSERT_TRUE(storeAudimo(db, other, audimo).stored);
  // The pattern ignores letter case, so it shows Nowak and hides Kowalski, whose row the next
  // store needs.
  const QString filter = QStringLiteral("Nazwisko = 'now*'");
  persons.setFilterText(filter);
  persons.setFiltered(true);
  ASSERT_EQ(persons.recordCount(), 1);

  TPerson again = person("Jan", "Kowalski", "85010112345");
  // If the store looked only among the rows the window shows, it would take this child for a new
  // one. Finding the row raises S to 2 and leaves two persons, while filter and current row stay
  // as they were.
  ASSERT_TRUE(storeAudimo(db, again, audimo).stored);
  EXPECT_EQ(count("person"), 2);
  EXPECT_EQ(raw.value(QStringLiteral("SELECT S FROM person WHERE Id = 'JK85010112345'")).toInt(), 2);
  EXPECT_TRUE(persons.filtered());
  EXPECT_EQ(persons.filterText(), filter);
  EXPECT_EQ(persons.recordCount(), 1);
  EXPECT_EQ(tablerows::currentText(persons, kId), QStringLiteral("AN90030311111"));
}

// The outcome names the rows stored, for the window to show them; the
// store itself moves no table a window shows.
TEST_F(Storing, TheOutcomeNamesTheStoredRowsAndNoTableMoves) {
  TPerson a = person("Jan", "Kowalski", "85010112345");
  TPerson b = person("Ala", "Nowak", "90030311111");
  ASSERT_TRUE(storeVisimo(db, a, visimo).stored);
  ASSERT_TRUE(storeVisimo(db, b, visimo).stored);
  // The window stands on b while a result of a is stored, so any move of the tables by the store
  // would show. The one row in visimoRows afterwards is b's.
  ASSERT_TRUE(persons.locate(kId, personId(b)));
  const StoreOutcome again = storeVisimo(db, a, visimo);
  ASSERT_TRUE(again.stored);
  EXPECT_EQ(again.receipt.id, personId(a));
  EXPECT_EQ(again.receipt.system, screening::System::Vision);
  EXPECT_EQ(again.receipt.nr, 2);
  EXPECT_FALSE(again.receipt.alreadyStored);
  EXPECT_EQ(tablerows::currentText(persons, kId), personId(b));
  EXPECT_EQ(tablerows::recNo(persons), 1);  // AN... comes before JK...
  EXPECT_EQ(visimoRows.recordCount(), 1);

  // Placed on them, the tables show them as the store used to leave them.
  persons.placeOn({again.receipt.id}, true);
  // The person has to be placed first: visimoRows follows persons, and only with a current does it
  // hold a's two results, number 2 among them.
  visimoRows.placeOn({again.receipt.id, again.receipt.nr}, true);
  EXPECT_EQ(tablerows::currentText(persons, kId), personId(a));
  EXPECT_EQ(tablerows::recNo(persons), 2);
  EXPECT_EQ(visimoRows.recordCount(), 2);
  EXPECT_EQ(tablerows::currentInt(visimoRows, QStringLiteral("Nr")), 2);
  EXPECT_EQ(tablerows::recNo(visimoRows), 2);
  EXPECT_EQ(tablerows::currentInt(persons, QStringLiteral("W")), 2);
}

TEST_F(Storing, LockedDatabaseFailsCleanlyAndWorksAgainWhenReleased) {
  TPerson p = person("Jan", "Kowalski", "85010112345");
  ASSERT_TRUE(storeAudimo(db, p, audimo).stored);
  const QString before = everything();
  {
    RawDb other(path);
    // BEGIN IMMEDIATE takes SQLite's write lock at once, without writing anything, and holds it
    // until the ROLLBACK below.
    ASSERT_TRUE(other.tryExec(QStringLiteral("BEGIN IMMEDIATE")));  // another program is writing
    TPerson next = person("Ala", "Nowak", "90030311111");
    const StoreOutcome refused = storeAudimo(db, next, audimo);
    EXPECT_FALSE(refused.stored);
    EXPECT_TRUE(refused.reason.contains(QStringLiteral("zablokowana"))) << refused.reason.toStdString();
    EXPECT_NE(refused.failureCode, 0);
    // A known child fails as a new one does, and neither attempt may leave a transaction open on
    // db, which would stand in the way of the stores that follow.
    EXPECT_FALSE(storeAudimo(db, p, audimo).stored);
    EXPECT_FALSE(db.inTransaction());
    ASSERT_TRUE(other.tryExec(QStringLiteral("ROLLBACK")));
  }
  EXPECT_EQ(everything(), before);
  EXPECT_TRUE(storeAudimo(db, p, audimo).stored);
  // Numbers 1 and 2 without a gap: the attempts refused during the lock used none up.
  EXPECT_EQ(numbers("audimo"), (QList<QVariantList>{{personId(p), 1}, {personId(p), 2}}));
}

TEST_F(Storing, InsideATransactionEachStoreIsAllOrNothingAndTheGroupCommitsTogether) {
  // ZZ11111111111 is the Id of the child in the middle, Zofia Zając. Her store fails between two
  // that succeed, so the test shows that only her part is undone and that the transaction stays
  // open for the others.
  refuseResults(raw, "visimo", "ZZ11111111111");
  db.begin();
  TPerson a = person("Jan", "Kowalski", "85010112345");
  TPerson bad = person("Zofia", "Zając", "11111111111");  // its result is refused
  TPerson b = person("Ala", "Nowak", "90030311111");
  EXPECT_TRUE(storeAudimo(db, a, audimo).stored);
  EXPECT_FALSE(storeVisimo(db, bad, visimo).stored);
  EXPECT_TRUE(storeFonimo(db, b, fonimo).stored);
  EXPECT_TRUE(db.inTransaction());
  EXPECT_EQ(count("person"), 0);  // not visible to others before the commit
  db.commit();
  // Her person row is missing too, not just her result: the failed store took back everything it
  // had written inside the group.
  EXPECT_EQ(personRows(), (QList<QVariantList>{{QStringLiteral("AN90030311111"), 0, 0, 1},
                                               {QStringLiteral("JK85010112345"), 1, 0, 0}}));
  EXPECT_EQ(count("visimo"), 0);
}

TEST_F(Storing, WithinAGroupTheTablesAreToldOnceAtItsEnd) {
  int told = 0;
  // The listener counts the connection's own notices and the spy counts resets of a model, so both
  // steps of passing on a change are checked.
  const int listener = db.addListener([&] { ++told; });
  QSignalSpy changed(&persons, &QAbstractItemModel::modelReset);
  db.begin();
  for (const char* pesel : {"1", "2", "3"}) {
    TPerson p = person("Jan", "Kowalski", pesel);
    ASSERT_TRUE(storeAudimo(db, p, audimo).stored);
  }
  EXPECT_EQ(told, 0);
  EXPECT_EQ(changed.count(), 0);
  // The model reads over db, which sees its own uncommitted rows, so it gives 3 although no notice
  // has gone out yet.
  EXPECT_EQ(persons.recordCount(), 3);  // though the rows are read right all along
  db.commit();
  EXPECT_EQ(told, 1);
  EXPECT_EQ(changed.count(), 1);
  TPerson p = person("Ewa", "Nowak", "4");
  ASSERT_TRUE(storeAudimo(db, p, audimo).stored);  // on its own: told at once
  EXPECT_EQ(told, 2);
  EXPECT_EQ(changed.count(), 2);
  // The listener holds a reference to the local told, while db belongs to the fixture and outlives
  // this function, so it must be removed here.
  db.removeListener(listener);
}

// The models had already read the row inside the transaction. After the rollback they must read
// again, or they would go on showing a person and a result that were never committed.
TEST_F(Storing, ARolledBackGroupLeavesNothingAndTheTablesNoticeIt) {
  db.begin();
  TPerson a = person("Jan", "Kowalski", "85010112345");
  ASSERT_TRUE(storeAudimo(db, a, audimo).stored);
  EXPECT_EQ(persons.recordCount(), 1);
  db.rollback();
  EXPECT_EQ(persons.recordCount(), 0);
  EXPECT_EQ(audimoRows.recordCount(), 0);
  EXPECT_EQ(count("person"), 0);
}

// Nearly every field gets a value of its own, so two columns swapped in the store would show up in
// the rows compared below.
TEST_F(Storing, EveryValueIsWrittenToItsOwnField) {
  TPerson p = person("Łucja", "Śliwa", "90030311111", 17);
  p.Wojewodztwo = QStringLiteral("K");
  p.Plec = QStringLiteral("D");
  p.Szkola = QStringLiteral("P");
  p.Kod = QStringLiteral(" 31-000 ");  // no trimming
  p.Zamieszkanie = QStringLiteral("M");
  p.Ocena = QStringLiteral("5");
  p.Powtarza = QStringLiteral("N");
  audimo.PID = 101;
  audimo.SID = QStringLiteral("st-A");
  audimo.TonalL = QStringLiteral("1");
  audimo.TonalR = QStringLiteral("2");
  // 82.5 and -1.0 are exact in binary, so they come back from the database equal to the literals,
  // with no rounding from float to double.
  audimo.TestWord = 82.5F;
  audimo.TestIlustr = -1.0F;
  audimo.BID_X = QStringLiteral("x");
  audimo.BID_Y = QStringLiteral("y");
  audimo.BID_Z = QStringLiteral("z");
  audimo.Kalib = QStringLiteral("k");
  audimo.Pyt1 = QStringLiteral("a");
  audimo.Pyt6 = QStringLiteral("f");
  audimo.DataBad = QStringLiteral("2005-03-07");
  visimo.PID = 202;
  visimo.SID = QStringLiteral("st-V");
  visimo.Kontrast = QStringLiteral("0.5;1");
  visimo.Dalton = QStringLiteral("OK");
  visimo.Anaglif = QStringLiteral("T");
  visimo.Pyt2 = QStringLiteral("b");
  // The date is stored as text just as it stands, even when it is no date.
  visimo.DataBad = QStringLiteral("ERROR");
  fonimo.PID = 303;
  fonimo.SID = QStringLiteral("st-F");
  const QStringList fonimoTexts =
      QStringLiteral(
          "Wyniki AR SF MO PA_X PA_Y G1_X G1_Y G2 G3 PM GR SL Pyt1 Pyt2 Pyt3 Pyt4 Pyt5 Pyt6 Pyt7 Pyt8 Pyt9 Pyt10")
          .split(QLatin1Char(' '));
  // Pointers to the fields in the same order as the 23 names above. The loop pairs them by
  // position, so a name and a field must be added together and at the same place; AR, for example,
  // receives "AR-v".
  QString* fonimoFields[] = {&fonimo.Wyniki, &fonimo.AR,   &fonimo.SF,   &fonimo.MO,   &fonimo.PA_X, &fonimo.PA_Y,
                             &fonimo.G1_X,   &fonimo.G1_Y, &fonimo.G2,   &fonimo.G3,   &fonimo.PM,   &fonimo.GR,
                             &fonimo.SL,     &fonimo.Pyt1, &fonimo.Pyt2, &fonimo.Pyt3, &fonimo.Pyt4, &fonimo.Pyt5,
                             &fonimo.Pyt6,   &fonimo.Pyt7, &fonimo.Pyt8, &fonimo.Pyt9, &fonimo.Pyt10};
  for (int i = 0; i < fonimoTexts.size(); ++i) *fonimoFields[i] = fonimoTexts[i] + QStringLiteral("-v");
  fonimo.DataBad = QStringLiteral("2005-01-01");

  ASSERT_TRUE(storeAudimo(db, p, audimo).stored);
  ASSERT_TRUE(storeVisimo(db, p, visimo).stored);
  ASSERT_TRUE(storeFonimo(db, p, fonimo).stored);

  const QString id = QStringLiteral("ŁŚ90030311111");
  // Last, the finding: codes like these fill no report page.
  const int kUnreadable = findings::kUnreadable;
  // The counters are selected as S, M, W here, another order than in personRows; it makes no
  // difference to the values, as each is 1.
  EXPECT_EQ(raw.rows(QStringLiteral("SELECT Id, Imie, Nazwisko, PESEL, Wojewodztwo, Plec, Szkola, SzkolaNr, Kod, "
                                    "Zamieszkanie, Ocena, Powtarza, S, M, W FROM person")),
            (QList<QVariantList>{{id, QStringLiteral("Łucja"), QStringLiteral("Śliwa"), QStringLiteral("90030311111"),
                                  QStringLiteral("K"), QStringLiteral("D"), QStringLiteral("P"), 17,
                                  QStringLiteral(" 31-000 "), QStringLiteral("M"), QStringLiteral("5"),
                                  QStringLiteral("N"), 1, 1, 1}}));
  // SELECT * also fixes the order of the columns: a column added or moved in the table has to be
  // followed here. The fields left unset, Pyt2 to Pyt5, are expected as empty texts.
  EXPECT_EQ(raw.rows(QStringLiteral("SELECT * FROM audimo")), (QList<QVariantList>{{id,
                                                                                    1,
                                                                                    101,
                                                                                    QStringLiteral("st-A"),
                                                                                    QStringLiteral("1"),
                                                                                    QStringLiteral("2"),
                                                                                    82.5,
                                                                                    -1.0,
                                                                                    QStringLiteral("x"),
                                                                                    QStringLiteral("y"),
                                                                                    QStringLiteral("z"),
                                                                                    QStringLiteral("k"),
                                                                                    QStringLiteral("a"),
                                                                                    QStringLiteral(""),
                                                                                    QStringLiteral(""),
                                                                                    QStringLiteral(""),
                                                                                    QStringLiteral(""),
                                                                                    QStringLiteral("f"),
                                                                                    QStringLiteral("2005-03-07"),
                                                                                    kUnreadable}}));
  EXPECT_EQ(raw.rows(QStringLiteral("SELECT * FROM visimo")),
            (QList<QVariantList>{{id, 1, 202, QStringLiteral("st-V"), QStringLiteral("0.5;1"), QStringLiteral("OK"),
                                  QStringLiteral("T"), QStringLiteral(""), QStringLiteral("b"), QStringLiteral(""),
                                  QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral("ERROR"),
                                  kUnreadable}}));
  // The expected row is built from the same list of names, so the columns between SID and DataBad
  // must lie in the table in that order.
  QVariantList fonimoRow = {id, 1, 303, QStringLiteral("st-F")};
  for (const QString& f : fonimoTexts) fonimoRow << f + QStringLiteral("-v");
  fonimoRow << QStringLiteral("2005-01-01") << kUnreadable;
  EXPECT_EQ(raw.rows(QStringLiteral("SELECT * FROM fonimo")), (QList<QVariantList>{fonimoRow}));

  // Empty texts are stored as empty texts, not as missing values.
  EXPECT_EQ(raw.value(QStringLiteral("SELECT COUNT(*) FROM audimo WHERE Pyt2 IS NULL")).toInt(), 0);
  // And the table objects read them back as the reports will.
  ASSERT_TRUE(persons.locate(kId, id));
  // Only after the locate above do the followed tables stand on this child's results. The number
  // read as text must be "82.5", without added digits.
  EXPECT_EQ(tablerows::currentText(audimoRows, QStringLiteral("TestWord")), QStringLiteral("82.5"));
  EXPECT_FLOAT_EQ(static_cast<float>(tablerows::currentFloat(audimoRows, QStringLiteral("TestIlustr"))), -1.0F);
  EXPECT_EQ(tablerows::currentText(fonimoRows, QStringLiteral("Pyt10")), QStringLiteral("Pyt10-v"));
}

}  // namespace
