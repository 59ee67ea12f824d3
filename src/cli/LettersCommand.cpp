#include <QPainter>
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
#include "school/LetterRecords.h"
#include "school/Letters.h"

// orbanta-cli letters [--database FILE] [choice] [--system NAME]...
// --output FILE.pdf: a letter to the parents for each referral the
// "referrals" command lists (child and system), one page each, with the
// school's and the nurse's details of the program's settings ("Ustawienia
// listów..."). Once the PDF is whole, the letters are recorded in the
// database (child, system, result, the day, this computer) in one
// transaction. Exit status 0 when the letters were written and recorded, 1
// when no chosen child is to be referred, the file cannot (or may not) be
// written, the database failed or the letters written could not be
// recorded, 2 for a wrong call or a database that cannot be opened.

namespace {

int fail(const QString& message) {
  QTextStream(stderr) << "orbanta-cli letters: " << message << '\n';
  return 1;
}

}  // namespace

int runLetters(const Command& command, const QStringList& args) {
  CommandLine line(command, {QStringLiteral("letters [--database PLIK] ") + QString::fromUtf8(kChoiceUsage) +
                             QLatin1Char(' ') + QLatin1String(kSystemsUsage) + QStringLiteral(" --output PLIK.pdf")});
  const DatabaseOption databaseOption(line);
  const ChoiceOptions choiceOptions(line);
  const SystemsOption systemsOption(line);
  const QCommandLineOption outputOption(
      QStringLiteral("output"), QStringLiteral("plik PDF do zapisania; - to standardowe wyjście (potok albo plik)"),
      QStringLiteral("PLIK.pdf"));
  line.addOption(outputOption);
  if (const std::optional<int> end = line.parse(args)) return *end;
  school::Choice choice;
  QList<school::System> systems;
  QString database, error;
  if (!choiceOptions.read(&choice, &error) || !systemsOption.read(&systems, &error) ||
      !databaseOption.read(&database, &error))
    return line.wrongCall(error);
  const QString output = line.parser().value(outputOption);
  if (const QStringList rest = line.positionalArguments(); !rest.isEmpty())
    return line.wrongCall(clitext::unexpectedArgument(rest.first()));
  if (output.isEmpty()) return line.wrongCall(clitext::missingOption(QStringLiteral("--output")));

  std::unique_ptr<DbConnection> db = openDatabaseForReading(database, "letters");
  if (!db) return 2;
  const reports::OutputTarget target{output, reports::DocumentKind::Pdf, db->path()};
  if (const QString refusal = documentRefusal(target); !refusal.isEmpty()) return fail(refusal);
  QList<school::Referral> referrals;
  try {
    referrals = school::findReferrals(*db, choice, systems);
  } catch (const DbError& e) {
    return fail(e.message());
  }
  if (referrals.isEmpty())
    return fail(
        QStringLiteral("żadne z wybranych dzieci nie jest do skierowania; "
                       "niczego nie zapisano"));
  school::LetterPages letters(referrals, settings::readLetterSettings());
  const QByteArray pdf = reports::renderPdf(letters.pageCount(), QStringLiteral("Listy do rodziców"),
                                            [&](int i, QPainter& p) { reports::paintPage(letters.page(i), p); });
  const auto write = [&pdf](const reports::OutputTarget& to, QString* why) {
    return reports::writeDocumentFile(pdf, to, why);
  };
  if (!writeDocument(target, write, &error)) return fail(error);
  // Read until now without a write lock; the letters are written only once
  // the PDF is whole, by nobody waiting at a box.
  db.reset();
  const std::unique_ptr<DbConnection> writer = openDatabase(database, "letters", DbConnection::kWriterWaitMs);
  if (!writer) return 1;
  try {
    school::recordLetters(*writer, referrals);
  } catch (const DbError& e) {
    return fail(QStringLiteral("listy zapisano, ale nie udało się ich odnotować w bazie danych: ") + e.message());
  }
  return 0;
}
