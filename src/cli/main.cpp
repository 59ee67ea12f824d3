#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

#include "Commands.h"

namespace {

struct Command {
  const char* name;
  const char* usage;
  int (*run)(const QStringList&);
};

const Command kCommands[] = {
    {"parse", "parse FILE...                      read result files and print each as one JSON line", runParse},
    {"import", "import [--database FILE] PATH...   import result files or folders of them", runImport},
    {"export", "export [--database FILE] TABLE     print person, audimo, visimo or fonimo as CSV", runExport},
    {"history",
     "history [--database FILE] [--since YYYY-MM-DD] [--mixups]\n"
     "                                      print the journal of imported files as CSV, newest first",
     runHistory},
    {"search",
     "search [--database FILE] [--pesel TEXT] [--imie TEXT] [--nazwisko TEXT]\n"
     "                                      print the persons the database window's search lists, as CSV",
     runSearch},
};

void printHelp(FILE* out) {
  QTextStream s(out);
  s << "Usage: orbanta-cli COMMAND [ARGS...]\n\n"
       "Orbanta's command-line tool: works on the same result files and database as the program.\n\n"
       "Commands:\n";
  for (const Command& c : kCommands) s << "  " << c.usage << '\n';
  s << "\n  --help                              show this text\n"
       "  --version                           show the version number\n";
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setOrganizationName(QStringLiteral("Zorvenia"));
  QCoreApplication::setApplicationName(QStringLiteral("Orbanta"));

  QStringList args = QCoreApplication::arguments().mid(1);
  if (args.isEmpty()) {
    printHelp(stderr);
    return 2;
  }
  const QString name = args.takeFirst();
  if (name == QLatin1String("--help") || name == QLatin1String("-h") || name == QLatin1String("help")) {
    printHelp(stdout);
    return 0;
  }
  if (name == QLatin1String("--version")) {
    QTextStream(stdout) << "orbanta-cli " << ORBANTA_VERSION << '\n';
    return 0;
  }
  for (const Command& c : kCommands) {
    if (name == QLatin1String(c.name)) return c.run(args);
  }
  QTextStream(stderr) << "orbanta-cli: unknown command '" << name << "'\n";
  printHelp(stderr);
  return 2;
}
