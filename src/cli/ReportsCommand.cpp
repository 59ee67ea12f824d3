#include <QTextStream>
#include <cstdio>

#include "ChoiceOptions.h"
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
// file cannot be written or the database failed, 2 for a wrong call or a
// database that cannot be opened.

bool takeSystems(QStringList& args, QList<school::System>* systems, QString* error) {
  QList<school::System> named;
  const QString option = QStringLiteral("--system");
  QStringList values;
  for (qsizetype i = 0; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--")) break;
    if (args[i] == option) {
      if (i + 1 >= args.size()) {
        *error = QStringLiteral("--system needs a value");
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
        *error = QStringLiteral("unknown system '%1'").arg(name);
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
  err << "Usage: orbanta-cli reports [--database FILE] " << kChoiceUsage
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
  if (!args.isEmpty()) return usage(QStringLiteral("unexpected argument '%1'").arg(args.first()));
  if (output.isEmpty()) return usage(QStringLiteral("--output is missing"));

  const std::unique_ptr<TDM> dm = openDatabaseForReading(database, "reports");
  if (!dm) return 2;

  QTextStream err(stderr);
  // A line for each tenth of a long run, so a script's log stays short.
  const auto tell = [&err](const char* what, int done, int total) {
    if (total < 50 || (done * 10 / total != (done - 1) * 10 / total) || done == total)
      if (total >= 50) err << "orbanta-cli reports: " << what << ' ' << done << '/' << total << Qt::endl;
  };
  school::Batch batch;
  try {
    batch = school::buildBatch(dm->connection(), choice, options,
                               [&](int done, int total) { tell("filled", done, total); });
  } catch (const DbError& e) {
    return fail(e.message());
  }

  int status = 0;
  if (batch.pages.isEmpty()) {
    status = fail(batch.failures.isEmpty() ? QStringLiteral("the chosen children have no result to print")
                                           : QStringLiteral("no page could be filled; nothing was written"));
  } else {
    const int total = static_cast<int>(batch.pages.size());
    const QByteArray pdf = reports::renderPdf(batch.pages, QStringLiteral("Wyniki badań"),
                                              [&](int done) { tell("written", done, total); });
    if (!reports::writeDocumentFile(pdf, output, &error)) return fail(QStringLiteral("%1: %2").arg(output, error));
  }
  if (!batch.failures.isEmpty()) {
    err << "orbanta-cli reports: " << batch.failures.size() << " result(s) could not be printed:\n";
    for (const school::BatchFailure& f : batch.failures) err << "  " << school::failureText(f) << '\n';
    status = 1;
  }
  return status;
}
