#include <gtest/gtest.h>

#include <QSignalSpy>
#include <limits>
#include <utility>

#include "RawDb.h"
#include "db/StoredFindings.h"
#include "db/Storing.h"
#include "db/TDM.h"
#include "support/TableRows.h"
#include "support/TestEnvironment.h"

namespace {

const QString kId = QStringLiteral("Id");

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
  int count(const char* table) {
    return raw.value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt();
  }
  QList<QVariantList> personRows() { return raw.rows(QStringLiteral("SELECT Id, S, W, M FROM person ORDER BY Id")); }
  QList<QVariantList> numbers(const char* table) {
    return raw.rows(QStringLiteral("SELECT Id, Nr FROM %1 ORDER BY Id, Nr").arg(QLatin1String(table)));
  }
  // Everything in the four tables, to show a failure changed nothing.
  QString everything() {
    QString out;
    for (const char* table : {"person", "audimo", "visimo", "fonimo"})
      for (const QVariantList& row : raw.rows(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(table)))) {
        for (const QVariant& v : row) out += v.isNull() ? QStringLiteral("<null>") : v.toString() + QLatin1Char('|');
        out += QLatin1Char('\n');
      }
    return out;
  }
  void setCounter(const QString& id, const char* counter, const QVariant& value) {
    tablerows::update(dm.connection(), QStringLiteral("person"), {id}, {{QLatin1String(counter), value}});
  }

  TestEnvironment env;
  QString path = env.root() + QStringLiteral("/orbanta.sqlite");
  TDM dm{path, 50};
  RawDb raw{path};
  TAudimo audimo;
  TVisimo visimo;
  TFonimo fonimo;
};

TEST_F(Storing, EmptyPeselFailsAndWritesNothing) {
  TPerson p = person("Jan", "Kowalski", "");
  QString error;
  EXPECT_FALSE(storeAudimo(dm, p, audimo, &error));
  EXPECT_FALSE(storeVisimo(dm, p, visimo));
  EXPECT_FALSE(storeFonimo(dm, p, fonimo));
  EXPECT_FALSE(findOrAddPerson(dm, p));
  EXPECT_TRUE(error.contains(QStringLiteral("PESEL")));
  for (const char* t : {"person", "audimo", "visimo", "fonimo"}) EXPECT_EQ(count(t), 0) << t;
}

TEST_F(Storing, SameChildTwiceForHearingIsOnePersonWithTwoNumberedResults) {
  TPerson first = person("Jan", "Kowalski", "85010112345");
  ASSERT_TRUE(storeAudimo(dm, first, audimo));
  EXPECT_EQ(first.Id, QStringLiteral("JK85010112345"));
  // Committed at once: another connection sees it before anything else happens.
  EXPECT_EQ(count("audimo"), 1);
  TPerson second = person("Jan", "Kowalski", "85010112345");
  ASSERT_TRUE(storeAudimo(dm, second, audimo));
  EXPECT_EQ(personRows(), (QList<QVariantList>{{QStringLiteral("JK85010112345"), 2, 0, 0}}));
  EXPECT_EQ(numbers("audimo"),
            (QList<QVariantList>{{QStringLiteral("JK85010112345"), 1}, {QStringLiteral("JK85010112345"), 2}}));
}

TEST_F(Storing, OneChildInAllThreeSystemsGetsNumberOneInEach) {
  for (int round = 0; round < 3; ++round) {
    TPerson p = person("Anna", "Nowak", "90030311111");
    ASSERT_TRUE(round == 0   ? storeAudimo(dm, p, audimo)
                : round == 1 ? storeVisimo(dm, p, visimo)
                             : storeFonimo(dm, p, fonimo));
  }
  EXPECT_EQ(personRows(), (QList<QVariantList>{{QStringLiteral("AN90030311111"), 1, 1, 1}}));
  for (const char* t : {"audimo", "visimo", "fonimo"})
    EXPECT_EQ(numbers(t), (QList<QVariantList>{{QStringLiteral("AN90030311111"), 1}})) << t;
}

TEST_F(Storing, AKnownPersonRowIsUsedUnchanged) {
  TPerson p = person("Jan", "Kowalski", "85010112345", 12);
  p.Kod = QStringLiteral("00-950");
  ASSERT_TRUE(storeVisimo(dm, p, visimo));
  TPerson corrected = person("Jan", "Kowalski", "85010112345", 13);
  corrected.Kod = QStringLiteral("31-000");
  ASSERT_TRUE(storeVisimo(dm, corrected, visimo));
  EXPECT_EQ(raw.rows(QStringLiteral("SELECT SzkolaNr, Kod, W FROM person")),
            (QList<QVariantList>{{12, QStringLiteral("00-950"), 2}}));
}

