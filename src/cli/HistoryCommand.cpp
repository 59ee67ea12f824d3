/*
 * Writes the journal of imported files, narrowed by date or to possible mix-ups, as CSV or as a
 * spreadsheet. The option objects register themselves on the command line, parse may end the
 * command there, and then each object reads its own values. Only after the whole call has proved
 * right is the database opened, read-only, and the output checked before the journal is read.
 */
#include <QDate>
#include <QTextStream>

#include "CliTexts.h"
#include "CommandLine.h"
#include "Commands.h"
#include "DatabaseOption.h"
#include "OutputOption.h"
#include "db/CsvExport.h"
#include "db/DbConnection.h"
#include "db/DbError.h"
#include "sheets/TableSheets.h"

// orbanta-cli history [--database FILE] [--since YYYY-MM-DD] [--mixups]
// [--output FILE] [--format csv|xlsx]: the journal of imported files as CSV
// on standard output or in a file, or as a spreadsheet, newest first. Exit
// status as for export.

namespace {

// Answers the status, so a caller can tell the error and end the command in one return.
int fail(const QString& message) {
  QTextStream(stderr) << "orbanta-cli history: " << message << '\n';
  return 1;
}

// "--since YYYY-MM-DD" and "--mixups", the history's own options.
class JournalOptions {
 public:
  explicit JournalOptions(CommandLine& line)
      : line_(line),
        since_(QStringLiteral("since"),
               QStringLiteral("tylko pliki zaimportowane tego dnia (czas lokalny) albo później"),
               QStringLiteral("RRRR-MM-DD")),
        mixups_(QStringLiteral("mixups"), QStringLiteral("tylko możliwe pomyłki")) {
    // This text replaces the common one when --since comes last with no value after it; a
    // malformed date is told by read.
    line.addOption(since_, CommandLine::Repeat::Refused, QStringLiteral("opcja --since wymaga daty RRRR-MM-DD"));
    line.addOption(mixups_);
  }

  bool read(JournalFilter* filter, QString* error) const {
    // Set either way, whereas filter->since below is left as passed when --since is not given.
    filter->mixupsOnly = line_.parser().isSet(mixups_);
    if (!line_.parser().isSet(since_)) return true;
    const QString since = line_.parser().value(since_);
    filter->since = QDate::fromString(since, Qt::ISODate);
    // Both tests are needed: 2024-02-30 has ten characters but is no date, and 2024-05-01T08:00
    // can be read as a date but is longer.
    if (!filter->since.isValid() || since.size() != 10) {
      *error = QStringLiteral("opcja --since wymaga daty RRRR-MM-DD, a nie „%1”").arg(since);
      return false;
    }
    return true;
  }

 private:
  const CommandLine& line_;
  QCommandLineOption since_;
  QCommandLineOption mixups_;
};

}  // namespace

int runHistory(const Command& command, const QStringList& args) {
  CommandLine line(command, {QStringLiteral("history [--database PLIK] [--since RRRR-MM-DD] [--mixups] ") +
                             QLatin1String(kOutputUsage)});
  // These constructors add the options, so they must come before parse; their order is also the
  // order in the help.
  const DatabaseOption databaseOption(line);
  const JournalOptions journalOptions(line);
  const OutputOptions outputOptions(line);
  if (const std::optional<int> end = line.parse(args)) return *end;
  QString database, error;
  JournalFilter filter;
  OutputChoice output;
  // Stops at the first object that fails, so error holds that one reason.
  if (!journalOptions.read(&filter, &error) || !outputOptions.read(&output, &error) ||
      !databaseOption.read(&database, &error))
    return line.wrongCall(error);
  // Looked at after the option values, so a bad date is told before a stray argument.
  if (const QStringList rest = line.positionalArguments(); !rest.isEmpty())
    return line.wrongCall(clitext::unexpectedArgument(rest.first()));

  // The journal came with the second version of the tables.
  const std::unique_ptr<DbConnection> db = openDatabaseForReading(database, "history", 2);
  if (!db) return 2;
  // Needs the open database, whose path the output is checked against.
  if (const QString refusal = outputFileRefusal(output, db->path()); !refusal.isEmpty()) return fail(refusal);

  try {
    // CSV goes straight to the device that writeCsvOutput hands to the callback. The spreadsheet
    // is filled first and saved afterwards, so a sheet that fails ends the command before
    // saveSpreadsheet is called.
    if (output.format == OutputFormat::Csv) {
      if (!writeCsvOutput(
              output, db->path(), [&](QIODevice& out) { return exportJournalCsv(*db, filter, out); }, &error))
        return fail(error);
      return 0;
    }
    sheets::Workbook book;
    if (!sheets::addJournalSheet(book, *db, filter)) return fail(book.error());
    if (!saveSpreadsheet(book, output, db->path(), &error)) return fail(error);
  } catch (const DbError& e) {
    // A database that fails while being read gives 1, unlike one that could not be opened, which
    // gave 2 above.
    return fail(e.message());
  }
  return 0;
}
