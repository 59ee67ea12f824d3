#include <QFileInfo>
#include <QTextStream>
#include <functional>
#include <memory>

#include "Commands.h"
#include "DatabaseOption.h"
#include "catalogue/Catalogue.h"
#include "db/DbError.h"
#include "db/Loading.h"
#include "db/TDM.h"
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
// written, 1 when the person or result is missing, the page cannot be filled
// or the file cannot be written, 2 for a wrong call or a database that cannot
// be opened.

namespace {

enum class Found { Yes, NoPerson, NoResult };

// Makes the person `id` and its result `nr` the current rows, as the operator
// selects them in the database window before pressing the show button.
Found locate(TDM& dm, TTable& results, const QString& id, std::int32_t nr) {
  if (!dm.PersonTable.locate(QStringLiteral("Id"), id)) return Found::NoPerson;
  if (!results.locate(QStringLiteral("Nr"), nr)) return Found::NoResult;
  return Found::Yes;
}

struct Call {
  QString database;
  QString system;
  QString id;
  QString nr;
  QString output;
};

int usage(const QString& error) {
  QTextStream err(stderr);
  if (!error.isEmpty()) err << "orbanta-cli report: " << error << '\n';
  err << "Usage: orbanta-cli report [--database FILE] --system hearing|vision|speech --id ID --nr N "
         "--output FILE.pdf\n";
  return 2;
}

int fail(const QString& message) {
  QTextStream(stderr) << "orbanta-cli report: " << message << '\n';
  return 1;
}

// Reads "--name VALUE" and "--name=VALUE" options; each must be given once.
bool parseCall(const QStringList& args, Call* call, QString* error) {
  const std::pair<const char*, QString*> options[] = {{"--database", &call->database},
                                                      {"--system", &call->system},
                                                      {"--id", &call->id},
                                                      {"--nr", &call->nr},
                                                      {"--output", &call->output}};
  QStringList seen;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    QString name = a, value;
    bool hasValue = false;
    if (const qsizetype eq = a.indexOf(QLatin1Char('=')); a.startsWith(QLatin1String("--")) && eq > 0) {
      name = a.left(eq);
      value = a.mid(eq + 1);
      hasValue = true;
    }
    QString* target = nullptr;
    for (const auto& [option, field] : options)
      if (name == QLatin1String(option)) target = field;
    if (target == nullptr) {
      *error = a.startsWith(QLatin1Char('-')) ? QStringLiteral("unknown option '%1'").arg(a)
                                              : QStringLiteral("unexpected argument '%1'").arg(a);
      return false;
    }
    if (!hasValue) {
      if (i + 1 >= args.size()) {
        *error = QStringLiteral("%1 needs a value").arg(name);
        return false;
      }
      value = args[++i];
    }
    if (seen.contains(name)) {
      *error = QStringLiteral("%1 given twice").arg(name);
      return false;
    }
    seen << name;
    if (value.isEmpty()) {
      *error = QStringLiteral("%1 needs a value").arg(name);
      return false;
    }
    *target = value;
  }
  for (const char* required : {"--system", "--id", "--nr", "--output"})
    if (!seen.contains(QLatin1String(required))) {
      *error = QStringLiteral("%1 is missing").arg(QLatin1String(required));
      return false;
    }
  return true;
}

// Loads the records, fills the form and writes its page; answers the exit status.
template <typename Form, typename Result>
int makeReport(TDM& dm, TTable& results, const Call& call, std::int32_t nr, bool (*load)(TDM&, TPerson*, Result*)) {
  TPerson person;
  Result result;
  const QString loadError = catalogue::message(catalogue::Message::ReportLoadError);
  try {
    switch (locate(dm, results, call.id, nr)) {
      case Found::NoPerson:
        return fail(QStringLiteral("%1 There is no person with Id '%2'.").arg(loadError, call.id));
      case Found::NoResult:
        return fail(QStringLiteral("%1 Person '%2' has no %3 result number %4.")
                        .arg(loadError, call.id, call.system, QString::number(nr)));
      case Found::Yes:
        break;
    }
    if (!load(dm, &person, &result)) return fail(loadError);
  } catch (const DbError& e) {
    return fail(QStringLiteral("%1 %2").arg(loadError, e.message()));
  }

  Form form;
  try {
    if (!form.FillReport(&person, &result)) return fail(catalogue::message(catalogue::Message::ReportPrepareError));
  } catch (const ReportFillError& e) {
    return fail(e.message());
  }
  QString error;
  if (!reports::writePdfFile(form.page(), form.title(), call.output, &error))
    return fail(QStringLiteral("%1: %2").arg(call.output, error));
  return 0;
}

}  // namespace

int runReport(const QStringList& args) {
  Call call;
  QString error;
  if (!parseCall(args, &call, &error)) return usage(error);
  const std::optional<std::int32_t> nr = reports::readNumberCode(call.nr);
  if (!nr || *nr < 1) return usage(QStringLiteral("--nr needs a result number of 1 or more"));
  const QStringList systems = {QStringLiteral("hearing"), QStringLiteral("vision"), QStringLiteral("speech")};
  if (!systems.contains(call.system)) return usage(QStringLiteral("unknown system '%1'").arg(call.system));

  // A report only reads: a database that is not there is not created.
  const std::unique_ptr<TDM> dm = openDatabaseForReading(call.database, "report");
  if (!dm) return 2;

  if (call.system == systems[0])
    return makeReport<TAudimoRaport, TAudimo>(*dm, dm->AudimoTable, call, *nr, LoadAudimoResult);
  if (call.system == systems[1])
    return makeReport<TVisimoRaport, TVisimo>(*dm, dm->VisimoTable, call, *nr, LoadVisimoResult);
  return makeReport<TFonimoRaport, TFonimo>(*dm, dm->FonimoTable, call, *nr, LoadFonimoResult);
}
