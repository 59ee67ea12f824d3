#include <gtest/gtest.h>

#include <QMap>
#include <algorithm>

#include "RawDb.h"
#include "db/Storing.h"
#include "db/TDM.h"
#include "support/TableRows.h"
#include "support/TestEnvironment.h"
#include "support/TestServer.h"

// Every column of every table reads back in the same type and value from the
// station's file and from the server, and in the types DbConnection.h lists.
namespace {

using Rows = QList<QVariantList>;

struct TableRead {
  QStringList columns;  // lower case, sorted: the server folds unquoted names
  Rows rows;            // sorted by their text, NULL first
};

FileOrigin origin(const char* sha) {
  FileOrigin o;
  o.name = QStringLiteral("wynik %1.txt").arg(QLatin1String(sha));
  o.folder = QStringLiteral("/wyniki/Łódź");
  o.size = 4321;
  o.modified = QStringLiteral("2005-03-07T10:00:00.000Z");
  o.sha256 = QString::fromLatin1(sha);
  o.firstLine = QStringLiteral("Żółć gęślą jaźń");
  return o;
}

// A person and one result of each system with a value in every column:
// Polish letters, negative numbers, reals; then a NULL of each column type.
void storeEverything(TDM& dm) {
  TPerson p;
  p.Imie = QStringLiteral("Żaneta");
  p.Nazwisko = QStringLiteral("Łęcka-Źdźbło");
  p.PESEL = QStringLiteral("95010112345");
  p.Wojewodztwo = QStringLiteral("Ł");
  p.Plec = QStringLiteral("K");
  p.Szkola = QStringLiteral("Szkoła Podstawowa w Ćmielowie");
  p.SzkolaNr = -12;
  p.Kod = QStringLiteral("27-440");
  p.Zamieszkanie = QStringLiteral("wieś");
  p.Ocena = QStringLiteral("dobra");
  p.Powtarza = QStringLiteral("N");

  TAudimo a;
  a.PID = -5;
  a.SID = QStringLiteral("ś1");
  a.Pyt1 = QStringLiteral("A"), a.Pyt2 = QStringLiteral("B"), a.Pyt3 = QStringLiteral("C");
  a.Pyt4 = QStringLiteral("A"), a.Pyt5 = QStringLiteral("ą"), a.Pyt6 = QStringLiteral("");
  a.TonalL = QStringLiteral("1"), a.TonalR = QStringLiteral("2");
  a.TestWord = -33.3F;
  a.TestIlustr = 87.25F;
  a.BID_X = QStringLiteral("x"), a.BID_Y = QStringLiteral("y"), a.BID_Z = QStringLiteral("ź");
  a.Kalib = QStringLiteral("K1");
  a.DataBad = QStringLiteral("2005-03-07");

  TVisimo v;
  v.PID = 17;
  v.SID = QStringLiteral("v2");
  v.Pyt1 = QStringLiteral("1"), v.Pyt2 = QStringLiteral("2"), v.Pyt3 = QStringLiteral("3");
  v.Pyt4 = QStringLiteral("4"), v.Pyt5 = QStringLiteral("5"), v.Pyt6 = QStringLiteral("ę");
  v.Kontrast = QStringLiteral("0"), v.Dalton = QStringLiteral("1"), v.Anaglif = QStringLiteral("2");
  v.DataBad = QStringLiteral("2005-03-08");

  TFonimo f;
  f.PID = -2147483647;
  f.SID = QStringLiteral("f3");
  for (QString* q : {&f.Pyt1, &f.Pyt2, &f.Pyt3, &f.Pyt4, &f.Pyt5, &f.Pyt6, &f.Pyt7, &f.Pyt8, &f.Pyt9, &f.Pyt10})
    *q = QStringLiteral("ó");
  for (QString* q : {&f.AR, &f.SF, &f.MO, &f.PA_X, &f.PA_Y, &f.G1_X, &f.G1_Y, &f.G2, &f.G3, &f.PM, &f.GR, &f.SL})
    *q = QStringLiteral("1");
  f.Wyniki = QStringLiteral("0011223344");
  f.DataBad = QStringLiteral("2005-03-09");

  const FileOrigin oa = origin("aa"), ov = origin("bb"), of = origin("cc");
  for (const StoreOutcome& stored : {storeAudimo(dm.connection(), p, a, &oa), storeVisimo(dm.connection(), p, v, &ov),
                                     storeFonimo(dm.connection(), p, f, &of)})
    ASSERT_TRUE(stored.stored) << stored.reason.toStdString();

  DbConnection& db = dm.connection();
  // The time of the import is the only value the two stores cannot share.
  db.execute(QStringLiteral("UPDATE journal SET Zaimportowano = ?"), {QStringLiteral("2005-03-10T08:00:00.000Z")});
  const QVariant null;
  db.execute(QStringLiteral("UPDATE person SET Zamieszkanie = ?"), {null});  // text
  db.execute(QStringLiteral("UPDATE visimo SET PID = ?"), {null});           // whole number
  db.execute(QStringLiteral("UPDATE audimo SET TestIlustr = ?"), {null});    // real
  db.changed();
}

QString sortText(const QVariantList& row) {
  QStringList parts;
  for (const QVariant& v : row) parts << (v.isNull() ? QStringLiteral("\x01") : v.toString());
  return parts.join(QLatin1Char('\x02'));
}

// Every table's every column, read as every reader of the program reads: a
// statement through the connection.
QMap<QString, TableRead> readEverything(DbConnection& db) {
  QMap<QString, TableRead> out;
  for (const QVariantList& t : db.select(dialect::tableNamesSql(db.engine()))) {
    const QString table = t.value(0).toString().toLower();
    if (table == QLatin1String("changes")) continue;  // the server's mark of writes; SQLite keeps its own
    if (table == QLatin1String("group_counts_pending") || table == QLatin1String("group_counts_due")) {
      // The server's changes of the counts, waiting for their transaction's commit: none once it committed.
      EXPECT_EQ(db.selectValue(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(), 0) << table.toStdString();
      continue;
    }
    TableRead read;
    for (const QVariantList& c : db.select(dialect::columnNamesSql(db.engine()), {table}))
      read.columns << c.value(0).toString().toLower();
    std::sort(read.columns.begin(), read.columns.end());
    read.rows = db.select(QStringLiteral("SELECT %1 FROM %2").arg(read.columns.join(QStringLiteral(", ")), table));
    std::sort(read.rows.begin(), read.rows.end(),
              [](const QVariantList& x, const QVariantList& y) { return sortText(x) < sortText(y); });
    out.insert(table, read);
  }
  return out;
}

// The current row of each table object, field by field: what the windows,
// the loaders and the exports read.
QMap<QString, QVariantList> readTableObjects(TDM& dm) {
  tablerows::WindowModels grids(dm.connection());
  QMap<QString, QVariantList> out;
  EXPECT_TRUE(tablerows::goFirst(grids.persons));
  for (TableGridModel* t : {&grids.persons, &grids.audimo, &grids.visimo, &grids.fonimo}) {
    EXPECT_TRUE(tablerows::goFirst(*t)) << t->definition().name.toStdString();
    QVariantList values;
    for (const QString& f : t->definition().fields) values << tablerows::currentValue(*t, f);
    out.insert(t->definition().name, values);
  }
  return out;
}

std::string typeName(const QVariant& v) {
  return std::string(v.metaType().name() != nullptr ? v.metaType().name() : "invalid") + (v.isNull() ? " null" : "");
}

// The types DbConnection.h lists: a NULL is a null text, anything else a
// whole number, a real or a text.
bool ofListedType(const QVariant& v) {
  if (v.isNull()) return v.typeId() == QMetaType::QString;
  return v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double || v.typeId() == QMetaType::QString;
}

bool sameValue(const QVariant& a, const QVariant& b) {
  return a.typeId() == b.typeId() && a.isNull() == b.isNull() && (a.isNull() || a == b);
}

TEST(EngineValues, EveryColumnOfEveryTableReadsTheSameOnBothEngines) {
  TestEnvironment env;
  EngineDatabase file{TestEngine::SQLite, env.root()};
  EngineDatabase server{TestEngine::PostgreSQL, env.root()};
  SKIP_WITHOUT_ENGINE(server);
  TDM onFile(file.alias());
  TDM onServer(server.alias());
  storeEverything(onFile);
  storeEverything(onServer);

  const QMap<QString, TableRead> fromFile = readEverything(onFile.connection());
  const QMap<QString, TableRead> fromServer = readEverything(onServer.connection());
  ASSERT_EQ(fromFile.keys(), fromServer.keys());
  for (const char* table : {"person", "audimo", "visimo", "fonimo", "journal"})
    ASSERT_TRUE(fromFile.contains(QLatin1String(table))) << table;
  int compared = 0;
  for (auto it = fromFile.cbegin(); it != fromFile.cend(); ++it) {
    const TableRead& f = it.value();
    const TableRead& s = fromServer.value(it.key());
    ASSERT_EQ(f.columns, s.columns) << it.key().toStdString();
    ASSERT_EQ(f.rows.size(), s.rows.size()) << it.key().toStdString();
    for (qsizetype r = 0; r < f.rows.size(); ++r) {
      for (qsizetype c = 0; c < f.columns.size(); ++c) {
        const QVariant& a = f.rows[r].value(c);
        const QVariant& b = s.rows[r].value(c);
        const std::string where = (it.key() + QLatin1Char('.') + f.columns[c]).toStdString();
        EXPECT_TRUE(ofListedType(a)) << where << ": " << typeName(a);
        EXPECT_TRUE(sameValue(a, b)) << where << " row " << r << ": file " << typeName(a) << " "
                                     << a.toString().toStdString() << ", server " << typeName(b) << " "
                                     << b.toString().toStdString();
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 100);

  // What was stored came back as it was, not merely alike on both engines.
  const auto value = [&](const char* table, const char* column, qsizetype row = 0) {
    const TableRead& t = fromServer.value(QLatin1String(table));
    return t.rows.value(row).value(t.columns.indexOf(QLatin1String(column)));
  };
  EXPECT_EQ(value("person", "nazwisko"), QVariant(QStringLiteral("Łęcka-Źdźbło")));
  EXPECT_EQ(value("person", "szkolanr").typeId(), QMetaType::LongLong);
  EXPECT_EQ(value("person", "szkolanr"), QVariant(qlonglong(-12)));
  EXPECT_TRUE(value("person", "zamieszkanie").isNull());
  EXPECT_EQ(value("audimo", "testword"), QVariant(double(-33.3F)));
  EXPECT_EQ(value("audimo", "pid"), QVariant(qlonglong(-5)));
  EXPECT_TRUE(value("audimo", "testilustr").isNull());
  EXPECT_TRUE(value("visimo", "pid").isNull());
  EXPECT_EQ(value("fonimo", "pid"), QVariant(qlonglong(-2147483647)));
  EXPECT_EQ(value("journal", "folder"), QVariant(QStringLiteral("/wyniki/Łódź")));
  EXPECT_EQ(value("journal", "lp", 2).typeId(), QMetaType::LongLong);  // BIGINT on the server

  const QMap<QString, QVariantList> objectsOnFile = readTableObjects(onFile);
  const QMap<QString, QVariantList> objectsOnServer = readTableObjects(onServer);
  for (const TableDef* t : {&schema::person(), &schema::audimo(), &schema::visimo(), &schema::fonimo()}) {
    const QVariantList& a = objectsOnFile.value((*t).name);
    const QVariantList& b = objectsOnServer.value((*t).name);
    ASSERT_EQ(a.size(), (*t).fields.size());
    ASSERT_EQ(b.size(), a.size());
    for (qsizetype i = 0; i < a.size(); ++i) {
      const QString& field = (*t).fields[i];
      const std::string where = ((*t).name + QLatin1Char('.') + field).toStdString();
      EXPECT_TRUE(sameValue(a[i], b[i])) << where << ": file " << typeName(a[i]) << ", server " << typeName(b[i]);
      // The column's declared type decides what a value that is not NULL is.
      const QMetaType::Type expected = [&] {
        switch ((*t).typeOf(field)) {
          case FieldType::Integer:
            return QMetaType::LongLong;
          case FieldType::Float:
            return QMetaType::Double;
          case FieldType::Text:
            break;
        }
        return QMetaType::QString;
      }();
      EXPECT_EQ(a[i].typeId(), a[i].isNull() ? int(QMetaType::QString) : int(expected)) << where;
    }
  }
}

}  // namespace
