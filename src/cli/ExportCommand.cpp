#include <QFile>
#include <QTextStream>
#include <cstdio>

#include "CliTexts.h"
#include "Commands.h"
#include "DatabaseOption.h"
#include "db/CsvExport.h"
#include "db/DbError.h"
#include "db/Schema.h"
#include "db/TDM.h"

// orbanta-cli export [--database FILE] TABLE: the table person, audimo,
// visimo or fonimo as CSV on standard output. Exit status 0 on success, 1 when
// the output could not be written or the database failed while reading, 2
// for a wrong call or a database that cannot be opened.

namespace {

int usage(const QString& error) {
  QTextStream err(stderr);
  if (!error.isEmpty()) err << "orbanta-cli export: " << error << '\n';
  err << clitext::kUsage << "export [--database FILE] person|audimo|visimo|fonimo\n";
  return 2;
}

}  // namespace

int runExport(const QStringList& arguments) {
  QStringList args = arguments;
  QString database;
  QString error;
  if (!takeDatabaseOption(args, &database, &error)) return usage(error);
  if (args.size() != 1)
    return usage(args.isEmpty() ? QStringLiteral("nie podano tabeli") : QStringLiteral("tylko jedna tabela naraz"));
  const QString table = args.first();
  if (schema::byName(table) == nullptr) return usage(QStringLiteral("nieznana tabela „%1”").arg(table));

  const std::unique_ptr<TDM> dm = openDatabaseForReading(database, "export");
  if (!dm) return 2;

  QFile out;
  if (!out.open(stdout, QIODevice::WriteOnly)) return usage(clitext::standardOutputFailed());
  try {
    if (!exportCsv(*dm, table, out) || !out.flush()) {
      QTextStream(stderr) << "orbanta-cli export: " << clitext::standardOutputFailed() << '\n';
      return 1;
    }
  } catch (const DbError& e) {
    out.flush();
    QTextStream(stderr) << "orbanta-cli export: " << e.message() << '\n';
    return 1;
  }
  return 0;
}