TEST_F(Storing, SamePeselWithOtherInitialsIsAnotherPerson) {
  TPerson a = person("Jan", "Kowalski", "85010112345");
  TPerson b = person("Jan", "Nowak", "85010112345");
  TPerson c = person("jan", "Kowalski", "85010112345");  // the Id is compared case-sensitively
  ASSERT_TRUE(storeAudimo(dm, a, audimo));
  ASSERT_TRUE(storeAudimo(dm, b, audimo));
  ASSERT_TRUE(storeAudimo(dm, c, audimo));
  EXPECT_EQ(count("person"), 3);
  EXPECT_EQ(raw.value(QStringLiteral("SELECT COUNT(*) FROM audimo WHERE Nr = 1")).toInt(), 3);
}

TEST_F(Storing, PolishInitialIsKeptAndFoundAgain) {
  TPerson p = person("Łucja", "Żak", "90030311111");
  ASSERT_TRUE(storeFonimo(dm, p, fonimo));
  ASSERT_TRUE(storeFonimo(dm, p, fonimo));
  EXPECT_EQ(personRows(), (QList<QVariantList>{{QStringLiteral("ŁŻ90030311111"), 0, 0, 2}}));
}

TEST_F(Storing, NegativeCounterCountsFromZero) {
  TPerson p = person("Jan", "Kowalski", "85010112345");
  ASSERT_TRUE(findOrAddPerson(dm, p));
  setCounter(p.Id, "W", -7);
  ASSERT_TRUE(storeVisimo(dm, p, visimo));
  EXPECT_EQ(numbers("visimo"), (QList<QVariantList>{{p.Id, 1}}));
  EXPECT_EQ(raw.value(QStringLiteral("SELECT W FROM person")).toInt(), 1);
}

TEST_F(Storing, NumbersOfDeletedResultsAreNotHandedOutAgain) {
  TPerson p = person("Jan", "Kowalski", "85010112345");
  ASSERT_TRUE(storeAudimo(dm, p, audimo));
  ASSERT_TRUE(storeAudimo(dm, p, audimo));
  dm.Query.exec(QStringLiteral("DELETE FROM audimo WHERE Id = ?"), p.Id);
  ASSERT_TRUE(storeAudimo(dm, p, audimo));
  EXPECT_EQ(numbers("audimo"), (QList<QVariantList>{{p.Id, 3}}));
}

struct BadCounterCase {
  const char* name;
  QVariant counter;
};

class BadCounter : public Storing, public ::testing::WithParamInterface<BadCounterCase> {};

