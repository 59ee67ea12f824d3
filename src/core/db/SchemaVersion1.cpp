/*
 * Builds the statements that turn an empty database into one of schema version 1, in one list for
 * a SQLite file and another for a PostgreSQL server. version1() is the first entry of the step
 * table and picks one of the two lists; nothing is executed here, as the caller runs the returned
 * texts in order. Both lists make the same tables with the same columns, so the later steps can
 * alter either engine's tables by the same names. The last two statements record the version
 * number in schema_info.
 */
#include "db/SchemaSteps.h"

// Version 1: the person rows and the three result tables, with the hidden
// case-folded copies of the searched fields and their indexes.
namespace schema::frozen {
namespace {

// A file's result tables keep their rows in key order (WITHOUT ROWID).
const char* const kFile[] = {
    "CREATE TABLE person (Id TEXT NOT NULL, Imie TEXT, Nazwisko TEXT, PESEL TEXT, Wojewodztwo TEXT, Plec TEXT, "
    "Szkola TEXT, SzkolaNr INTEGER, Kod TEXT, Zamieszkanie TEXT, Ocena TEXT, Powtarza TEXT, S INTEGER, M INTEGER, "
    "W INTEGER, ImieFold TEXT, NazwiskoFold TEXT, PESELFold TEXT, PRIMARY KEY (Id)) WITHOUT ROWID",
    "CREATE INDEX person_ImieFold ON person (ImieFold)",
    "CREATE INDEX person_NazwiskoFold ON person (NazwiskoFold)",
    "CREATE INDEX person_PESELFold ON person (PESELFold)",
    "CREATE TABLE audimo (Id TEXT NOT NULL, Nr INTEGER NOT NULL, PID INTEGER, SID TEXT, TonalL TEXT, TonalR TEXT, "
    "TestWord REAL, TestIlustr REAL, BID_X TEXT, BID_Y TEXT, BID_Z TEXT, Kalib TEXT, Pyt1 TEXT, Pyt2 TEXT, "
    "Pyt3 TEXT, Pyt4 TEXT, Pyt5 TEXT, Pyt6 TEXT, DataBad TEXT, PRIMARY KEY (Id, Nr)) WITHOUT ROWID",
    "CREATE TABLE visimo (Id TEXT NOT NULL, Nr INTEGER NOT NULL, PID INTEGER, SID TEXT, Kontrast TEXT, Dalton TEXT, "
    "Anaglif TEXT, Pyt1 TEXT, Pyt2 TEXT, Pyt3 TEXT, Pyt4 TEXT, Pyt5 TEXT, Pyt6 TEXT, DataBad TEXT, "
    "PRIMARY KEY (Id, Nr)) WITHOUT ROWID",
    "CREATE TABLE fonimo (Id TEXT NOT NULL, Nr INTEGER NOT NULL, PID INTEGER, SID TEXT, Wyniki TEXT, AR TEXT, "
    "SF TEXT, MO TEXT, PA_X TEXT, PA_Y TEXT, G1_X TEXT, G1_Y TEXT, G2 TEXT, G3 TEXT, PM TEXT, GR TEXT, SL TEXT, "
    "Pyt1 TEXT, Pyt2 TEXT, Pyt3 TEXT, Pyt4 TEXT, Pyt5 TEXT, Pyt6 TEXT, Pyt7 TEXT, Pyt8 TEXT, Pyt9 TEXT, Pyt10 TEXT, "
    "DataBad TEXT, PRIMARY KEY (Id, Nr)) WITHOUT ROWID",
    "CREATE TABLE schema_info (version INTEGER NOT NULL)",
    "INSERT INTO schema_info (version) VALUES (1)",
};

// Texts compare by code point on both engines (COLLATE "C"), so ordering and
// the prefix ranges of searches agree; the server's REAL would be four bytes.
const char* const kServer[] = {
    "CREATE TABLE person (Id TEXT COLLATE \"C\" NOT NULL, Imie TEXT COLLATE \"C\", Nazwisko TEXT COLLATE \"C\", "
    "PESEL TEXT COLLATE \"C\", Wojewodztwo TEXT COLLATE \"C\", Plec TEXT COLLATE \"C\", Szkola TEXT COLLATE \"C\", "
    "SzkolaNr INTEGER, Kod TEXT COLLATE \"C\", Zamieszkanie TEXT COLLATE \"C\", Ocena TEXT COLLATE \"C\", "
    "Powtarza TEXT COLLATE \"C\", S INTEGER, M INTEGER, W INTEGER, ImieFold TEXT COLLATE \"C\", "
    "NazwiskoFold TEXT COLLATE \"C\", PESELFold TEXT COLLATE \"C\", PRIMARY KEY (Id))",
    "CREATE INDEX person_ImieFold ON person (ImieFold)",
    "CREATE INDEX person_NazwiskoFold ON person (NazwiskoFold)",
    "CREATE INDEX person_PESELFold ON person (PESELFold)",
    "CREATE TABLE audimo (Id TEXT COLLATE \"C\" NOT NULL, Nr INTEGER NOT NULL, PID INTEGER, SID TEXT COLLATE \"C\", "
    "TonalL TEXT COLLATE \"C\", TonalR TEXT COLLATE \"C\", TestWord DOUBLE PRECISION, TestIlustr DOUBLE PRECISION, "
    "BID_X TEXT COLLATE \"C\", BID_Y TEXT COLLATE \"C\", BID_Z TEXT COLLATE \"C\", Kalib TEXT COLLATE \"C\", "
    "Pyt1 TEXT COLLATE \"C\", Pyt2 TEXT COLLATE \"C\", Pyt3 TEXT COLLATE \"C\", Pyt4 TEXT COLLATE \"C\", "
    "Pyt5 TEXT COLLATE \"C\", Pyt6 TEXT COLLATE \"C\", DataBad TEXT COLLATE \"C\", PRIMARY KEY (Id, Nr))",
    "CREATE TABLE visimo (Id TEXT COLLATE \"C\" NOT NULL, Nr INTEGER NOT NULL, PID INTEGER, SID TEXT COLLATE \"C\", "
    "Kontrast TEXT COLLATE \"C\", Dalton TEXT COLLATE \"C\", Anaglif TEXT COLLATE \"C\", Pyt1 TEXT COLLATE \"C\", "
    "Pyt2 TEXT COLLATE \"C\", Pyt3 TEXT COLLATE \"C\", Pyt4 TEXT COLLATE \"C\", Pyt5 TEXT COLLATE \"C\", "
    "Pyt6 TEXT COLLATE \"C\", DataBad TEXT COLLATE \"C\", PRIMARY KEY (Id, Nr))",
    "CREATE TABLE fonimo (Id TEXT COLLATE \"C\" NOT NULL, Nr INTEGER NOT NULL, PID INTEGER, SID TEXT COLLATE \"C\", "
    "Wyniki TEXT COLLATE \"C\", AR TEXT COLLATE \"C\", SF TEXT COLLATE \"C\", MO TEXT COLLATE \"C\", "
    "PA_X TEXT COLLATE \"C\", PA_Y TEXT COLLATE \"C\", G1_X TEXT COLLATE \"C\", G1_Y TEXT COLLATE \"C\", "
    "G2 TEXT COLLATE \"C\", G3 TEXT COLLATE \"C\", PM TEXT COLLATE \"C\", GR TEXT COLLATE \"C\", "
    "SL TEXT COLLATE \"C\", Pyt1 TEXT COLLATE \"C\", Pyt2 TEXT COLLATE \"C\", Pyt3 TEXT COLLATE \"C\", "
    "Pyt4 TEXT COLLATE \"C\", Pyt5 TEXT COLLATE \"C\", Pyt6 TEXT COLLATE \"C\", Pyt7 TEXT COLLATE \"C\", "
    "Pyt8 TEXT COLLATE \"C\", Pyt9 TEXT COLLATE \"C\", Pyt10 TEXT COLLATE \"C\", DataBad TEXT COLLATE \"C\", "
    "PRIMARY KEY (Id, Nr))",
    "CREATE TABLE schema_info (version INTEGER NOT NULL)",
    "INSERT INTO schema_info (version) VALUES (1)",
};

}  // namespace

// The statements are plain CREATEs without IF NOT EXISTS, so they need a database that has none of
// these tables: run a second time, the first one fails on either engine. Their order matters too,
// since each index follows the person table it is built on, and schema_info exists before its row
// is inserted. Later steps count on these names, for example version 3 adds its columns to person,
// audimo, visimo and fonimo.
QStringList version1(dialect::Engine engine) {
  // An engine other than PostgreSQL gets the file's statements. Both lists hold nine statements in
  // the same order: person, its three indexes, the three result tables, then schema_info and its
  // row. They differ in the collation, the type of TestWord and TestIlustr, and WITHOUT ROWID,
  // which PostgreSQL does not know. listOf() takes the array by reference and so reads its length
  // from the type; a pointer to the first text would not compile.
  return engine == dialect::Engine::PostgreSQL ? listOf(kServer) : listOf(kFile);
}

}  // namespace schema::frozen
