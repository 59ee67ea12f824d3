#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QUrl>

#include "RawDb.h"
#include "db/DbError.h"
#include "db/Schema.h"
#include "db/Storing.h"
#include "db/TDM.h"
#include "support/TestEnvironment.h"
#include "support/TestServer.h"

// A server's connection: how it is reached and refused, where its password
// comes from, and how its statements, commits and copies behave.
namespace {

TPerson person(const char* imie, const char* nazwisko, const char* pesel) {
  TPerson p;
  p.Imie = QString::fromUtf8(imie);
  p.Nazwisko = QString::fromUtf8(nazwisko);
  p.PESEL = QString::fromUtf8(pesel);
  return p;
}

class Server : public ::testing::Test {
 protected:
  void SetUp() override { SKIP_WITHOUT_ENGINE(database); }
  void TearDown() override { DbConnection::setServerPasswordSource({}); }
  // The database through TCP as a user who must give a password.
  QString stationAddress() const {
    return QStringLiteral("postgresql://station@127.0.0.1:%1/%2").arg(testserver::port()).arg(database.serverName());
  }
  void createStation() {
    testserver::exec(QStringLiteral("DROP ROLE IF EXISTS station"));
    ASSERT_TRUE(testserver::exec(QStringLiteral("CREATE ROLE station LOGIN PASSWORD '%1'").arg(kPassword)));
    ASSERT_TRUE(testserver::exec(QStringLiteral("ALTER DATABASE %1 OWNER TO station").arg(database.serverName())));
  }
  static QString openError(const QString& alias) {
    try {
      TDM dm(alias);
    } catch (const DbError& e) {
      return e.message();
    }
    return {};
  }

  static inline const QString kPassword = QStringLiteral("Tajne-Hasło-7");
  TestEnvironment env;
  EngineDatabase database{TestEngine::PostgreSQL, env.root()};
};

TEST_F(Server, AServerThatDoesNotAnswerGivesTheOpenMessageWithTheReason) {
  // A port nobody listens on: the reason is the server driver's own.
  const QString message = openError(QStringLiteral("postgresql://orbanta@127.0.0.1:1/orbanta"));
  EXPECT_TRUE(message.startsWith(
      QStringLiteral("Nie można otworzyć bazy danych \"postgresql://orbanta@127.0.0.1:1/orbanta\": ")))
      << message.toStdString();
  EXPECT_GT(message.size(), 80) << message.toStdString();
}

TEST_F(Server, AnAddressCarryingAPasswordIsRefusedWithoutShowingIt) {
  const QString message = openError(QStringLiteral("postgresql://orbanta:sekret123@127.0.0.1/orbanta"));
  EXPECT_TRUE(message.contains(QLatin1String(".pgpass"))) << message.toStdString();
  EXPECT_FALSE(message.contains(QLatin1String("sekret123"))) << message.toStdString();
}

TEST_F(Server, PasswordAndUnknownAddressSettingsAreRefusedNamingOnlyTheKey) {
  const QString password = openError(QStringLiteral("postgresql://orbanta@127.0.0.1/orbanta?PASSWORD=sekret123"));
  EXPECT_TRUE(password.contains(QStringLiteral("hasła (ustawienie \"password\")"))) << password.toStdString();
  EXPECT_FALSE(password.contains(QLatin1String("sekret123"))) << password.toStdString();
  const QString unknown = openError(QStringLiteral("postgresql://orbanta@127.0.0.1/orbanta?sslkeylog=sekret123"));
  EXPECT_TRUE(unknown.contains(QLatin1String("nieznane ustawienie \"sslkeylog\""))) << unknown.toStdString();
  EXPECT_FALSE(unknown.contains(QLatin1String("sekret123"))) << unknown.toStdString();
}

// The driver pastes the settings into libpq's connection text, where a space
// starts another setting: a smuggled password must not log in.
TEST_F(Server, ASettingThatSmugglesInAnotherIsRefusedNotPassedOn) {
  createStation();
  qputenv("PGPASSFILE", (env.root() + QStringLiteral("/none")).toUtf8());
  const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(kPassword));
  for (const QString& smuggled : {QStringLiteral("?application_name=x%20password%3D") + encoded,
                                  QStringLiteral("?sslmode=prefer%0Apassword=") + encoded,
                                  QStringLiteral("?application_name=x%5C%20password=") + encoded}) {
    const QString message = openError(stationAddress() + smuggled);
    EXPECT_TRUE(message.contains(QLatin1String("niedozwolony znak"))) << message.toStdString();
    EXPECT_FALSE(message.contains(kPassword)) << message.toStdString();
    EXPECT_FALSE(message.contains(encoded)) << message.toStdString();
  }
  // The password from the settings logs in, with the same settings proper.
  DbConnection::setServerPasswordSource([] { return kPassword; });
  EXPECT_EQ(openError(stationAddress() + QStringLiteral("?application_name=orbanta&connect_timeout=5")), QString());
  qunsetenv("PGPASSFILE");
}