TEST_P(BadCounter, FailsAndLeavesTheTablesAsTheyWere) {
  TPerson p = person("Jan", "Kowalski", "85010112345");
  ASSERT_TRUE(findOrAddPerson(dm, p));
  ASSERT_TRUE(raw.tryExec(QStringLiteral("UPDATE person SET S = ?"), {GetParam().counter}));
  const QString before = everything();
  QString error;
  EXPECT_FALSE(storeAudimo(dm, p, audimo, &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(everything(), before);
  // The other systems' counters are fine.
  EXPECT_TRUE(storeVisimo(dm, p, visimo));
}

INSTANTIATE_TEST_SUITE_P(Counters, BadCounter,
                         ::testing::Values(BadCounterCase{"Empty", QVariant()},
                                           BadCounterCase{"EmptyText", QStringLiteral("")},
                                           BadCounterCase{"Text", QStringLiteral("abc")},
                                           BadCounterCase{"AtTheLargestNumber", std::numeric_limits<qint32>::max()}),
                         [](const auto& info) { return std::string(info.param.name); });

// Makes the database refuse every result row of `id` in `table`.
void refuseResults(RawDb& raw, const char* table, const char* id) {
  ASSERT_TRUE(raw.tryExec(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE INSERT ON %1 WHEN NEW.Id = '%2' BEGIN "
                                         "SELECT RAISE(ABORT, 'refused'); END")
                              .arg(QLatin1String(table), QLatin1String(id))));
}

TEST_F(Storing, AFailedResultRowLeavesNoPersonRowAndNoRaisedCounter) {
  refuseResults(raw, "audimo", "JK85010112345");
  TPerson p = person("Jan", "Kowalski", "85010112345");
  const QString before = everything();
  EXPECT_FALSE(storeAudimo(dm, p, audimo));
  EXPECT_EQ(everything(), before);
  EXPECT_EQ(count("person"), 0);

  TPerson known = person("Ala", "Nowak", "90030311111");
  ASSERT_TRUE(storeAudimo(dm, known, audimo));
  ASSERT_TRUE(raw.tryExec(QStringLiteral("DROP TRIGGER refuse_audimo")));
  refuseResults(raw, "audimo", "AN90030311111");
  EXPECT_FALSE(storeAudimo(dm, known, audimo));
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
  const Case cases[] = {
      {"NoPersonRow", false, {1, 3}, 4},
      {"CounterBehind", true, {2}, 3},
  };
  int child = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString pesel = QStringLiteral("8501011234%1").arg(++child);
    TPerson p = person("Jan", "Kowalski", pesel.toLatin1().constData());
    const QString id = personId(p);
    if (c.personKnown) {
      ASSERT_TRUE(storeAudimo(dm, p, audimo));
    }
    for (int nr : c.left)
      ASSERT_TRUE(raw.tryExec(QStringLiteral("INSERT INTO audimo (Id, Nr) VALUES (?, ?)"), {id, nr}));
    ASSERT_TRUE(storeAudimo(dm, p, audimo));
    EXPECT_EQ(raw.value(QStringLiteral("SELECT MAX(Nr) FROM audimo WHERE Id = ?"), {id}).toInt(), c.nr);
    EXPECT_EQ(raw.value(QStringLiteral("SELECT S FROM person WHERE Id = ?"), {id}).toInt(), c.nr);
    EXPECT_EQ(raw.value(QStringLiteral("SELECT COUNT(*) FROM audimo WHERE Id = ?"), {id}).toInt(),
              int(c.left.size()) + (c.personKnown ? 2 : 1));
  }
}

// Of several journal rows naming one stored result (the same file copied
// and imported elsewhere, each row kept), the one naming this very file is
// the one found, whatever order the rows lie in.
TEST_F(Storing, OfTheJournalRowsOfAResultTheOneNamingThisFileIsFound) {
  TPerson p = person("Jan", "Kowalski", "85010112345");
  FileOrigin o;
  o.folder = QStringLiteral("/wyniki");
  o.size = 120;
  o.modified = QStringLiteral("2005-03-07T10:00:00.000Z");
  o.sha256 = QStringLiteral("abc");
  o.name = QStringLiteral("b.txt");
  ASSERT_TRUE(storeAudimo(dm, p, audimo, nullptr, &o));
  // Rows naming a.txt before and c.txt after the one naming b.txt.
  ASSERT_TRUE(raw.tryExec(QStringLiteral("UPDATE journal SET Lp = 10")));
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
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    o.name = QString::fromLatin1(c.name);
    StoreReceipt receipt;
    ASSERT_TRUE(storeAudimo(dm, p, audimo, nullptr, &o, &receipt));
    EXPECT_TRUE(receipt.alreadyStored);
    EXPECT_EQ(receipt.samePath, c.row != 0);
    EXPECT_EQ(receipt.nr, 1);
    if (c.row != 0) {
      EXPECT_EQ(receipt.journalRow, c.row);
    }
  }
  EXPECT_EQ(count("audimo"), 1);
}

TEST_F(Storing, APersonHiddenByTheFilterIsFoundAndTheFilterStays) {
  TPerson p = person("Jan", "Kowalski", "85010112345");
  TPerson other = person("Ala", "Nowak", "90030311111");
  ASSERT_TRUE(storeAudimo(dm, p, audimo));
  ASSERT_TRUE(storeAudimo(dm, other, audimo));
  const QString filter = QStringLiteral("Nazwisko = 'now*'");
  dm.PersonTable.setFilterText(filter);
  dm.PersonTable.setFiltered(true);
  ASSERT_EQ(dm.PersonTable.recordCount(), 1);

  TPerson again = person("Jan", "Kowalski", "85010112345");
  ASSERT_TRUE(storeAudimo(dm, again, audimo));
  EXPECT_EQ(count("person"), 2);
  EXPECT_EQ(raw.value(QStringLiteral("SELECT S FROM person WHERE Id = 'JK85010112345'")).toInt(), 2);
  EXPECT_TRUE(dm.PersonTable.filtered());
  EXPECT_EQ(dm.PersonTable.filterText(), filter);
  EXPECT_EQ(dm.PersonTable.recordCount(), 1);
  EXPECT_EQ(dm.PersonTable.fieldText(kId), QStringLiteral("AN90030311111"));
}

