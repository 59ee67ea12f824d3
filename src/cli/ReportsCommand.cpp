#include <QTextStream>
#include <cstdio>

#include "ChoiceOptions.h"
#include "CliTexts.h"
#include "CommandLine.h"
#include "Commands.h"
#include "DatabaseOption.h"
#include "OutputOption.h"
#include "SystemsOption.h"
#include "db/DbError.h"
#include "reports/PagePainter.h"
#include "school/BatchReports.h"

// orbanta-cli reports [--database FILE] [choice] [--system NAME]...
// [--all-results] --output FILE.pdf: the report pages of the chosen children
// in one PDF, child by child in the person grid's order, each system's latest
// result (or every result), each page the one "report" writes. Progress goes
// to standard error, and at the end each result whose page could not be
// filled, with the reason. Exit status 0 when every page was written, 1 when
// some could not be filled (the others are written), nothing was chosen, the
// file cannot (or may not) be written or the database failed, 2 for a wrong
// call or a database that cannot be opened.

namespace {

int fail(const QString& message) {
  QTextStream(stderr) << "orbanta-cli reports: " << message << '\n';
  return 1;
}

}  // namespace

int runReports(const Command& command, const QStringList& args) {
  CommandLine line(command,
                   {QStringLiteral("reports [--database PLIK] ") + QString::fromUtf8(kChoiceUsage) + QLatin1Char(' ') +
                    QLatin1String(kSystemsUsage) + QStringLiteral(" [--all-results] --output PLIK.pdf")});
  const DatabaseOption databaseOption(line);
  const ChoiceOptions choiceOptions(line);
  const SystemsOption systemsOption(line);
  const QCommandLineOption allResults(QStringLiteral("all-results"),
                                      QStringLiteral("każdy wynik każdego systemu, nie tylko ostatni"));
  const QCommandLineOption outputOption(
      QStringLiteral("output"), QStringLiteral("plik PDF do zapisania; - to standardowe wyjście (potok albo plik)"),
      QStringLiteral("PLIK.pdf"));
  line.addOption(allResults);
  line.addOption(outputOption);
  if (const std::optional<int> end = line.parse(args)) return *end;
  school::Choice choice;
  school::BatchOptions options;
  QString database, error;
  if (!choiceOptions.read(&choice, &error) || !systemsOption.read(&options.systems, &error) ||
      !databaseOption.read(&database, &error))
    return line.wrongCall(error);
  options.allResults = line.parser().isSet(allResults);
  const QString output = line.parser().value(outputOption);
  if (const QStringList rest = line.positionalArguments(); !rest.isEmpty())
    return line.wrongCall(clitext::unexpectedArgument(rest.first()));
  if (output.isEmpty()) return line.wrongCall(clitext::missingOption(QStringLiteral("--output")));

  const std::unique_ptr<DbConnection> db = openDatabaseForReading(database, "reports");
  if (!db) return 2;
  // Refused before the pages are made, so a long run is not done in vain.
  const reports::OutputTarget target{output, reports::DocumentKind::Pdf, db->path()};
  if (const QString refusal = documentRefusal(target); !refusal.isEmpty()) return fail(refusal);

  QTextStream err(stderr);
  // A line for each tenth of a long run, so a script's log stays short.
  const auto tell = [&err](const char* what, int done, int total) {
    if (total < 50 || (done * 10 / total != (done - 1) * 10 / total) || done == total)
      if (total >= 50) err << "orbanta-cli reports: " << what << ' ' << done << '/' << total << Qt::endl;
  };
  school::Batch batch;
  try {
    batch = school::buildBatch(*db, choice, options, [&](int done, int total) { tell("wypełniono", done, total); });
  } catch (const DbError& e) {
    return fail(e.message());
  }

  int status = 0;
  if (batch.pages.isEmpty()) {
    status =
        fail(batch.failures.isEmpty() ? QStringLiteral("wybrane dzieci nie mają wyników do wydruku")
                                      : QStringLiteral("nie udało się wypełnić żadnej strony; niczego nie zapisano"));
  } else {
    const int total = static_cast<int>(batch.pages.size());
    const QByteArray pdf = reports::renderPdf(batch.pages, QStringLiteral("Wyniki badań"),
                                              [&](int done) { tell("zapisano", done, total); });
    const auto write = [&pdf](const reports::OutputTarget& to, QString* why) {
      return reports::writeDocumentFile(pdf, to, why);
    };
    if (!writeDocument(target, write, &error)) return fail(error);
  }
  if (!batch.failures.isEmpty()) {
    err << "orbanta-cli reports: wyniki, których nie można wydrukować (" << batch.failures.size() << "):\n";
    for (const school::BatchFailure& f : batch.failures) err << "  " << school::failureText(f) << '\n';
    status = 1;
  }
  return status;
}
