#include <QTextStream>
#include <cstdio>

#include "ChoiceOptions.h"
#include "CliTexts.h"
#include "CommandLine.h"
#include "Commands.h"
#include "DatabaseOption.h"
#include "OutputOption.h"
#include "SystemsOption.h"
#include "db/DbConnection.h"
#include "db/DbError.h"
#include "school/Referrals.h"
#include "sheets/SchoolSheets.h"

// orbanta-cli referrals [--database FILE] [choice] [--system NAME]...
// [--output FILE] [--format csv|xlsx]: the chosen children whose latest
// result in a system has a finding (or cannot be read), as CSV on standard
// output or in a file, or as a spreadsheet. Exit status 0 on success, 1 when the output could not be
// written or the database failed, 2 for a wrong call or a database that
// cannot be opened.

namespace {

int fail(const QString& message) {
  QTextStream(stderr) << "orbanta-cli referrals: " << message << '\n';
  return 1;
}

}  // namespace

int runReferrals(const Command& command, const QStringList& args) {
  CommandLine line(
      command, {QStringLiteral("referrals [--database PLIK] ") + QString::fromUtf8(kChoiceUsage) + QLatin1Char(' ') +
                QLatin1String(kSystemsUsage) + QLatin1Char(' ') + QLatin1String(kOutputUsage)});
  const DatabaseOption databaseOption(line);
  const ChoiceOptions choiceOptions(line);
  const SystemsOption systemsOption(line);
  const OutputOptions outputOptions(line);
  if (const std::optional<int> end = line.parse(args)) return *end;
  school::Choice choice;
  QList<school::System> systems;
  QString database, error;
  OutputChoice output;
  if (!choiceOptions.read(&choice, &error) || !systemsOption.read(&systems, &error) ||
      !outputOptions.read(&output, &error) || !databaseOption.read(&database, &error))
    return line.wrongCall(error);
  if (const QStringList rest = line.positionalArguments(); !rest.isEmpty())
    return line.wrongCall(clitext::unexpectedArgument(rest.first()));

  const std::unique_ptr<DbConnection> db = openDatabaseForReading(database, "referrals");
  if (!db) return 2;
  // Refused before the children are read, so a long run is not done in vain.
  if (const QString refusal = outputFileRefusal(output, db->path()); !refusal.isEmpty()) return fail(refusal);
  QList<school::Referral> referrals;
  try {
    referrals = school::findReferrals(*db, choice, systems);
  } catch (const DbError& e) {
    return fail(e.message());
  }
  if (output.format == OutputFormat::Csv) {
    if (!writeCsvOutput(
            output, db->path(), [&](QIODevice& out) { return school::writeReferralsCsv(referrals, out); }, &error))
      return fail(error);
    return 0;
  }
  sheets::Workbook book;
  if (!sheets::addReferralsSheet(book, referrals)) return fail(book.error());
  if (!saveSpreadsheet(book, output, db->path(), &error)) return fail(error);
  return 0;
}