TEST_F(Storing, TheStoredPersonAndResultBecomeCurrent) {
  TPerson a = person("Jan", "Kowalski", "85010112345");
  TPerson b = person("Ala", "Nowak", "90030311111");
  ASSERT_TRUE(storeVisimo(dm, a, visimo));
  ASSERT_TRUE(storeVisimo(dm, b, visimo));
  ASSERT_TRUE(storeVisimo(dm, a, visimo));
  EXPECT_EQ(dm.PersonTable.fieldText(kId), a.Id);
  EXPECT_EQ(dm.PersonTable.recNo(), 2);  // AN... comes before JK...
  EXPECT_EQ(dm.VisimoTable.recordCount(), 2);
  EXPECT_EQ(dm.VisimoTable.fieldInt(QStringLiteral("Nr")), 2);
  EXPECT_EQ(dm.VisimoTable.recNo(), 2);
  EXPECT_EQ(dm.PersonTable.fieldInt(QStringLiteral("W")), 2);
}

TEST_F(Storing, LockedDatabaseFailsCleanlyAndWorksAgainWhenReleased) {
  TPerson p = person("Jan", "Kowalski", "85010112345");
  ASSERT_TRUE(storeAudimo(dm, p, audimo));
  const QString before = everything();
  {
    RawDb other(path);
    ASSERT_TRUE(other.tryExec(QStringLiteral("BEGIN IMMEDIATE")));  // another program is writing
    TPerson next = person("Ala", "Nowak", "90030311111");
    QString error;
    EXPECT_FALSE(storeAudimo(dm, next, audimo, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("zablokowana"))) << error.toStdString();
    EXPECT_FALSE(storeAudimo(dm, p, audimo));
    EXPECT_FALSE(dm.inTransaction());
    ASSERT_TRUE(other.tryExec(QStringLiteral("ROLLBACK")));
  }
  EXPECT_EQ(everything(), before);
  EXPECT_TRUE(storeAudimo(dm, p, audimo));
  EXPECT_EQ(numbers("audimo"), (QList<QVariantList>{{p.Id, 1}, {p.Id, 2}}));
}

TEST_F(Storing, InsideATransactionEachStoreIsAllOrNothingAndTheGroupCommitsTogether) {
  refuseResults(raw, "visimo", "ZZ11111111111");
  dm.beginTransaction();
  TPerson a = person("Jan", "Kowalski", "85010112345");
  TPerson bad = person("Zofia", "Zając", "11111111111");  // its result is refused
  TPerson b = person("Ala", "Nowak", "90030311111");
  EXPECT_TRUE(storeAudimo(dm, a, audimo));
  EXPECT_FALSE(storeVisimo(dm, bad, visimo));
  EXPECT_TRUE(storeFonimo(dm, b, fonimo));
  EXPECT_TRUE(dm.inTransaction());
  EXPECT_EQ(count("person"), 0);  // not visible to others before the commit
  dm.commitTransaction();
  EXPECT_EQ(personRows(), (QList<QVariantList>{{QStringLiteral("AN90030311111"), 0, 0, 1},
                                               {QStringLiteral("JK85010112345"), 1, 0, 0}}));
  EXPECT_EQ(count("visimo"), 0);
}

TEST_F(Storing, WithinAGroupTheTablesAreToldOnceAtItsEnd) {
  QSignalSpy changed(&dm.PersonTable, &TTable::changed);
  dm.beginTransaction();
  for (const char* pesel : {"1", "2", "3"}) {
    TPerson p = person("Jan", "Kowalski", pesel);
    ASSERT_TRUE(storeAudimo(dm, p, audimo));
  }
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(dm.PersonTable.recordCount(), 3);  // though the rows are read right all along
  dm.commitTransaction();
  EXPECT_EQ(changed.count(), 1);
  TPerson p = person("Ewa", "Nowak", "4");
  ASSERT_TRUE(storeAudimo(dm, p, audimo));  // on its own: told at once
  EXPECT_EQ(changed.count(), 2);
}

