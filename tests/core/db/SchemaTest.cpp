/*
 * Checks that a new database has the tables, field order, types and keys the rest of the program
 * counts on, and that its version and rows survive being closed and reopened. kTables writes the
 * expected layout out by hand, and SchemaTest compares it with two sources: the columns SQLite
 * reports through RawDb, and the definitions that schema and TableGridModel give out. Hidden
 * columns are passed over in the field list. A field added, renamed or moved in the schema
 * therefore needs the same change in kTables.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "RawDb.h"
#include "db/KeysetPageReader.h"
#include "db/Schema.h"
#include "db/StoredFindings.h"
#include "db/TDM.h"
#include "db/TableGridModel.h"
#include "support/TableRows.h"
#include "support/TestEnvironment.h"

namespace {

// The field lists are single strings with spaces between the names, split by words(). A field
// named in neither integers nor floats is expected to be TEXT.
struct TableCase {
  const char* table;
  const char* fields;    // in order, as the tables define them
  const char* integers;  // fields stored as whole numbers
  const char* floats;    // fields stored as floating-point numbers
  const char* key;       // primary key, in order
};

// Field order is part of the check, so a new field goes where the table has it and not simply at
// the end.
const TableCase kTables[] = {
    {"person", "Id Imie Nazwisko PESEL Wojewodztwo Plec Szkola SzkolaNr Kod Zamieszkanie Ocena Powtarza S M W",
     "SzkolaNr S M W", "", "Id"},
    {"audimo",
     "Id Nr PID SID TonalL TonalR TestWord TestIlustr BID_X BID_Y BID_Z Kalib Pyt1 Pyt2 Pyt3 Pyt4 Pyt5 Pyt6 DataBad",
     "Nr PID", "TestWord TestIlustr", "Id Nr"},
    {"visimo", "Id Nr PID SID Kontrast Dalton Anaglif Pyt1 Pyt2 Pyt3 Pyt4 Pyt5 Pyt6 DataBad", "Nr PID", "", "Id Nr"},
    {"fonimo",
     "Id Nr PID SID Wyniki AR SF MO PA_X PA_Y G1_X G1_Y G2 G3 PM GR SL Pyt1 Pyt2 Pyt3 Pyt4 Pyt5 Pyt6 Pyt7 Pyt8 Pyt9 "
     "Pyt10 DataBad",
     "Nr PID", "", "Id Nr"},
};

// Skipping empty parts makes "" an empty list and not a list with one empty name, which matters
// for the tables without floating-point fields.
QStringList words(const char* s) { return QString::fromLatin1(s).split(QLatin1Char(' '), Qt::SkipEmptyParts); }

class SchemaTest : public ::testing::TestWithParam<TableCase> {
 protected:
  // Must stay above path, whose initialiser uses it; members are set up in the order they are
  // declared.
  TestEnvironment env;
  QString path = env.root() + QStringLiteral("/orbanta.sqlite");
};

TEST_P(SchemaTest, FirstOpenCreatesEveryFieldInOrderWithItsTypeAndKey) {
  const TableCase c = GetParam();
  { TDM dm(path); }
  RawDb raw(path);
  const QList<QVariantList> info = raw.rows(
      QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?) ORDER BY cid"), {QLatin1String(c.table)});
  QStringList names;
  QStringList keys;
  // One slot for each place in a key, so a primary key may have up to eight fields here.
  keys.resize(8);
  for (const QVariantList& col : info) {
    const QString name = col[0].toString();
    if (name.endsWith(QStringLiteral("Fold"))) continue;  // hidden search copies
    // Hidden findings and counts, kept as integers.
    if (findings::columnsAdded(QLatin1String(c.table)).contains(name)) {
      // These columns are checked for their type only. Leaving the loop here keeps them out of the
      // names compared below.
      EXPECT_EQ(col[1].toString(), QStringLiteral("INTEGER")) << name.toStdString();
      continue;
    }
    names << name;
    const QString expectedType = words(c.integers).contains(name) ? QStringLiteral("INTEGER")
                                 : words(c.floats).contains(name) ? QStringLiteral("REAL")
                                                                  : QStringLiteral("TEXT");
    EXPECT_EQ(col[1].toString(), expectedType) << c.table << "." << name.toStdString();
    // pk is 0 outside the key and otherwise the field's place in it, counted from 1. For the key
    // "Id Nr", Id has 1 and goes to slot 0, and Nr has 2 and goes to slot 1, whatever their order
    // in the table.
    if (col[2].toInt() > 0) keys[col[2].toInt() - 1] = name;
  }
  EXPECT_EQ(names, words(c.fields));
  // Drops the unused slots: a key of two fields leaves six of the eight empty.
  keys.removeAll(QString());
  EXPECT_EQ(keys, words(c.key));

  // The definition the grids and readers use lists the same fields and never the hidden ones.
  TDM dm(path);
  // An ASSERT, because the next line follows the pointer and a null one would crash the whole test
  // program.
  ASSERT_NE(schema::byName(QLatin1String(c.table)), nullptr);
  EXPECT_EQ(schema::byName(QLatin1String(c.table))->fields, words(c.fields));
  EXPECT_EQ(TableGridModel(dm.connection(), *schema::byName(QLatin1String(c.table)), false, {}).definition().fields,
            words(c.fields));
}

INSTANTIATE_TEST_SUITE_P(Tables, SchemaTest, ::testing::ValuesIn(kTables),
                         [](const auto& info) { return std::string(info.param.table); });

TEST(Schema, VersionIsKeptAndReopeningKeepsTheRows) {
  TestEnvironment env;
  const QString path = env.root() + QStringLiteral("/sub/folder/orbanta.sqlite");  // folders made on first open
  {
    TDM dm(path);
    tablerows::insert(dm.connection(), QStringLiteral("person"),
                      {{QStringLiteral("Id"), QStringLiteral("JK85010112345")}});
  }
  {
    RawDb raw(path);
    EXPECT_EQ(raw.value(QStringLiteral("SELECT version FROM schema_info")).toInt(), schema::kVersion);
    // Write-ahead mode is stored in the file itself, so a separate connection sees it after the
    // program has closed.
    EXPECT_EQ(raw.value(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
  }
  TDM again(path);
  KeysetPageReader persons(again.connection(), schema::person(), false);
  EXPECT_EQ(persons.count(), 1);
  // A key comes back as a list with one value for each key field, here the Id alone.
  EXPECT_EQ(persons.keyNear(std::nullopt, false), QVariantList{QStringLiteral("JK85010112345")});
}

TEST(Schema, ManyDataModulesOpenAndCloseOneAfterAnother) {
  TestEnvironment env;
  const QString path = env.root() + QStringLiteral("/orbanta.sqlite");
  // Both modules close at the end of each round, so the next round opens the same file anew and
  // would fail on a lock or connection left behind.
  for (int i = 0; i < 5; ++i) {
    TDM dm(path);
    TDM second(path);  // two at once need two connections of their own
    EXPECT_EQ(KeysetPageReader(dm.connection(), schema::person(), false).count(),
              KeysetPageReader(second.connection(), schema::person(), false).count());
  }
}

}  // namespace