TEST_F(Server, ThePasswordComesFromTheSettingsSourceAndIsNeverShown) {
  createStation();
  qputenv("PGPASSFILE", (env.root() + QStringLiteral("/none")).toUtf8());
  const QString refused = openError(stationAddress());
  EXPECT_FALSE(refused.isEmpty());
  DbConnection::setServerPasswordSource([] { return QStringLiteral("wrong"); });
  const QString wrong = openError(stationAddress());
  EXPECT_FALSE(wrong.isEmpty());
  EXPECT_FALSE(wrong.contains(QLatin1String("wrong")));
  DbConnection::setServerPasswordSource([] { return kPassword; });
  EXPECT_EQ(openError(stationAddress()), QString());
  qunsetenv("PGPASSFILE");
}

TEST_F(Server, ThePasswordComesFromAPrivatePasswordFile) {
  createStation();
  const QString file = env.root() + QStringLiteral("/pgpass");
  TestEnvironment::writeFile(
      file, QStringLiteral("127.0.0.1:%1:*:station:%2\n").arg(testserver::port()).arg(kPassword).toUtf8());
  qputenv("PGPASSFILE", file.toUtf8());
  // libpq ignores a file others may read.
  QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
  EXPECT_FALSE(openError(stationAddress()).isEmpty());
  QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
  EXPECT_EQ(openError(stationAddress()), QString());
  qunsetenv("PGPASSFILE");
}

}  // namespace

namespace {

// The server undoes a transaction spoiled by a failed statement even when
// asked to commit it; that must not pass for a commit.
TEST(ServerCommit, ACommitOfASpoiledTransactionIsAFailure) {
  TestEnvironment env;
  EngineDatabase database(TestEngine::PostgreSQL, env.root());
  SKIP_WITHOUT_ENGINE(database);
  TDM dm(database.alias());
  dm.beginTransaction();
  TPerson p = person("Jan", "Kowalski", "85010112345");
  ASSERT_TRUE(findOrAddPerson(dm.connection(), p));
  EXPECT_THROW(dm.connection().execute(QStringLiteral("INSERT INTO person (Id) VALUES (NULL)")), DbError);
  EXPECT_THROW(dm.commitTransaction(), DbError);
  dm.rollbackTransaction();
  EXPECT_FALSE(dm.inTransaction());
  RawDb raw(database.alias());
  EXPECT_EQ(raw.value(QStringLiteral("SELECT COUNT(*) FROM person")).toInt(), 0);
}

// A statement's first run sends its values written in (one round trip, no
// prepared statement left on the server); later runs use the prepared form.
// Both must find the same rows for values that could end a literal.
TEST(ServerStatements, TheFirstRunAndThePreparedRunsFindTheSameRows) {
  TestEnvironment env;
  EngineDatabase database(TestEngine::PostgreSQL, env.root());
  SKIP_WITHOUT_ENGINE(database);
  TDM dm(database.alias());
  DbConnection& db = dm.connection();
  const QVariantList values{QStringLiteral("O'Brien"), QStringLiteral("a\\'b\\"),
                            QStringLiteral("?"),       QStringLiteral("'); DELETE FROM person; --"),
                            QStringLiteral("Żółć ''"), QStringLiteral("$$x$$"),
                            QVariant(qlonglong(5)),    QVariant(QMetaType::fromType<QString>())};
  db.execute(QStringLiteral("CREATE TEMPORARY TABLE probe (s text, n integer)"));
  for (int i = 0; i < values.size(); ++i)
    db.execute(QStringLiteral("INSERT INTO probe (s, n) VALUES (?, ?)"), {values[i], i});
  auto prepared = [&] { return db.selectValue(QStringLiteral("SELECT COUNT(*) FROM pg_prepared_statements")).toInt(); };
  const int preparedBefore = prepared();

  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < values.size(); ++i) {
      // A text of its own per value, so that each value is met first unprepared.
      const QString sql =
          QStringLiteral("SELECT n, s FROM probe WHERE s IS NOT DISTINCT FROM ? AND '?''?' <> ? AND %1 = %1").arg(i);
      const QList<QVariantList> rows = db.select(sql, {values[i], QStringLiteral("x")});
      ASSERT_EQ(rows.size(), 1) << "round " << round << ", value " << i;
      EXPECT_EQ(rows[0][0].toInt(), i);
      EXPECT_EQ(rows[0][1].toString(), values[i].toString());
      EXPECT_EQ(rows[0][1].isNull(), values[i].isNull());
    }
    EXPECT_EQ(prepared(), preparedBefore + (round == 0 ? 0 : values.size())) << "round " << round;
  }
  EXPECT_EQ(db.selectValue(QStringLiteral("SELECT COUNT(*) FROM probe")).toInt(), values.size());
}

