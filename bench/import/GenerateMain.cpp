// orbanta-bench-gen: writes synthetic result files of the three screening
// systems and, optionally, the SQL script of the rows their import must store.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTextStream>
#include <exception>

#include "ResultFileGenerator.h"

// Exit codes: 2 for bad arguments or an unusable folder, 1 when generating or writing fails, 0 on
// success. Errors go to stderr and the summary to stdout.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTextStream err(stderr);
  QTextStream out(stdout);

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Writes N synthetic result files (hearing, vision, speech; persons with one to three results) into DIR."));
  parser.addHelpOption();
  const QCommandLineOption countOption(QStringLiteral("count"), QStringLiteral("Number of files (default 10000)."),
                                       QStringLiteral("N"), QStringLiteral("10000"));
  const QCommandLineOption seedOption(QStringLiteral("seed"), QStringLiteral("Random seed (default 2005)."),
                                      QStringLiteral("S"), QStringLiteral("2005"));
  const QCommandLineOption sqlOption(QStringLiteral("sql"),
                                     QStringLiteral("Also write the SQL script of the rows the import stores."),
                                     QStringLiteral("FILE"));
  // The default comes from the machine's locale at run time, so without this option one seed can
  // give different score texts on differently configured machines.
  const QCommandLineOption separatorOption(
      QStringLiteral("decimal-separator"),
      QStringLiteral("Decimal separator of the word test scores (default: that of the regional settings)."),
      QStringLiteral("C"), QLocale::system().decimalPoint());
  parser.addOptions({countOption, seedOption, sqlOption, separatorOption});
  parser.addPositionalArgument(QStringLiteral("DIR"), QStringLiteral("Folder for the files (created; must be empty)."));
  // process() ends the program itself on --help or an unknown option; the checks below only see
  // arguments that parsed.
  parser.process(app);

  bool countOk = false;
  bool seedOk = false;
  const int count = parser.value(countOption).toInt(&countOk);
  const uint seed = parser.value(seedOption).toUInt(&seedOk);
  // The limit of 999999 matches the six digits that makeBatch() pads file names to. One more digit
  // and the names would no longer sort in batch order, on which the result numbers depend.
  if (parser.positionalArguments().size() != 1 || !countOk || count < 1 || count > 999999 || !seedOk) {
    err << "usage: orbanta-bench-gen [--count N] [--seed S] [--sql FILE] [--decimal-separator C] DIR\n";
    return 2;
  }
  const QString dir = parser.positionalArguments().first();
  // mkpath() also succeeds for a folder that exists, so emptiness needs its own test. Files left
  // by a failed run therefore block a rerun into the same folder.
  if (!QDir().mkpath(dir) || !QDir(dir).isEmpty()) {
    err << "orbanta-bench-gen: " << dir << " cannot be created or is not empty\n";
    return 2;
  }

  try {
    benchgen::ResultFileGenerator generator(seed, parser.value(separatorOption));
    const benchgen::Batch batch = generator.makeBatch(count);
    QString error;
    if (!benchgen::writeBatch(batch, dir, &error)) {
      err << "orbanta-bench-gen: " << error << '\n';
      return 1;
    }
    if (parser.isSet(sqlOption)) {
      QFile sql(parser.value(sqlOption));
      // The script is built from the batch in memory, not read back from the files; `dir` only
      // supplies the folder recorded in the journal rows.
      const QByteArray script = benchgen::baselineSql(batch, dir);
      if (!sql.open(QIODevice::WriteOnly | QIODevice::Truncate) || sql.write(script) != script.size()) {
        err << "orbanta-bench-gen: " << sql.fileName() << ": " << sql.errorString() << '\n';
        return 1;
      }
    }
    int perTable[3] = {0, 0, 0};
    // Slot 2 takes every table that is neither "audimo" nor "visimo".
    for (const benchgen::ResultFile& f : batch.files)
      ++perTable[f.table == QLatin1String("audimo") ? 0 : f.table == QLatin1String("visimo") ? 1 : 2];
    out << batch.files.size() << " files (hearing " << perTable[0] << ", vision " << perTable[1] << ", speech "
        << perTable[2] << ") of " << batch.persons.size() << " persons in " << dir << '\n';
  } catch (const std::exception& e) {
    err << "orbanta-bench-gen: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
