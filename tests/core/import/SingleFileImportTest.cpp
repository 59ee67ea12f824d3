/*
 * Imports single result files into a database and checks after each attempt what the user was
 * told, whether the file survived and what the tables hold. Most tests go through
 * importShowingBoxes, which reports a failure as a box; two call importOneFile directly, to read
 * its ImportResult and to hand it a record source that fails. Failures caused by the chosen path
 * or its content sit in a table run by one parameterized test, while the later tests build a state
 * of their own. Where a store has to fail, a second RawDb connection holds the write lock during
 * the import and gives it back before the tables are compared.
 */
#include <functional>

#include "BoxesShown.h"
#include "ImportFixture.h"
#include "db/DbError.h"
#include "import/SingleFileImport.h"

namespace {

// The spaces at both ends belong to the text. The box text is compared whole, so trimming them
// here would fail the cases; kStore has none.
const QString kFormat = QStringLiteral(" Niewłaściwy format pliku. ");
const QString kRead = QStringLiteral(" Błąd odczytu pliku. ");
const QString kStore = QStringLiteral("Błąd wprowadzenia danych!");
const QString kMemory = QStringLiteral(" Błąd przydziału pamięci. ");

QString jan() {
  return lines::hearing(QStringLiteral("Jan"), QStringLiteral("Kowalski"), QStringLiteral("85010112345"));
}

// The message is a pointer to one of the constants above, so a copied case still points at the
// same text. The constants have to live as long as the tests run.
struct FailureCase {
  const char* name;
  std::function<QString(ImportFixture&)> setup;  // answers the chosen path
  const QString* message;
};

class SingleFileImport : public ImportFixture {};

QString writeCase(ImportFixture& f, const QString& line) { return f.write(QStringLiteral("a.txt"), line); }

// A path that cannot be read as a file ends in kRead. A file that can be read but whose first line
// is no accepted record ends in kFormat, and so does an empty one. In FirstLineEmpty a valid
// record stands on the second line and is still refused. The cases with mid(2) exchange just the
// first two characters of a valid line, so the code is the one thing wrong in them.
const FailureCase kFailures[] = {
    {"FileIsAFolder",
     [](ImportFixture& f) {
       // The folder itself carries the name a.txt: the path exists, yet there is no file to read.
       const QString path = f.env.makeDir(QStringLiteral("wyniki/a.txt"));
       return path;
     },
     &kRead},
    {"FileIsMissing", [](ImportFixture& f) { return f.env.root() + QStringLiteral("/wyniki/none.txt"); }, &kRead},
    {"EmptyFile", [](ImportFixture& f) { return f.writeBytes(QStringLiteral("a.txt"), {}); }, &kFormat},
    {"FirstLineEmpty",
     [](ImportFixture& f) { return f.writeBytes(QStringLiteral("a.txt"), "\r\n" + lines::cp1250(jan())); }, &kFormat},
    {"OneCharacter", [](ImportFixture& f) { return writeCase(f, QStringLiteral("K")); }, &kFormat},
    {"CodeInSmallLetters", [](ImportFixture& f) { return writeCase(f, QStringLiteral("ks") + jan().mid(2)); },
     &kFormat},
    {"UnknownCode", [](ImportFixture& f) { return writeCase(f, QStringLiteral("KX") + jan().mid(2)); }, &kFormat},
    {"ParserRejectsTheLine", [](ImportFixture& f) { return writeCase(f, jan().left(40)); }, &kFormat},
    {"MarkerOfAShortLine", [](ImportFixture& f) { return writeCase(f, QStringLiteral("!ERROR!")); }, &kFormat},
};

// Joins the database fixture with the parameter, so a TEST_P body can use db and dialogs next to
// GetParam(). GoogleTest builds a new fixture object for each case, so no case sees the boxes of
// another.
class SingleFileFailure : public SingleFileImport, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SingleFileFailure, ShowsOneErrorBoxKeepsTheFileAndStoresNothing) {
  const QString path = GetParam().setup(*this);
  // Taken before the import because FileIsMissing has no file to keep. The check further down is
  // that nothing changed: false stays false there, and true stays true for the others, the folder
  // included.
  const bool existed = QFileInfo::exists(path);
  EXPECT_FALSE(importShowingBoxes(db, path));
  // ASSERT, not EXPECT: with no box shown, boxes()[0] below would read past the end of the list.
  ASSERT_EQ(dialogs.boxes().size(), 1);
  EXPECT_EQ(dialogs.boxes()[0].kind, BoxKind::Error);
  EXPECT_EQ(dialogs.boxes()[0].caption, QStringLiteral("Błąd"));
  EXPECT_EQ(dialogs.boxes()[0].text, *GetParam().message);
  EXPECT_EQ(QFileInfo::exists(path), existed);
  EXPECT_EQ(everything(), QString());
}

