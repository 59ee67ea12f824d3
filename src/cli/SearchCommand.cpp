#include <QFile>
#include <QTextStream>
#include <cstdio>

#include "ChoiceOptions.h"
#include "CliTexts.h"
#include "CommandLine.h"
#include "Commands.h"
#include "DatabaseOption.h"
#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/KeysetPageReader.h"
#include "db/SearchFilter.h"
#include "db/TableCsv.h"

// orbanta-cli search [--database FILE] [--pesel TEXT] [--imie TEXT]
// [--nazwisko TEXT]: the persons the database window's search lists for the
// same edit texts, as CSV in the format of "export person". Exit status 0 on
// success, 1 when the output could not be written or the database failed
// while reading, 2 for a wrong call or a database that cannot be opened.

int runSearch(const Command& command, const QStringList& args) {
  CommandLine line(command,
                   {QStringLiteral("search [--database PLIK] [--pesel TEKST] [--imie TEKST] [--nazwisko TEKST]")});
  const DatabaseOption databaseOption(line);
  const PersonSearchOptions person(line);
  if (const std::optional<int> end = line.parse(args)) return *end;
  QString database, error;
  if (!databaseOption.read(&database, &error)) return line.wrongCall(error);
  if (const QStringList rest = line.positionalArguments(); !rest.isEmpty())
    return line.wrongCall(clitext::unexpectedArgument(rest.first()));

  std::unique_ptr<DbConnection> db = openDatabaseForReading(database, "search");
  if (!db) return 2;

  QFile out;
  if (!out.open(stdout, QIODevice::WriteOnly)) return line.wrongCall(clitext::standardOutputFailed());
  try {
    KeysetPageReader persons(*db, schema::person(), false);
    persons.setFilterText(personSearchFilter(person.pesel(), person.imie(), person.nazwisko()));
    persons.setFiltered(true);
    if (!exportVisibleCsv(persons, out) || !out.flush()) {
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
