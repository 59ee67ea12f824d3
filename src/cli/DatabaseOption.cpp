/*
 * Reads the --database option and opens the database for the commands, answering null after
 * printing the reason when that fails. An empty name stands for settings::databasePath()
 * throughout. openDatabaseForReading asks for read-only access and checks the schema version;
 * openCurrentDatabaseForReading starts with it and turns to openDatabase when the schema is old.
 */
#include "DatabaseOption.h"

#include <QDir>
#include <QTextStream>
#include <exception>

#include "CliTexts.h"
#include "db/Schema.h"
#include "settings/Settings.h"

QString DatabaseOption::anyDatabase() {
  return QStringLiteral(
      "plik bazy danych albo adres serwera PostgreSQL; bez tej opcji baza, którą wskazuje alias ORBANTA w "
      "ustawieniach");
}

DatabaseOption::DatabaseOption(CommandLine& line, const QString& description)
    : line_(line), option_(QStringLiteral("database"), description, QStringLiteral("PLIK")) {
  line.addOption(option_);
}

// Without the option *database stays as passed, so the caller should hand in an empty string to
// get the alias's database.
bool DatabaseOption::read(QString* database, QString* error) const {
  if (!line_.parser().isSet(option_)) return true;
  *database = line_.parser().value(option_);
  // "--database=" counts as given with an empty value. Let through, it would look like no option
  // at all and the alias's database would be opened instead of the one meant.
  if (database->isEmpty()) {
    *error = clitext::needsValue(QStringLiteral("--database"));
    return false;
  }
  return true;
}

namespace {
void takeServerPasswordFromSettings() { DbConnection::setServerPasswordSource(&settings::databasePassword); }
}  // namespace

std::unique_ptr<DbConnection> openDatabase(const QString& database, const char* command, int busyTimeoutMs) {
  // Set before the connection is made, so the source is in place if opening it needs a password.
  takeServerPasswordFromSettings();
  try {
    // The settings are read inside the try too, so a std::exception from there is told like a
    // failed opening.
    return std::make_unique<DbConnection>(database.isEmpty() ? settings::databasePath() : database, busyTimeoutMs);
  } catch (const std::exception& e) {
    QTextStream(stderr) << "orbanta-cli " << command << ": " << QString::fromUtf8(e.what()) << '\n';
    return nullptr;
  }
}

std::unique_ptr<DbConnection> openDatabaseForReading(const QString& database, const char* command, int oldest,
                                                     int busyTimeoutMs) {
  takeServerPasswordFromSettings();
  std::unique_ptr<DbConnection> db;
  try {
    db = std::make_unique<DbConnection>(database.isEmpty() ? settings::databasePath() : database, busyTimeoutMs,
                                        DbConnection::Access::ReadOnly);
  } catch (const std::exception& e) {
    QTextStream(stderr) << "orbanta-cli " << command << ": " << QString::fromUtf8(e.what()) << '\n';
    return nullptr;
  }
  // The history command passes 2 as oldest, for example: a database of version 1 is refused, one
  // of version 2 or newer goes on.
  if (const int version = db->schemaVersion(); version < oldest) {
    QTextStream(stderr) << "orbanta-cli " << command
                        << QStringLiteral(
                               ": Baza danych \"%1\" jest w starszej wersji (wersja %2), bez tego, co "
                               "odczytuje to polecenie: otwórz ją raz w programie albo poleceniem import, "
                               "aby ją uaktualnić.")
                               .arg(QDir::toNativeSeparators(db->path()))
                               .arg(version)
                        << '\n';
    return nullptr;
  }
  return db;
}

std::unique_ptr<DbConnection> openCurrentDatabaseForReading(const QString& database, const char* command,
                                                            int busyTimeoutMs) {
  // With 1 as the oldest version, an older database gets through here to be upgraded below instead
  // of being refused.
  std::unique_ptr<DbConnection> db = openDatabaseForReading(database, command, 1, busyTimeoutMs);
  // Null is passed on as it is, its reason already printed.
  if (db == nullptr || db->schemaVersion() >= schema::kVersion) return db;
  // Closes the read-only connection first, so that the two are not open on one database during the
  // upgrade.
  db.reset();
  return openDatabase(database, command, busyTimeoutMs);
}