// The case name becomes part of the test name, so it must be unique in the table and hold only
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, SingleFileFailure, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SingleFileImport, StoredFileIsDeletedWhereverItLiesAndDatedByItsModification) {
  const QString elsewhere = env.makeDir(QStringLiteral("pendrive"));
  const QString path = elsewhere + QStringLiteral("/jan.txt");
  // The date set on the file is the one expected back in DataBad, 2005-01-01.
  lines::writeResultFile(path, jan(), QDate(2005, 1, 1));
  EXPECT_TRUE(importShowingBoxes(db, path));
  EXPECT_TRUE(dialogs.boxes().isEmpty());
  EXPECT_FALSE(QFile::exists(path));
  // The Id is both initials followed by the number: Jan Kowalski with 85010112345 gives
  // JK85010112345. The first result of a person gets Nr 1.
  EXPECT_EQ(raw.rows(QStringLiteral("SELECT Id, Nr, DataBad FROM audimo")),
            (QList<QVariantList>{{QStringLiteral("JK85010112345"), 1, QStringLiteral("2005-01-01")}}));
}

TEST_F(SingleFileImport, SecondFileOfThePersonGetsTheNextNumber) {
  ASSERT_TRUE(importShowingBoxes(db, write(QStringLiteral("1.txt"), jan())));
  ASSERT_TRUE(importShowingBoxes(db, write(QStringLiteral("2.txt"), jan(), QDate(2006, 12, 31))));
  // The first file was written without a date, so row 1 shows the one the fixture gives by
  // default, 2005-03-07. Row 2 shows the date passed above.
  EXPECT_EQ(raw.rows(QStringLiteral("SELECT Nr, DataBad FROM audimo ORDER BY Nr")),
            (QList<QVariantList>{{1, QStringLiteral("2005-03-07")}, {2, QStringLiteral("2006-12-31")}}));
  EXPECT_EQ(rows("person"), 1);
}

// The Id starts with the initials Ł and Ś, so one letter read differently in any of the three
// files would make a second person row. Each import has to find the row of the one before, which
// ends with S, W and M all at 1.
TEST_F(SingleFileImport, PolishNamesOfAllThreeSystemsMeetInOnePerson) {
  const QString imie = QStringLiteral("Łucja");
  const QString nazwisko = QStringLiteral("Śliwa-Żółć");
  const QString pesel = QStringLiteral("90030311111");
  ASSERT_TRUE(importShowingBoxes(db, write(QStringLiteral("s.txt"), lines::hearing(imie, nazwisko, pesel))));
  ASSERT_TRUE(importShowingBoxes(db, write(QStringLiteral("w.txt"), lines::vision(imie, nazwisko, pesel))));
  ASSERT_TRUE(importShowingBoxes(db, write(QStringLiteral("m.txt"), lines::speech(imie, nazwisko, pesel))));
  EXPECT_EQ(raw.rows(QStringLiteral("SELECT Id, Imie, Nazwisko, S, W, M FROM person")),
            (QList<QVariantList>{{QStringLiteral("ŁŚ90030311111"), imie, nazwisko, 1, 1, 1}}));
}

TEST_F(SingleFileImport, StoreFailureOnALockedDatabaseKeepsTheFileAndTheTables) {
  ASSERT_TRUE(importShowingBoxes(db, write(QStringLiteral("1.txt"), jan())));
  // Taken after a successful import, so the comparison at the end covers real rows and not just
  // empty tables.
  const QString before = everything();
  const QString path = write(QStringLiteral("2.txt"), jan());
  RawDb other(dbPath);
  // BEGIN IMMEDIATE takes SQLite's write lock at once, without changing a row. The import on the
  // other connection can then not write.
  ASSERT_TRUE(other.tryExec(QStringLiteral("BEGIN IMMEDIATE")));
  EXPECT_FALSE(importShowingBoxes(db, path));
  // Covers both imports of this test: the successful first one added no box, the second exactly
  // one.
  EXPECT_EQ(dialogs.texts(), QStringList{kStore});
  EXPECT_TRUE(QFile::exists(path));
  ASSERT_TRUE(other.tryExec(QStringLiteral("ROLLBACK")));
  EXPECT_EQ(everything(), before);
}

