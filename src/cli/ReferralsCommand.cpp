#include <QFile>
#include <QTextStream>
#include <cstdio>

#include "ChoiceOptions.h"
#include "CliTexts.h"
#include "Commands.h"
#include "DatabaseOption.h"
#include "SchoolCommands.h"
#include "db/DbError.h"
#include "school/Referrals.h"

// orbanta-cli referrals [--database FILE] [choice] [--system NAME]...: the
// chosen children whose latest result in a system has a finding (or cannot
// be read), as CSV. Exit status 0 on success, 1 when the output could not be
// written or the database failed, 2 for a wrong call or a database that
// cannot be opened.

namespace {

int usage(const QString& error) {
  QTextStream err(stderr);
  if (!error.isEmpty()) err << "orbanta-cli referrals: " << error << '\n';
  err << clitext::kUsage << "referrals [--database FILE] " << kChoiceUsage << " [--system hearing|vision|speech]...\n";
  return 2;
}

}  // namespace

int runReferrals(const QStringList& arguments) {
  QStringList args = arguments;
  school::Choice choice;
  QList<school::System> systems;
  QString database, error;
  if (!takeChoiceOptions(args, &choice, &error) || !takeSystems(args, &systems, &error) ||
      !takeDatabaseOption(args, &database, &error))
    return usage(error);
  if (!args.isEmpty()) return usage(clitext::unexpectedArgument(args.first()));

  const std::unique_ptr<TDM> dm = openDatabaseForReading(database, "referrals");
  if (!dm) return 2;
  QList<school::Referral> referrals;
  try {
    referrals = school::findReferrals(dm->connection(), choice, systems);
  } catch (const DbError& e) {
    QTextStream(stderr) << "orbanta-cli referrals: " << e.message() << '\n';
    return 1;
  }
  QFile out;
  if (!out.open(stdout, QIODevice::WriteOnly) || !school::writeReferralsCsv(referrals, out) || !out.flush()) {
    QTextStream(stderr) << "orbanta-cli referrals: " << clitext::standardOutputFailed() << '\n';
    return 1;
  }
  return 0;
}
