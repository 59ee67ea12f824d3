#include <QFile>
#include <QTextStream>
#include <cstdio>

#include "Commands.h"
#include "DatabaseOption.h"
#include "db/DbError.h"
#include "db/SearchFilter.h"
#include "db/TDM.h"
#include "db/TableCsv.h"

// orbanta-cli search [--database FILE] [--pesel TEXT] [--imie TEXT]
// [--nazwisko TEXT]: the persons the database window's search lists for the
// same edit texts, as CSV in the format of "export person". Exit status 0 on
// success, 1 when the output could not be written or the database failed
// while reading, 2 for a wrong call or a database that cannot be opened.

namespace {

int usage(const QString& error) {
  QTextStream err(stderr);
  if (!error.isEmpty()) err << "orbanta-cli search: " << error << '\n';
  err << "Usage: orbanta-cli search [--database FILE] [--pesel TEXT] [--imie TEXT] [--nazwisko TEXT]\n";
  return 2;
}

// Takes "--name TEXT" or "--name=TEXT" out of `args`; an empty text is allowed.
bool takeTextOption(QStringList& args, const QString& name, QString* value, QString* error) {
  const QString option = QStringLiteral("--") + name;
  for (qsizetype i = 0; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--")) return true;
    if (args[i] == option) {
      if (i + 1 >= args.size()) {
        *error = QStringLiteral("%1 needs a text").arg(option);
        return false;
      }
      *value = args[i + 1];
      args.remove(i, 2);
      --i;
    } else if (args[i].startsWith(option + QLatin1Char('='))) {
      *value = args[i].mid(option.size() + 1);
      args.remove(i);
      --i;
    }
  }
  return true;
}

}  // namespace

int runSearch(const QStringList& arguments) {
  QStringList args = arguments;
  QString pesel, imie, nazwisko, database, error;
  if (!takeTextOption(args, QStringLiteral("pesel"), &pesel, &error) ||
      !takeTextOption(args, QStringLiteral("imie"), &imie, &error) ||
      !takeTextOption(args, QStringLiteral("nazwisko"), &nazwisko, &error) ||
      !takeDatabaseOption(args, &database, &error))
    return usage(error);
  if (!args.isEmpty()) return usage(QStringLiteral("unexpected argument '%1'").arg(args.first()));

  const std::unique_ptr<TDM> dm = openDatabase(database, "search");
  if (!dm) return 2;

  QFile out;
  if (!out.open(stdout, QIODevice::WriteOnly)) return usage(QStringLiteral("standard output cannot be written"));
  try {
    dm->PersonTable.setFilterText(personSearchFilter(pesel, imie, nazwisko));
    dm->PersonTable.setFiltered(true);
    if (!exportVisibleCsv(dm->PersonTable, out) || !out.flush()) {
      QTextStream(stderr) << "orbanta-cli search: standard output cannot be written\n";
      return 1;
    }
  } catch (const DbError& e) {
    out.flush();
    QTextStream(stderr) << "orbanta-cli search: " << e.message() << '\n';
    return 1;
  }
  return 0;
}
