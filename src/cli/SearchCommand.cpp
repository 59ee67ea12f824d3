#include <QFile>
#include <QTextStream>
#include <cstdio>

#include "ChoiceOptions.h"
#include "CliTexts.h"
#include "Commands.h"
#include "DatabaseOption.h"
#include "db/DbError.h"
#include "db/SearchFilter.h"
#include "db/TDM.h"
#include "db/TableCsv.h"

// orbanta-cli search [--database FILE] [--pesel TEXT] [--imie TEXT]
// [--nazwisko TEXT]: the persons the database window's search lists for the
// same edit texts, as CSV in the format of "export person". Exit status 0 on
// success, 1 when the output could not be written or the database failed
// while reading, 2 for a wrong call or a database that cannot be opened.

namespace {

int usage(const QString& error) {
  QTextStream err(stderr);
  if (!error.isEmpty()) err << "orbanta-cli search: " << error << '\n';
  err << clitext::kUsage << "search [--database FILE] [--pesel TEXT] [--imie TEXT] [--nazwisko TEXT]\n";
  return 2;
}

}  // namespace

int runSearch(const QStringList& arguments) {
  QStringList args = arguments;
  QString pesel, imie, nazwisko, database, error;
  bool given = false;  // an empty text is a text like any other
  if (!takeValueOption(args, QStringLiteral("pesel"), &pesel, &given, &error) ||
      !takeValueOption(args, QStringLiteral("imie"), &imie, &given, &error) ||
      !takeValueOption(args, QStringLiteral("nazwisko"), &nazwisko, &given, &error) ||
      !takeDatabaseOption(args, &database, &error))
    return usage(error);
  if (!args.isEmpty()) return usage(clitext::unexpectedArgument(args.first()));

  const std::unique_ptr<TDM> dm = openDatabaseForReading(database, "search");
  if (!dm) return 2;

  QFile out;
  if (!out.open(stdout, QIODevice::WriteOnly)) return usage(clitext::standardOutputFailed());
  try {
    dm->PersonTable.setFilterText(personSearchFilter(pesel, imie, nazwisko));
    dm->PersonTable.setFiltered(true);
    if (!exportVisibleCsv(dm->PersonTable, out) || !out.flush()) {
      QTextStream(stderr) << "orbanta-cli search: " << clitext::standardOutputFailed() << '\n';
      return 1;
    }
  } catch (const DbError& e) {
    out.flush();
    QTextStream(stderr) << "orbanta-cli search: " << e.message() << '\n';
    return 1;
  }
  return 0;
}
