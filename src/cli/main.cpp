#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>
#include <csignal>
#include <cstdio>
#include <memory>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

#include "Commands.h"
#include "Output.h"
#include "catalogue/QtPolish.h"

namespace {

const Command kCommands[] = {
    {"parse", "parse FILE...                      read result files and print each as one JSON line", runParse},
    {"import", "import [--database FILE] PATH...   import result files or folders of them", runImport},
    {"export",
     "export [--database FILE] [OUTPUT] TABLE...\n"
     "                                      print person, audimo, visimo or fonimo as CSV; with --output FILE.xlsx\n"
     "                                      a spreadsheet of the tables named, all four when none is",
     runExport},
    {"history",
     "history [--database FILE] [--since YYYY-MM-DD] [--mixups] [OUTPUT]\n"
     "                                      print the journal of imported files as CSV, newest first",
     runHistory},
    {"search",
     "search [--database FILE] [--pesel TEXT] [--imie TEXT] [--nazwisko TEXT]\n"
     "                                      print the persons the database window's search lists, as CSV",
     runSearch},
    {"report",
     "report [--database FILE] --system hearing|vision|speech --id ID --nr N --output FILE.pdf\n"
     "                                      write the report page of one stored result as PDF",
     runReport},
    {"reports",
     "reports [--database FILE] [CHOICE] [--system hearing|vision|speech]... [--all-results] --output FILE.pdf\n"
     "                                      write the chosen children's report pages as one PDF",
     runReports},
    {"referrals",
     "referrals [--database FILE] [CHOICE] [--system hearing|vision|speech]... [OUTPUT]\n"
     "                                      print the children to refer (a finding in the latest result), as CSV",
     runReferrals},
    {"stats",
     "stats [--database FILE] --by wojewodztwo|szkola|plec [CHOICE] [OUTPUT]\n"
     "                                      print children examined and with findings per group, as CSV",
     runStats},
    {"sync",
     "sync [--database FILE] --to ADDRESS | --status\n"
     "                                      send the station's results the server lacks; --status: how many wait",
     runSync},
};

void printHelp(FILE* out) {
  QTextStream s(out);
  s << "Usage: orbanta-cli COMMAND [ARGS...]\n\n"
       "Orbanta's command-line tool: works on the same result files and database as the program.\n\n"
       "Commands:\n";
  for (const Command& c : kCommands) s << "  " << c.usage << '\n';
  s << "\n  COMMAND --help                      show the usage of one command\n"
       "  --                                  ends the options: what follows is a file name even if it starts with -\n"
       "  --help                              show this text\n"
       "  --version                           show the version number\n"
       "\n"
       "CHOICE of children (every one given must hold): --pesel TEXT, --imie TEXT, --nazwisko TEXT (begins with,\n"
       "as search), --szkola KIND, --szkola-nr N, --kod CODE, --wojewodztwo PROVINCE (a code or its name),\n"
       "--od YYYY-MM-DD, --do YYYY-MM-DD (examined on these days)\n"
       "\n"
       "OUTPUT of a table: standard output as CSV when none is given; --output FILE writes a file, a spreadsheet\n"
       "with typed cells when its name ends in .xlsx, else CSV; --format csv|xlsx chooses where the name does not\n";
}

// Painting a report page needs the fonts of a GUI application; off a desktop
// the offscreen platform gives them without a display.
std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv) {
  if (argc > 1 && (qstrcmp(argv[1], "report") == 0 || qstrcmp(argv[1], "reports") == 0)) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    return std::make_unique<QGuiApplication>(argc, argv);
  }
  return std::make_unique<QCoreApplication>(argc, argv);
}

}  // namespace

int main(int argc, char** argv) {
#ifdef Q_OS_WIN
  // What the commands write is the same bytes on every system: CSV ends its
  // lines with CR LF itself, and a PDF must not have its bytes changed. A
  // console shows the UTF-8 text with its Polish letters.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  SetConsoleOutputCP(CP_UTF8);
#endif
#ifdef SIGPIPE
  // A closed pipe makes a write fail with an error the command reports,
  // rather than ending the process silently.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  const std::unique_ptr<QCoreApplication> app = makeApplication(argc, argv);
  QCoreApplication::setOrganizationName(QStringLiteral("Zorvenia"));
  QCoreApplication::setApplicationName(QStringLiteral("Orbanta"));
  // Every message is Polish, Qt's own words within them too.
  const std::unique_ptr<QTranslator> qtPolish = catalogue::installQtPolish();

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
    if (name != QLatin1String(c.name)) continue;
    // Each command reads its own options, "--help" among them.
    return c.run(c, args);
  }
  QTextStream(stderr) << "orbanta-cli: nieznane polecenie „" << printable(name)
                      << "” (polecenia pokazuje orbanta-cli --help)\n";
  return 2;
}