TEST_F(Storing, ARolledBackGroupLeavesNothingAndTheTablesNoticeIt) {
  dm.beginTransaction();
  TPerson a = person("Jan", "Kowalski", "85010112345");
  ASSERT_TRUE(storeAudimo(dm, a, audimo));
  EXPECT_EQ(dm.PersonTable.recordCount(), 1);
  dm.rollbackTransaction();
  EXPECT_EQ(dm.PersonTable.recordCount(), 0);
  EXPECT_EQ(dm.AudimoTable.recordCount(), 0);
  EXPECT_EQ(count("person"), 0);
}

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
  visimo.DataBad = QStringLiteral("ERROR");
  fonimo.PID = 303;
  fonimo.SID = QStringLiteral("st-F");
  const QStringList fonimoTexts =
      QStringLiteral(
          "Wyniki AR SF MO PA_X PA_Y G1_X G1_Y G2 G3 PM GR SL Pyt1 Pyt2 Pyt3 Pyt4 Pyt5 Pyt6 Pyt7 Pyt8 Pyt9 Pyt10")
          .split(QLatin1Char(' '));
  QString* fonimoFields[] = {&fonimo.Wyniki, &fonimo.AR,   &fonimo.SF,   &fonimo.MO,   &fonimo.PA_X, &fonimo.PA_Y,
                             &fonimo.G1_X,   &fonimo.G1_Y, &fonimo.G2,   &fonimo.G3,   &fonimo.PM,   &fonimo.GR,
                             &fonimo.SL,     &fonimo.Pyt1, &fonimo.Pyt2, &fonimo.Pyt3, &fonimo.Pyt4, &fonimo.Pyt5,
                             &fonimo.Pyt6,   &fonimo.Pyt7, &fonimo.Pyt8, &fonimo.Pyt9, &fonimo.Pyt10};
  for (int i = 0; i < fonimoTexts.size(); ++i) *fonimoFields[i] = fonimoTexts[i] + QStringLiteral("-v");
  fonimo.DataBad = QStringLiteral("2005-01-01");

  ASSERT_TRUE(storeAudimo(dm, p, audimo));
  ASSERT_TRUE(storeVisimo(dm, p, visimo));
  ASSERT_TRUE(storeFonimo(dm, p, fonimo));

  const QString id = QStringLiteral("ŁŚ90030311111");
  // Last, the finding: codes like these fill no report page.
  const int kUnreadable = findings::kUnreadable;
  EXPECT_EQ(raw.rows(QStringLiteral("SELECT Id, Imie, Nazwisko, PESEL, Wojewodztwo, Plec, Szkola, SzkolaNr, Kod, "
                                    "Zamieszkanie, Ocena, Powtarza, S, M, W FROM person")),
            (QList<QVariantList>{{id, QStringLiteral("Łucja"), QStringLiteral("Śliwa"), QStringLiteral("90030311111"),
                                  QStringLiteral("K"), QStringLiteral("D"), QStringLiteral("P"), 17,
                                  QStringLiteral(" 31-000 "), QStringLiteral("M"), QStringLiteral("5"),
                                  QStringLiteral("N"), 1, 1, 1}}));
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
  QVariantList fonimoRow = {id, 1, 303, QStringLiteral("st-F")};
  for (const QString& f : fonimoTexts) fonimoRow << f + QStringLiteral("-v");
  fonimoRow << QStringLiteral("2005-01-01") << kUnreadable;
  EXPECT_EQ(raw.rows(QStringLiteral("SELECT * FROM fonimo")), (QList<QVariantList>{fonimoRow}));

  // Empty texts are stored as empty texts, not as missing values.
  EXPECT_EQ(raw.value(QStringLiteral("SELECT COUNT(*) FROM audimo WHERE Pyt2 IS NULL")).toInt(), 0);
  // And the table objects read them back as the reports will.
  ASSERT_TRUE(dm.PersonTable.locate(kId, id));
  EXPECT_EQ(dm.AudimoTable.fieldText(QStringLiteral("TestWord")), QStringLiteral("82.5"));
  EXPECT_FLOAT_EQ(static_cast<float>(dm.AudimoTable.fieldFloat(QStringLiteral("TestIlustr"))), -1.0F);
  EXPECT_EQ(dm.FonimoTable.fieldText(QStringLiteral("Pyt10")), QStringLiteral("Pyt10-v"));
}

}  // namespace
