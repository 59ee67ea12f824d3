#include <QTextStream>
#include <cstdio>

#include "CliTexts.h"
#include "CommandLine.h"
#include "Commands.h"
#include "DatabaseOption.h"
#include "OutputOption.h"
#include "db/CsvExport.h"
#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/Schema.h"
#include "sheets/TableSheets.h"

// orbanta-cli export [--database FILE] [--output FILE] [--format csv|xlsx]
// TABLE...: the table person, audimo, visimo or fonimo as CSV on standard
// output or in a file; in a spreadsheet (FILE.xlsx) the tables named, one
// sheet each, or all four when none is named. Exit status 0 on success, 1
// when the output could not be written or the database failed while
// reading, 2 for a wrong call or a database that cannot be opened.

namespace {

int fail(const QString& message) {
  QTextStream(stderr) << "orbanta-cli export: " << message << '\n';
  return 1;
}

// The tables named, each once; a spreadsheet takes several, CSV one.
bool readTables(const QStringList& names, bool sheets, QStringList* tables, QString* error) {
  if (names.isEmpty() && !sheets) {
    *error = QStringLiteral("nie podano tabeli");
    return false;
  }
  if (names.size() > 1 && !sheets) {
    *error = QStringLiteral("tylko jedna tabela naraz (kilka mieści arkusz XLSX)");
    return false;
  }
  for (const QString& table : names) {
    if (schema::byName(table) == nullptr) {
      *error = QStringLiteral("nieznana tabela „%1”").arg(table);
      return false;
    }
    if (tables->contains(table)) {
      *error = QStringLiteral("tabela „%1” podana dwa razy").arg(table);
      return false;
    }
    *tables << table;
  }
  return true;
}

}  // namespace

int runExport(const Command& command, const QStringList& args) {
  CommandLine line(command,
                   {QStringLiteral("export [--database PLIK] person|audimo|visimo|fonimo"),
                    QStringLiteral("export [--database PLIK] --output PLIK.xlsx|- [person|audimo|visimo|fonimo]...")});
  const DatabaseOption databaseOption(line);
  const OutputOptions outputOptions(line);
  line.addArgument(QStringLiteral("TABELA..."), QStringLiteral("person, audimo, visimo albo fonimo"));
  if (const std::optional<int> end = line.parse(args)) return *end;
  QString database, error;
  OutputChoice output;
  QStringList tables;
  if (!outputOptions.read(&output, &error) || !databaseOption.read(&database, &error) ||
      !readTables(line.positionalArguments(), output.format == OutputFormat::Xlsx, &tables, &error))
    return line.wrongCall(error);
  const bool sheets = output.format == OutputFormat::Xlsx;
  if (tables.isEmpty())
    tables = {QStringLiteral("person"), QStringLiteral("audimo"), QStringLiteral("visimo"), QStringLiteral("fonimo")};

  const std::unique_ptr<DbConnection> db = openDatabaseForReading(database, "export");
  if (!db) return 2;
  // Refused before the tables are read, so a long run is not done in vain.
  if (const QString refusal = outputFileRefusal(output, db->path()); !refusal.isEmpty()) return fail(refusal);

  try {
    if (!sheets) {
      if (!writeCsvOutput(
              output, db->path(), [&](QIODevice& out) { return exportCsv(*db, tables.first(), out); }, &error))
        return fail(error);
      return 0;
    }
    sheets::Workbook book;
    QTextStream err(stderr);
    for (const QString& table : tables) {
      const auto progress = [&](qint64 rows) {
        err << "orbanta-cli export: " << table << ", wierszy: " << rows << Qt::endl;
      };
      if (!sheets::addTableSheet(book, *db, table, progress)) return fail(book.error());
    }
    if (!saveSpreadsheet(book, output, db->path(), &error)) return fail(error);
  } catch (const DbError& e) {
    return fail(e.message());
  }
  return 0;
}
