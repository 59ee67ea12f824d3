#include <QTextStream>
#include <cstdio>

#include "ChoiceOptions.h"
#include "CliTexts.h"
#include "CommandLine.h"
#include "Commands.h"
#include "DatabaseOption.h"
#include "OutputOption.h"
#include "db/DbConnection.h"
#include "db/DbError.h"
#include "school/Statistics.h"
#include "sheets/SchoolSheets.h"

// orbanta-cli stats [--database FILE] --by wojewodztwo|szkola|plec [choice]
// [--output FILE] [--format csv|xlsx]: per group the chosen children, those
// examined in each system, their results and the children with a finding,
// with the share, the total last: as CSV on standard output or in a file,
// or as a spreadsheet with the chart's figures on a sheet of their own. Exit
// status 0 on success, 1 when the output could not be
// written or the database failed, 2 for a wrong call or a database that
// cannot be opened.

namespace {

int fail(const QString& message) {
  QTextStream(stderr) << "orbanta-cli stats: " << message << '\n';
  return 1;
}

}  // namespace

int runStats(const Command& command, const QStringList& args) {
  CommandLine line(command, {QStringLiteral("stats [--database PLIK] --by wojewodztwo|szkola|plec ") +
                             QString::fromUtf8(kChoiceUsage) + QLatin1Char(' ') + QLatin1String(kOutputUsage)});
  const DatabaseOption databaseOption(line);
  const QCommandLineOption byOption(QStringLiteral("by"), QStringLiteral("grupy: województwa, szkoły albo płcie"),
                                    QStringLiteral("wojewodztwo|szkola|plec"));
  line.addOption(byOption);
  const ChoiceOptions choiceOptions(line);
  const OutputOptions outputOptions(line);
  if (const std::optional<int> end = line.parse(args)) return *end;
  school::Choice choice;
  QString database, error;
  OutputChoice output;
  if (!choiceOptions.read(&choice, &error) || !outputOptions.read(&output, &error) ||
      !databaseOption.read(&database, &error))
    return line.wrongCall(error);
  if (const QStringList rest = line.positionalArguments(); !rest.isEmpty())
    return line.wrongCall(clitext::unexpectedArgument(rest.first()));
  if (!line.parser().isSet(byOption)) return line.wrongCall(clitext::missingOption(QStringLiteral("--by")));
  const QString by = line.parser().value(byOption);
  const std::optional<school::GroupBy> group = school::groupOfKey(by);
  if (!group) return line.wrongCall(QStringLiteral("nieznany podział „%1” (wojewodztwo, szkola albo plec)").arg(by));

  const std::unique_ptr<DbConnection> db = openCurrentDatabaseForReading(database, "stats");
  if (!db) return 2;
  // Refused before the children are read, so a long run is not done in vain.
  if (const QString refusal = outputFileRefusal(output, db->path()); !refusal.isEmpty()) return fail(refusal);
  school::Statistics stats;
  try {
    stats = school::computeStatistics(*db, choice, *group);
  } catch (const DbError& e) {
    return fail(e.message());
  }
  if (output.format == OutputFormat::Csv) {
    if (!writeCsvOutput(
            output, db->path(), [&](QIODevice& out) { return school::writeStatisticsCsv(stats, out); }, &error))
      return fail(error);
    return 0;
  }
  // A few rows and a chart: held, so the chart carries its figures.
  sheets::Workbook book(sheets::Workbook::Rows::Held);
  if (!sheets::addStatisticsSheets(book, stats)) return fail(book.error());
  if (!saveSpreadsheet(book, output, db->path(), &error)) return fail(error);
  return 0;
}