TEST_F(SingleFileImport, ARecordThatCannotBeCreatedStoresNothingAndTheNextImportStores) {
  FailingRecords failing(1);  // the person is made, its result is not
  QString message;
  EXPECT_EQ(importOneFile(db, jan(), file(QStringLiteral("a.txt")), failing, nullptr, &message),
            ImportResult::NoMemory);
  EXPECT_EQ(message, kMemory);
  // importOneFile hands its text back through the message and leaves showing it to the caller.
  EXPECT_TRUE(dialogs.boxes().isEmpty());
  // The person record had already been made when the result failed, so this also shows that no
  // person is stored without a result.
  EXPECT_EQ(everything(), QString());

  FailingRecords none(0);  // not even the person
  EXPECT_EQ(importOneFile(db, jan(), file(QStringLiteral("a.txt")), none), ImportResult::NoMemory);
  EXPECT_EQ(everything(), QString());

  // No record source is passed here, so the default one is used. It runs on the same db, which
  // must still be usable after two failures.
  EXPECT_EQ(importOneFile(db, jan(), write(QStringLiteral("a.txt"), jan())), ImportResult::Imported);
  EXPECT_EQ(rows("audimo"), 1);
}

// An import whose store failed leaves nothing of its records to the next one.
TEST_F(SingleFileImport, NothingOfAFailedImportReachesTheNext) {
  {
    // The inner block closes this connection before the second import starts.
    RawDb other(dbPath);
    ASSERT_TRUE(other.tryExec(QStringLiteral("BEGIN IMMEDIATE")));
    // The line is passed as an argument, so the text inside the file does not matter. Ewa's line
    // differs from Jan's in name, number and the last argument, so anything left over would show
    // in the rows below.
    EXPECT_EQ(importOneFile(db, lines::vision(QStringLiteral("Ewa"), QStringLiteral("Lis"), QStringLiteral("2"), 7),
                            write(QStringLiteral("b.txt"), QStringLiteral("unused"))),
              ImportResult::StoreFailed);
    ASSERT_TRUE(other.tryExec(QStringLiteral("ROLLBACK")));
  }
  ASSERT_EQ(importOneFile(db, lines::vision(QStringLiteral("Jan"), QStringLiteral("Nowak"), QStringLiteral("1")),
                          write(QStringLiteral("a.txt"), QStringLiteral("unused"))),
            ImportResult::Imported);
  // A single row is expected in each table. Had Ewa's records been kept, an Id EL2 would stand
  // beside JN1.
  EXPECT_EQ(raw.rows(QStringLiteral("SELECT Id, Dalton FROM visimo")),
            (QList<QVariantList>{{QStringLiteral("JN1"), QStringLiteral("090")}}));
  EXPECT_EQ(raw.rows(QStringLiteral("SELECT Id FROM person")), (QList<QVariantList>{{QStringLiteral("JN1")}}));
}

TEST_F(SingleFileImport, RefusedWhileABatchHoldsItsTransaction) {
  const QString path = write(QStringLiteral("a.txt"), jan());
  db.begin();
  // Here the refusal is an exception and not a box. It has to come before the file is deleted,
  // because the batch may still roll back, as it does on the next line.
  EXPECT_THROW(importShowingBoxes(db, path), DbError);
  db.rollback();
  EXPECT_TRUE(QFile::exists(path));
}

// A database deleted or renamed under the program keeps its result files:
// the engine would go on writing into a file no longer under its name.
TEST_F(SingleFileImport, ADatabaseGoneFromItsNameKeepsTheFile) {
  ASSERT_TRUE(importShowingBoxes(db, write(QStringLiteral("1.txt"), jan())));
  // Makes the box count below that of the second import alone.
  dialogs.clear();
  if (!QFile::rename(dbPath, dbPath + QStringLiteral(".stara")))
    GTEST_SKIP() << "this system does not rename an open database";
  const QString path = write(QStringLiteral("2.txt"), jan());
  EXPECT_FALSE(importShowingBoxes(db, path));
  ASSERT_EQ(dialogs.boxes().size(), 1);
  EXPECT_EQ(dialogs.boxes()[0].kind, BoxKind::Error);
  // Compares a fragment, so the rest of the message may change without breaking the test.
  EXPECT_TRUE(dialogs.boxes()[0].text.contains(QStringLiteral("usunięto, przeniesiono albo zastąpiono innym")))
      << dialogs.boxes()[0].text.toStdString();
  EXPECT_TRUE(QFile::exists(path));
}

}  // namespace
