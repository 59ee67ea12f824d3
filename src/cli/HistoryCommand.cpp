#include <QDate>
#include <QFile>
#include <QTextStream>

#include "CliTexts.h"
#include "Commands.h"
#include "DatabaseOption.h"
#include "db/CsvExport.h"
#include "db/DbError.h"
#include "db/TDM.h"

// orbanta-cli history [--database FILE] [--since YYYY-MM-DD] [--mixups]: the
// journal of imported files as CSV on standard output, newest first. Exit
// status as for export.

namespace {

int usage(const QString& error) {
  QTextStream err(stderr);
  if (!error.isEmpty()) err << "orbanta-cli history: " << error << '\n';
  err << clitext::kUsage << "history [--database FILE] [--since YYYY-MM-DD] [--mixups]\n";
  return 2;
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
  if (!takeHistoryOptions(args, &filter, &error)) return usage(error);
  if (!takeDatabaseOption(args, &database, &error)) return usage(error);
  if (!args.isEmpty()) return usage(clitext::unexpectedArgument(args.first()));

  // The journal came with the second version of the tables.
  const std::unique_ptr<TDM> dm = openDatabaseForReading(database, "history", 2);
  if (!dm) return 2;

  QFile out;
  if (!out.open(stdout, QIODevice::WriteOnly)) return usage(clitext::standardOutputFailed());
  try {
    if (!exportJournalCsv(*dm, filter, out) || !out.flush()) {
      QTextStream(stderr) << "orbanta-cli history: " << clitext::standardOutputFailed() << '\n';
      return 1;
    }
  } catch (const DbError& e) {
    out.flush();
    QTextStream(stderr) << "orbanta-cli history: " << e.message() << '\n';
    return 1;
  }
  return 0;
}
