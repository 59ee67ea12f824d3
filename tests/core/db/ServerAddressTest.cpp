/*
 * Runs dialect::parseServerAddress and dialect::shownAlias over server addresses that are refused,
 * accepted or just shown. RefusedAddress is run once for each row of kRefused and looks at both
 * functions, since a refused address may still be shown in a message. The tests after it check how
 * an accepted address is split into its parts, and what shownAlias leaves of an address or a file
 * path.
 */
#include <gtest/gtest.h>

#include "db/Dialect.h"

// What a server address may carry and what a message shows of it. Each
// refused address hides the secret "Sekret9" somewhere; no reason and no
// shown address may contain it.
namespace {

struct Refused {
  const char* address;
  const char* reason;  // part of the reason
};

class RefusedAddress : public ::testing::TestWithParam<Refused> {};

TEST_P(RefusedAddress, IsRefusedNamingTheSettingButNeverAValue) {
  const QString address = QString::fromUtf8(GetParam().address);
  QString error;
  EXPECT_FALSE(dialect::parseServerAddress(address, &error).has_value());
  EXPECT_TRUE(error.contains(QString::fromUtf8(GetParam().reason))) << error.toStdString();
  // Letter case is ignored so that a value which was lower-cased on its way into the message is
  // caught too, as setting names are: PassWord is reported as "password".
  EXPECT_FALSE(error.contains(QLatin1String("Sekret9"), Qt::CaseInsensitive)) << error.toStdString();
  EXPECT_FALSE(dialect::shownAlias(address).contains(QLatin1String("Sekret9"), Qt::CaseInsensitive))
      << dialect::shownAlias(address).toStdString();
}

// Percent codes count as the characters they stand for, so %70assword is password and %09 is a
// tab. In u:9?Sekret9@h/db the question mark starts the settings, which makes the rest an unknown
// setting name; the reason must then not quote that name. The timeouts 0 and 301 lie just outside
// the range, and 300 is accepted in the next test.
const Refused kRefused[] = {
    {"postgresql://u@h/db?password=Sekret9", "hasła (ustawienie \"password\")"},
    {"postgresql://u@h/db?PassWord=Sekret9", "hasła (ustawienie \"password\")"},
    {"postgresql://u@h/db?%70assword=Sekret9", "hasła (ustawienie \"password\")"},
    {"postgresql://u@h/db?sslmode=require&SSLPASSWORD=Sekret9", "hasła (ustawienie \"sslpassword\")"},
    {"postgresql://u:Sekret9@h/db", "nie może zawierać hasła"},
    {"postgresql://u:Sek/ret9@h/db", "niepoprawny"},
    {"postgresql://u:Sekret9/x@h/db", "niepoprawny"},
    {"postgresql://u:Sekret9?x@h/db", "niepoprawny"},
    {"postgresql://u:9?Sekret9@h/db", "nieznane ustawienie"},
    {"postgresql://u@h/db?application_name=x%20password%3DSekret9",
     "niedozwolony znak w ustawieniu \"application_name\""},
    {"postgresql://u@h/db?sslmode=require%09password=Sekret9", "niedozwolony znak w ustawieniu \"sslmode\""},
    {"postgresql://u@h/db?application_name=x'%20password='Sekret9", "niedozwolony znak"},
    {"postgresql://u@h/db?application_name=x%5CSekret9", "niedozwolony znak"},
    {"postgresql://u@h/db?application_name=%22Sekret9%22", "niedozwolony znak"},
    {"postgresql://u@h/db?passfile=/tmp/a;password=Sekret9", "niedozwolony znak"},
    {"postgresql://u@h/db?options=-c%20Sekret9", "nieznane ustawienie \"options\""},
    {"postgresql://u@h/db?x%20Sekret9=1", "nieznane ustawienie w adresie"},
    {"postgresql://u@h/db?connect_timeout=0&application_name=Sekret9", "od 1 do 300"},
    {"postgresql://u@h/db?connect_timeout=-1", "od 1 do 300"},
    {"postgresql://u@h/db?connect_timeout=301", "od 1 do 300"},
    {"postgresql://u@h/db?connect_timeout=ten", "od 1 do 300"},
};

INSTANTIATE_TEST_SUITE_P(Addresses, RefusedAddress, ::testing::ValuesIn(kRefused));

TEST(ServerAddress, AUsableAddressKeepsItsSettingsAndIsShownWithoutThem) {
  QString error;
  const auto a = dialect::parseServerAddress(
      QStringLiteral("postgresql://orbanta@db.szkola.lan:5433/wyniki?sslmode=verify-full&connect_timeout=300&"
                     "host=/var/run/postgresql&application_name=orbanta-1"),
      &error);
  ASSERT_TRUE(a.has_value()) << error.toStdString();
  // The host setting overrides the host written before the path and is left out of options, while
  // shown keeps the written one. The other settings stay in their order, joined by semicolons, so
  // a semicolon within a value would read as the start of another setting.
  EXPECT_EQ(a->host, QStringLiteral("/var/run/postgresql"));
  EXPECT_EQ(a->port, 5433);
  EXPECT_EQ(a->database, QStringLiteral("wyniki"));
  EXPECT_EQ(a->user, QStringLiteral("orbanta"));
  EXPECT_EQ(a->options, QStringLiteral("sslmode=verify-full;connect_timeout=300;application_name=orbanta-1"));
  EXPECT_EQ(a->shown, QStringLiteral("postgresql://orbanta@db.szkola.lan:5433/wyniki"));
}

TEST(ServerAddress, IsShownWithoutPasswordOrSettings) {
  // The @ in a@b belongs to a setting and must not be taken for the end of the user part. In the
  // last row the question mark cuts the address inside the password, so nothing after the user
  // name is shown.
  const struct {
    const char* address;
    const char* shown;
  } cases[] = {
      {"postgresql://orbanta@db:5432/wyniki?application_name=a@b", "postgresql://orbanta@db:5432/wyniki"},
      {"postgresql://orbanta:x/y@db/wyniki", "postgresql://orbanta@db/wyniki"},
      {"postgres://db/wyniki#x", "postgres://db/wyniki"},
      {"postgresql://orbanta:12?x@db/wyniki", "postgresql://orbanta"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(dialect::shownAlias(QString::fromUtf8(c.address)), QString::fromUtf8(c.shown)) << c.address;
}

TEST(ServerAddress, AFilePathIsShownAsItIs) {
  // In a file name ? and # are ordinary characters, so nothing may be cut off at them.
  EXPECT_EQ(dialect::shownAlias(QStringLiteral("/srv/a?b#c.sqlite")), QStringLiteral("/srv/a?b#c.sqlite"));
}

}  // namespace
