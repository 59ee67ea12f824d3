#include <QTextStream>
#include <cstdio>

#include "ChoiceOptions.h"
#include "CliTexts.h"
#include "Commands.h"
#include "DatabaseOption.h"
#include "SchoolCommands.h"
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

bool takeSystems(QStringList& args, QList<school::System>* systems, QString* error) {
  QList<school::System> named;
  const QString option = QStringLiteral("--system");
  QStringList values;
  for (qsizetype i = 0; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--")) break;
    if (args[i] == option) {
      if (i + 1 >= args.size()) {
        *error = clitext::needsValue(option);
        return false;
      }
      values << args[i + 1];
      args.remove(i, 2);
      --i;
    } else if (args[i].startsWith(option + QLatin1Char('='))) {
      values << args[i].mid(option.size() + 1);
      args.remove(i);
      --i;
    }
  }
  for (const QString& v : values)
    for (const QString& name : v.split(QLatin1Char(','))) {
      const std::optional<school::System> s = school::systemOfKey(name.trimmed());
      if (!s) {
        *error = clitext::unknownSystem(name);
        return false;
      }
      if (!named.contains(*s)) named << *s;
    }
  systems->clear();
  for (const school::System s : school::kSystems)
    if (named.isEmpty() || named.contains(s)) *systems << s;
  return true;
}

namespace {

int usage(const QString& error) {
  QTextStream err(stderr);
  if (!error.isEmpty()) err << "orbanta-cli reports: " << error << '\n';
  err << clitext::kUsage << "reports [--database FILE] " << kChoiceUsage
      << " [--system hearing|vision|speech]... [--all-results] --output FILE.pdf\n";
  return 2;
}

int fail(const QString& message) {
  QTextStream(stderr) << "orbanta-cli reports: " << message << '\n';
  return 1;
}

}  // namespace

int runReports(const QStringList& arguments) {
  QStringList args = arguments;
  school::Choice choice;
  school::BatchOptions options;
  QString output, database, error;
  bool hasOutput = false;
  if (!takeChoiceOptions(args, &choice, &error) || !takeSystems(args, &options.systems, &error) ||
      !takeValueOption(args, QStringLiteral("output"), &output, &hasOutput, &error))
    return usage(error);
  options.allResults = takeFlag(args, QStringLiteral("all-results"));
  if (!takeDatabaseOption(args, &database, &error)) return usage(error);
  if (!args.isEmpty()) return usage(clitext::unexpectedArgument(args.first()));
  if (output.isEmpty()) return usage(clitext::missingOption(QStringLiteral("--output")));

  const std::unique_ptr<TDM> dm = openDatabaseForReading(database, "reports");
  if (!dm) return 2;
  // Refused before the pages are made, so a long run is not done in vain.
  const reports::OutputTarget target{output, reports::DocumentKind::Pdf, dm->databasePath()};
  if (const QString refusal = reports::outputRefusal(target); !refusal.isEmpty()) return fail(refusal);

  QTextStream err(stderr);
  // A line for each tenth of a long run, so a script's log stays short.
  const auto tell = [&err](const char* what, int done, int total) {
    if (total < 50 || (done * 10 / total != (done - 1) * 10 / total) || done == total)
      if (total >= 50) err << "orbanta-cli reports: " << what << ' ' << done << '/' << total << Qt::endl;
  };
  school::Batch batch;
  try {
    batch = school::buildBatch(dm->connection(), choice, options,
                               [&](int done, int total) { tell("wypełniono", done, total); });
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
    if (!reports::writeDocumentFile(pdf, target, &error)) return fail(error);
  }
  if (!batch.failures.isEmpty()) {
    err << "orbanta-cli reports: wyniki, których nie można wydrukować (" << batch.failures.size() << "):\n";
    for (const school::BatchFailure& f : batch.failures) err << "  " << school::failureText(f) << '\n';
    status = 1;
  }
  return status;
}
