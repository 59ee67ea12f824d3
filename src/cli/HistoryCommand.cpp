#include <QDate>
#include <QTextStream>

#include "CliTexts.h"
#include "Commands.h"
#include "DatabaseOption.h"
#include "OutputOption.h"
#include "db/CsvExport.h"
#include "db/DbError.h"
#include "db/TDM.h"
#include "sheets/TableSheets.h"

// orbanta-cli history [--database FILE] [--since YYYY-MM-DD] [--mixups]
// [--output FILE] [--format csv|xlsx]: the journal of imported files as CSV
// on standard output or in a file, or as a spreadsheet, newest first. Exit
// status as for export.

namespace {

int usage(const QString& error) {
  QTextStream err(stderr);
  if (!error.isEmpty()) err << "orbanta-cli history: " << error << '\n';
  err << clitext::kUsage << "history [--database FILE] [--since YYYY-MM-DD] [--mixups] " << kOutputUsage << '\n';
  return 2;
}

int fail(const QString& message) {
  QTextStream(stderr) << "orbanta-cli history: " << message << '\n';
  return 1;
}

// Takes the history's own options out of `args`.
bool takeHistoryOptions(QStringList& args, JournalFilter* filter, QString* error) {
  QStringList rest;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == QLatin1String("--")) {
      rest += args.mid(i);
      break;
    }
    QString since;
    if (a == QLatin1String("--mixups")) {
      filter->mixupsOnly = true;
      continue;
    }
    if (a == QLatin1String("--since")) {
      if (i + 1 >= args.size()) {
        *error = QStringLiteral("opcja --since wymaga daty RRRR-MM-DD");
        return false;
      }
      since = args[++i];
    } else if (a.startsWith(QLatin1String("--since="))) {
      since = a.mid(8);
    } else {
      rest << a;
      continue;
    }
    filter->since = QDate::fromString(since, Qt::ISODate);
    if (!filter->since.isValid() || since.size() != 10) {
      *error = QStringLiteral("opcja --since wymaga daty RRRR-MM-DD, a nie „%1”").arg(since);
      return false;
    }
  }
  args = rest;
  return true;
}

}  // namespace

int runHistory(const QStringList& arguments) {
  QStringList args = arguments;
  QString database;
  QString error;
  JournalFilter filter;
  OutputChoice output;
  if (!takeHistoryOptions(args, &filter, &error) || !takeOutputOptions(args, &output, &error) ||
      !takeDatabaseOption(args, &database, &error))
    return usage(error);
  if (!args.isEmpty()) return usage(clitext::unexpectedArgument(args.first()));

  // The journal came with the second version of the tables.
  const std::unique_ptr<TDM> dm = openDatabaseForReading(database, "history", 2);
  if (!dm) return 2;
  if (const QString refusal = outputFileRefusal(output, dm->databasePath()); !refusal.isEmpty()) return fail(refusal);

  try {
    if (output.format == OutputFormat::Csv) {
      if (!writeCsvOutput(
              output, dm->databasePath(), [&](QIODevice& out) { return exportJournalCsv(*dm, filter, out); }, &error))
        return fail(error);
      return 0;
    }
    sheets::Workbook book;
    if (!sheets::addJournalSheet(book, *dm, filter)) return fail(book.error());
    if (!book.save({output.path, reports::DocumentKind::Xlsx, dm->databasePath()}, &error)) return fail(error);
  } catch (const DbError& e) {
    return fail(e.message());
  }
  return 0;
}