// Rows written with the server's COPY come back exactly as given, whatever
// could end a field or a row in its text form; a COPY the server refuses
// fails with the server's reason and leaves the connection fit for the
// transaction's rollback and the next statement.
TEST(ServerCopy, RowsComeBackAsGivenAndARefusalLeavesTheConnectionUsable) {
  TestEnvironment env;
  EngineDatabase database(TestEngine::PostgreSQL, env.root());
  SKIP_WITHOUT_ENGINE(database);
  TDM dm(database.alias());
  DbConnection& db = dm.connection();
  ASSERT_TRUE(db.canCopyRows());
  db.execute(QStringLiteral("CREATE TABLE probe (k integer PRIMARY KEY, s text, x double precision)"));
  const QStringList texts{QStringLiteral("tab\there"),
                          QStringLiteral("line\nfeed"),
                          QStringLiteral("carriage\rreturn"),
                          QStringLiteral("back\\slash"),
                          QStringLiteral("\\N"),
                          QStringLiteral("\\."),
                          QStringLiteral(""),
                          QStringLiteral("Żółć 'ą' \"x\""),
                          QStringLiteral("\\t\t\\")};
  std::vector<QVariantList> rows;
  for (int i = 0; i < texts.size(); ++i) rows.push_back({i, texts[i], 0.1 * i});
  rows.push_back({99, QVariant(QMetaType::fromType<QString>()), QVariant(QMetaType::fromType<double>())});
  db.copyRows(QStringLiteral("probe"), {QStringLiteral("k"), QStringLiteral("s"), QStringLiteral("x")}, rows);

  const QList<QVariantList> back = db.select(QStringLiteral("SELECT k, s, x FROM probe ORDER BY k"));
  ASSERT_EQ(back.size(), texts.size() + 1);
  for (int i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(back[i][1].toString(), texts[i]) << "row " << i;
    EXPECT_FALSE(back[i][1].isNull()) << "row " << i;
    EXPECT_DOUBLE_EQ(back[i][2].toDouble(), 0.1 * i);
  }
  EXPECT_TRUE(back.last()[1].isNull());
  EXPECT_TRUE(back.last()[2].isNull());

  db.begin();
  db.execute(QStringLiteral("INSERT INTO probe (k, s) VALUES (100, 'kept until the rollback')"));
  try {
    db.copyRows(QStringLiteral("probe"), {QStringLiteral("k"), QStringLiteral("s")},
                {{200, QStringLiteral("a")}, {0, QStringLiteral("b")}});
    ADD_FAILURE() << "a row with a key taken was written";
  } catch (const DbError& e) {
    EXPECT_TRUE(e.message().contains(QStringLiteral("probe_pkey"))) << e.message().toStdString();
  }
  db.rollback();
  EXPECT_EQ(db.selectValue(QStringLiteral("SELECT COUNT(*) FROM probe")).toInt(), texts.size() + 1);
}

}  // namespace
