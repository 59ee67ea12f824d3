#include <QFile>
#include <QTextStream>
#include <cstdio>

#include "ChoiceOptions.h"
#include "CliTexts.h"
#include "Commands.h"
#include "DatabaseOption.h"
#include "db/DbError.h"
#include "school/Statistics.h"

// orbanta-cli stats [--database FILE] --by wojewodztwo|szkola|plec [choice]:
// per group the chosen children, those examined in each system, their
// results and the children with a finding, with the share, as CSV with the
// total last. Exit status 0 on success, 1 when the output could not be
// written or the database failed, 2 for a wrong call or a database that
// cannot be opened.

namespace {

int usage(const QString& error) {
  QTextStream err(stderr);
  if (!error.isEmpty()) err << "orbanta-cli stats: " << error << '\n';
  err << clitext::kUsage << "stats [--database FILE] --by wojewodztwo|szkola|plec " << kChoiceUsage << '\n';
  return 2;
}

}  // namespace

int runStats(const QStringList& arguments) {
  QStringList args = arguments;
  school::Choice choice;
  QString by, database, error;
  bool hasBy = false;
  if (!takeChoiceOptions(args, &choice, &error) || !takeValueOption(args, QStringLiteral("by"), &by, &hasBy, &error) ||
      !takeDatabaseOption(args, &database, &error))
    return usage(error);
  if (!args.isEmpty()) return usage(clitext::unexpectedArgument(args.first()));
  if (!hasBy) return usage(clitext::missingOption(QStringLiteral("--by")));
  const std::optional<school::GroupBy> group = school::groupOfKey(by);
  if (!group) return usage(QStringLiteral("nieznany podział „%1” (wojewodztwo, szkola albo plec)").arg(by));

  const std::unique_ptr<TDM> dm = openCurrentDatabaseForReading(database, "stats");
  if (!dm) return 2;
  school::Statistics stats;
  try {
    stats = school::computeStatistics(dm->connection(), choice, *group);
  } catch (const DbError& e) {
    QTextStream(stderr) << "orbanta-cli stats: " << e.message() << '\n';
    return 1;
  }
  QFile out;
  if (!out.open(stdout, QIODevice::WriteOnly) || !school::writeStatisticsCsv(stats, out) || !out.flush()) {
    QTextStream(stderr) << "orbanta-cli stats: " << clitext::standardOutputFailed() << '\n';
    return 1;
  }
  return 0;
}
