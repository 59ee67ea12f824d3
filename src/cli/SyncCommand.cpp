#include <QTextStream>

#include "CliTexts.h"
#include "CommandLine.h"
#include "Commands.h"
#include "DatabaseOption.h"
#include "Output.h"
#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/Dialect.h"
#include "sync/StationSync.h"

// orbanta-cli sync [--database FILE] --to ADDRESS: sends the results of a
// station's database file that the server does not hold yet, with their
// persons and journal rows; the summary goes to standard output, each result
// the server refused to standard error, and after the summary why the
// station ended the sync early (see SyncCounts::stationFailure). --status instead says how many
// results wait to be sent. Exit status 0 when everything was sent, 1 when
// some result was refused or the sending broke off (what was sent stays
// sent; the next sync goes on from there), 2 for a wrong call or a wrong
// station (missing, not a database, a server).

namespace {

int fail(const QString& message) {
  printError(QStringLiteral("orbanta-cli sync: ") + printable(message));
  return 1;
}

// A station is a database file; a server (named, or the one the alias
// names) is as wrong a station as a missing file, and is told alike.
bool isStationFile(const QString& database, DbConnection* opened) {
  const bool server =
      opened != nullptr ? opened->engine() != dialect::Engine::SQLite : dialect::isServerAddress(database);
  if (server) printError(QStringLiteral("orbanta-cli sync: stanowisko to plik bazy danych, a nie adres serwera"));
  return !server;
}

}  // namespace

int runSync(const Command& command, const QStringList& args) {
  CommandLine line(command, {QStringLiteral("sync [--database PLIK] --to ADRES | --status")});
  // Only a station's own file is sent from; a server is refused (exit 2).
  const DatabaseOption databaseOption(
      line,
      QStringLiteral("plik bazy danych stanowiska; bez tej opcji plik, który wskazuje alias ORBANTA w ustawieniach"));
  const QCommandLineOption toOption(QStringLiteral("to"),
                                    QStringLiteral("serwer, na który wysłać wyniki, postgresql://..."),
                                    QStringLiteral("ADRES"));
  const QCommandLineOption statusOption(QStringLiteral("status"), QStringLiteral("ile wyników czeka na wysłanie"));
  line.addOption(toOption);
  line.addOption(statusOption);
  if (const std::optional<int> end = line.parse(args)) return *end;
  QString database, error;
  if (!databaseOption.read(&database, &error)) return line.wrongCall(error);
  if (const QStringList rest = line.positionalArguments(); !rest.isEmpty())
    return line.wrongCall(clitext::unexpectedArgument(rest.first()));
  const bool status = line.parser().isSet(statusOption);
  if (status == line.parser().isSet(toOption))
    return line.wrongCall(QStringLiteral("podaj serwer (--to ADRES) albo --status"));

  if (!isStationFile(database, nullptr)) return 2;
  if (status) {
    const std::unique_ptr<DbConnection> station =
        openCurrentDatabaseForReading(database, "sync", DbConnection::kWriterWaitMs);
    if (!station || !isStationFile(database, station.get())) return 2;
    try {
      QTextStream(stdout) << "Wyników do wysłania: " << resultsWaitingToSend(*station) << '\n';
    } catch (const std::exception& e) {
      return fail(QString::fromUtf8(e.what()));
    }
    return 0;
  }

  // Checked before anything is opened: a file named here would be created.
  const QString to = line.parser().value(toOption);
  if (!dialect::isServerAddress(to))
    return line.wrongCall(QStringLiteral("--to wymaga adresu serwera bazy danych postgresql://"));
  // The station must be there: a mistyped name would otherwise become a new,
  // empty station with nothing to send, and the sync would seem to succeed.
  if (!openCurrentDatabaseForReading(database, "sync", DbConnection::kWriterWaitMs)) return 2;
  // The station waits for another program's commit as the import does.
  const std::unique_ptr<DbConnection> station = openDatabase(database, "sync", DbConnection::kWriterWaitMs);
  if (!station || !isStationFile(database, station.get())) return 2;
  const std::unique_ptr<DbConnection> server = openDatabase(to, "sync");
  if (!server) return 2;
  try {
    const SyncCounts counts = sendStationResults(*station, *server);
    for (const QString& refused : counts.refused) printError(printable(refused));
    QTextStream(stdout) << "Wysłano wyników: " << counts.sent << ", już były na serwerze: " << counts.alreadyThere
                        << ", odrzucone: " << counts.refused.size() << '\n';
    if (!counts.stationFailure.isEmpty()) return fail(counts.stationFailure);
    return counts.refused.isEmpty() ? 0 : 1;
  } catch (const std::exception& e) {
    return fail(QString::fromUtf8(e.what()));
  }
}
