#include <QFileInfo>
#include <QTextStream>
#include <memory>

#include "CliTexts.h"
#include "CommandLine.h"
#include "Commands.h"
#include "DatabaseOption.h"
#include "OutputOption.h"
#include "catalogue/Catalogue.h"
#include "db/DbConnection.h"
#include "db/Loading.h"
#include "reports/PagePainter.h"
#include "reports/ReportFillError.h"
#include "reports/TAudimoRaport.h"
#include "reports/TFonimoRaport.h"
#include "reports/TVisimoRaport.h"
#include "reports/Vocabulary.h"
#include "settings/Settings.h"

// orbanta-cli report [--database FILE] --system hearing|vision|speech --id ID
// --nr N --output FILE.pdf: the report page of one stored result, the page
// the program's preview shows, as a one-page A4 PDF. Exit status 0 when
// written, 1 when the person or result is missing or cannot be read, the page
// cannot be filled or the file cannot (or may not) be written, 2 for a wrong
// call or a database that cannot be opened.

namespace {

// The system's name in the program's words.
QString systemName(const QString& key) {
  if (key == QLatin1String("hearing")) return QStringLiteral("Audimo");
  if (key == QLatin1String("vision")) return QStringLiteral("Visimo");
  return QStringLiteral("Fonimo");
}

struct Call {
  QString database;
  QString system;
  QString id;
  QString nr;
  QString output;
};

int fail(const QString& message) {
  QTextStream(stderr) << "orbanta-cli report: " << message << '\n';
  return 1;
}

// The options of one result's page; each but --database must be given,
// none twice and none empty.
class ReportOptions {
 public:
  explicit ReportOptions(CommandLine& line) : line_(line), database_(line) {
    for (const QCommandLineOption* o : {&system_, &id_, &nr_, &output_}) line.addOption(*o);
  }

  bool read(Call* call, QString* error) const {
    if (!database_.read(&call->database, error)) return false;
    const std::pair<const QCommandLineOption*, QString*> options[] = {
        {&system_, &call->system}, {&id_, &call->id}, {&nr_, &call->nr}, {&output_, &call->output}};
    for (const auto& [option, field] : options) {
      const QString name = QStringLiteral("--") + option->names().constFirst();
      if (!line_.parser().isSet(*option)) {
        *error = clitext::missingOption(name);
        return false;
      }
      *field = line_.parser().value(*option);
      if (field->isEmpty()) {
        *error = clitext::needsValue(name);
        return false;
      }
    }
    return true;
  }

 private:
  const CommandLine& line_;
  DatabaseOption database_;
  QCommandLineOption system_{QStringLiteral("system"),
                             QStringLiteral("hearing (słuch), vision (wzrok) albo speech (mowa)"),
                             QStringLiteral("hearing|vision|speech")};
  QCommandLineOption id_{QStringLiteral("id"), QStringLiteral("Id osoby, jak pokazuje je export person"),
                         QStringLiteral("ID")};
  QCommandLineOption nr_{QStringLiteral("nr"), QStringLiteral("numer wyniku osoby w tym systemie"),
                         QStringLiteral("N")};
  QCommandLineOption output_{QStringLiteral("output"),
                             QStringLiteral("plik PDF do zapisania; - to standardowe wyjście (potok albo plik)"),
                             QStringLiteral("PLIK.pdf")};
};

// Loads the records by key, fills the form and writes its page; answers the exit status.
template <typename Form, typename Result>
int makeReport(DbConnection& db, const Call& call, std::int32_t nr) {
  const QString loadError = catalogue::message(catalogue::Message::ReportLoadError);
  LoadedResult<Result> loaded = loadResult<Result>(db, call.id, nr);
  switch (loaded.failure) {
    case LoadedResult<Result>::Failure::NoPerson:
      return fail(QStringLiteral("%1 Nie ma osoby o identyfikatorze „%2”.").arg(loadError, call.id));
    case LoadedResult<Result>::Failure::NoResult:
      return fail(QStringLiteral("%1 Osoba „%2” nie ma wyniku %3 numer %4.")
                      .arg(loadError, call.id, systemName(call.system), QString::number(nr)));
    case LoadedResult<Result>::Failure::Unreadable:
      return fail(QStringLiteral("%1 %2").arg(loadError, loaded.reason));
    case LoadedResult<Result>::Failure::None:
      break;
  }
  TPerson& person = loaded.person;
  Result& result = loaded.result;

  Form form;
  try {
    if (!form.FillReport(&person, &result)) return fail(catalogue::message(catalogue::Message::ReportPrepareError));
  } catch (const ReportFillError& e) {
    return fail(e.message());
  }
  QString error;
  const auto write = [&form](const reports::OutputTarget& target, QString* why) {
    return reports::writePdfFile(form.page(), form.title(), target.path, target.databasePath, why);
  };
  if (!writeDocument({call.output, reports::DocumentKind::Pdf, db.path()}, write, &error)) return fail(error);
  return 0;
}

}  // namespace

int runReport(const Command& command, const QStringList& args) {
  CommandLine line(
      command,
      {QStringLiteral("report [--database PLIK] --system hearing|vision|speech --id ID --nr N --output PLIK.pdf")});
  const ReportOptions options(line);
  if (const std::optional<int> end = line.parse(args)) return *end;
  Call call;
  QString error;
  if (const QStringList rest = line.positionalArguments(); !rest.isEmpty())
    return line.wrongCall(clitext::unexpectedArgument(rest.first()));
  if (!options.read(&call, &error)) return line.wrongCall(error);
  const std::optional<std::int32_t> nr = reports::readNumberCode(call.nr);
  if (!nr || *nr < 1) return line.wrongCall(QStringLiteral("opcja --nr wymaga numeru wyniku, 1 lub więcej"));
  const QStringList systems = {QStringLiteral("hearing"), QStringLiteral("vision"), QStringLiteral("speech")};
  if (!systems.contains(call.system)) return line.wrongCall(clitext::unknownSystem(call.system));

  // A report only reads: a database that is not there is not created.
  std::unique_ptr<DbConnection> db = openDatabaseForReading(call.database, "report");
  if (!db) return 2;
  // Refused before the page is made, so nothing is read in vain.
  if (const QString refusal = documentRefusal({call.output, reports::DocumentKind::Pdf, db->path()});
      !refusal.isEmpty())
    return fail(refusal);

  if (call.system == systems[0]) return makeReport<TAudimoRaport, TAudimo>(*db, call, *nr);
  if (call.system == systems[1]) return makeReport<TVisimoRaport, TVisimo>(*db, call, *nr);
  return makeReport<TFonimoRaport, TFonimo>(*db, call, *nr);
}
