#include "DatabaseOption.h"

#include <QDir>
#include <QTextStream>
#include <exception>

#include "CliTexts.h"
#include "db/Schema.h"
#include "db/TDM.h"
#include "settings/Settings.h"

bool takeDatabaseOption(QStringList& args, QString* database, QString* error) {
  QStringList rest;
  const QString option = QStringLiteral("--database");
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == QLatin1String("--")) {
      rest += args.mid(i + 1);
      break;
    }
    if (a == option) {
      if (i + 1 >= args.size() || args[i + 1].isEmpty()) {
        *error = clitext::needsValue(option);
        return false;
      }
      *database = args[++i];
    } else if (a.startsWith(option + QLatin1Char('='))) {
      *database = a.mid(option.size() + 1);
      if (database->isEmpty()) {
        *error = clitext::needsValue(option);
        return false;
      }
    } else if (a.startsWith(QLatin1Char('-')) && a.size() > 1) {
      *error = clitext::unknownOption(a);
      return false;
    } else {
      rest << a;
    }
  }
  args = rest;
  return true;
}

namespace {
void takeServerPasswordFromSettings() { DbConnection::setServerPasswordSource(&settings::databasePassword); }
}  // namespace

std::unique_ptr<TDM> openDatabase(const QString& database, const char* command, int busyTimeoutMs) {
  takeServerPasswordFromSettings();
  try {
    return std::make_unique<TDM>(database.isEmpty() ? settings::databasePath() : database, busyTimeoutMs);
  } catch (const std::exception& e) {
    QTextStream(stderr) << "orbanta-cli " << command << ": " << QString::fromUtf8(e.what()) << '\n';
    return nullptr;
  }
}

std::unique_ptr<TDM> openDatabaseForReading(const QString& database, const char* command, int oldest) {
  takeServerPasswordFromSettings();
  std::unique_ptr<TDM> dm;
  try {
    dm = std::make_unique<TDM>(database.isEmpty() ? settings::databasePath() : database, TDM::kDefaultBusyTimeoutMs,
                               DbConnection::Access::ReadOnly);
  } catch (const std::exception& e) {
    QTextStream(stderr) << "orbanta-cli " << command << ": " << QString::fromUtf8(e.what()) << '\n';
    return nullptr;
  }
  if (const int version = dm->connection().schemaVersion(); version < oldest) {
    QTextStream(stderr) << "orbanta-cli " << command
                        << QStringLiteral(
                               ": Baza danych \"%1\" jest w starszej wersji (wersja %2), bez tego, co "
                               "odczytuje to polecenie: otwórz ją raz w programie albo poleceniem import, "
                               "aby ją uaktualnić.")
                               .arg(QDir::toNativeSeparators(dm->databasePath()))
                               .arg(version)
                        << '\n';
    return nullptr;
  }
  return dm;
}

std::unique_ptr<TDM> openCurrentDatabaseForReading(const QString& database, const char* command) {
  std::unique_ptr<TDM> dm = openDatabaseForReading(database, command);
  if (dm == nullptr || dm->connection().schemaVersion() >= schema::kVersion) return dm;
  dm.reset();
  return openDatabase(database, command);
}
