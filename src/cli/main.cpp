/*
 * Turns the first argument into a command and hands the remaining ones to its function, whose
 * return value becomes the exit status. One table drives both the dispatch and the general help,
 * so a command added there is found and listed together. Before the dispatch, main sets up the
 * output streams, builds the kind of Qt application the command needs and installs Qt's Polish
 * texts. That order matters: the application kind is chosen from the raw argv, while the later
 * steps need the application to exist.
 */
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

// Each entry holds the name to type, its help text and the function to run. The order here is the
// order in the help. printHelp indents only the first line of a usage text, so any continuation
// line must bring its own leading spaces to stay aligned.
const Command kCommands[] = {
    {"parse", "parse PLIK...                       czyta pliki wyników i wypisuje każdy jako jeden wiersz JSON",
     runParse},
    {"import",
     "import [--database PLIK] ŚCIEŻKA...\n"
     "                                      importuje pliki wyników albo foldery z nimi",
     runImport},
    {"export",
     "export [--database PLIK] [WYJŚCIE] TABELA...\n"
     "                                      wypisuje tabelę person, audimo, visimo albo fonimo jako CSV; z --output "
     "PLIK.xlsx\n"
     "                                      arkusz podanych tabel, wszystkich czterech, gdy nie podano żadnej",
     runExport},
    {"history",
     "history [--database PLIK] [--since RRRR-MM-DD] [--mixups] [WYJŚCIE]\n"
     "                                      wypisuje dziennik zaimportowanych plików jako CSV, od najnowszego",
     runHistory},
    {"search",
     "search [--database PLIK] [--pesel TEKST] [--imie TEKST] [--nazwisko TEKST]\n"
     "                                      wypisuje jako CSV osoby, które pokazuje wyszukiwanie okna bazy danych",
     runSearch},
    {"report",
     "report [--database PLIK] --system hearing|vision|speech --id ID --nr N --output PLIK.pdf\n"
     "                                      zapisuje jako PDF stronę raportu jednego zapisanego wyniku",
     runReport},
    {"reports",
     "reports [--database PLIK] [WYBÓR] [--system hearing|vision|speech]... [--all-results] --output PLIK.pdf\n"
     "                                      zapisuje strony raportów wybranych dzieci jako jeden PDF",
     runReports},
    {"referrals",
     "referrals [--database PLIK] [WYBÓR] [--system hearing|vision|speech]... [WYJŚCIE]\n"
     "                                      wypisuje jako CSV dzieci do skierowania (nieprawidłowość w ostatnim "
     "wyniku)",
     runReferrals},
    {"letters",
     "letters [--database PLIK] [WYBÓR] [--system hearing|vision|speech]... --output PLIK.pdf\n"
     "                                      zapisuje jako PDF listy do rodziców dzieci do skierowania, list na "
     "stronie",
     runLetters},
    {"stats",
     "stats [--database PLIK] --by wojewodztwo|szkola|plec [WYBÓR] [WYJŚCIE]\n"
     "                                      wypisuje jako CSV, ile dzieci zbadano i ile z nieprawidłowościami w każdej "
     "grupie",
     runStats},
    {"sync",
     "sync [--database PLIK] --to ADRES | --status\n"
     "                                      wysyła wyniki stanowiska, których brak na serwerze; --status: ile czeka na "
     "wysłanie",
     runSync},
};

// The stream is a parameter because the same text is an answer on stdout when asked for, but an
// error message on stderr when no command was given. The local QTextStream flushes when it goes
// out of scope.
void printHelp(FILE* out) {
  QTextStream s(out);
  s << "Użycie: orbanta-cli POLECENIE [ARGUMENTY...]\n\n"
       "Narzędzie wiersza poleceń programu Orbanta: działa na tych samych plikach wyników i bazie danych co "
       "program.\n\n"
       "Polecenia:\n";
  for (const Command& c : kCommands) s << "  " << c.usage << '\n';
  s << "\n  POLECENIE --help                    pokazuje użycie jednego polecenia\n"
       "  --                                  kończy opcje: dalej każdy argument jest nazwą pliku, także zaczynający\n"
       "                                      się od -\n"
       "  --help                              pokazuje ten tekst\n"
       "  --version                           pokazuje numer wersji\n"
       "\n"
       "WYBÓR dzieci (każda podana opcja musi być spełniona): --pesel TEKST, --imie TEKST, --nazwisko TEKST "
       "(początek,\n"
       "jak w wyszukiwaniu), --szkola RODZAJ, --szkola-nr N, --kod KOD, --wojewodztwo WOJEWÓDZTWO (kod albo nazwa),\n"
       "--od RRRR-MM-DD, --do RRRR-MM-DD (dni badania)\n"
       "\n"
       "WYJŚCIE tabeli: bez opcji CSV na standardowe wyjście; --output PLIK zapisuje plik, arkusz z typami komórek,\n"
       "gdy nazwa kończy się na .xlsx, a w innym razie CSV; --format csv|xlsx wybiera, gdy nazwa nie wybiera.\n"
       "--output - to standardowe wyjście: CSV zawsze, a PDF i arkusz XLSX do potoku albo pliku, nigdy na terminal.\n"
       "\n"
       "Kod wyjścia: 0, gdy polecenie zrobiło wszystko; 1, gdy nie wszystko się udało (zły plik wyników, wynik\n"
       "odrzucony, wyjście, którego nie można zapisać, błąd bazy danych); 2 przy błędnym wywołaniu albo bazie danych\n"
       "(stanowisku), której nie można otworzyć.\n";
}

// Painting a report page needs the fonts of a GUI application; off a desktop
// the offscreen platform gives them without a display.
std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv) {
  // Looks at argv directly, since QCoreApplication::arguments() needs the application that is only
  // now being made. The names repeat those in kCommands: another command that paints pages has to
  // be added here as well, or it runs without the GUI application.
  if (argc > 1 &&
      (qstrcmp(argv[1], "report") == 0 || qstrcmp(argv[1], "reports") == 0 || qstrcmp(argv[1], "letters") == 0)) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // Has to be set before the QGuiApplication is constructed, because its constructor picks the
    // platform. A value the user has already set is kept; an empty one counts as unset.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    // Qt keeps the reference to argc for the life of the application, so it must be main's own
    // variable passed through, not a copy local to this function.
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
  // Declared before the translator below, so it is destroyed after it: the translator can still
  // remove itself from a living application.
  const std::unique_ptr<QCoreApplication> app = makeApplication(argc, argv);
  QCoreApplication::setOrganizationName(QStringLiteral("Zorvenia"));
  QCoreApplication::setApplicationName(QStringLiteral("Orbanta"));
  // Every message is Polish, Qt's own words within them too.
  const std::unique_ptr<QTranslator> qtPolish = catalogue::installQtPolish();

  // Taken from Qt as Unicode text, because argv on Windows may not hold every character of a
  // Polish file name. mid(1) drops the program's own name.
  QStringList args = QCoreApplication::arguments().mid(1);
  if (args.isEmpty()) {
    // On stderr, so a script that reads standard output gets nothing from a call without a
    // command.
    printHelp(stderr);
    return 2;
  }
  // Removes the name from args, so a command sees only what follows it: "export person" runs
  // runExport with just "person".
  const QString name = args.takeFirst();
  // These words count only in first place. In "stats --help" the name is "stats", and the option
  // stays in args.
  if (name == QLatin1String("--help") || name == QLatin1String("-h") || name == QLatin1String("help")) {
    printHelp(stdout);
    return 0;
  }
  if (name == QLatin1String("--version")) {
    QTextStream(stdout) << "orbanta-cli " << ORBANTA_VERSION << '\n';
    return 0;
  }
  for (const Command& c : kCommands) {
    // The whole name must match, case included, so "report" never runs "reports" and a shortened
    // name is unknown.
    if (name != QLatin1String(c.name)) continue;
    // Each command reads its own options, "--help" among them.
    return c.run(c, args);
  }
  QTextStream(stderr) << "orbanta-cli: nieznane polecenie „" << printable(name)
                      << "” (polecenia pokazuje orbanta-cli --help)\n";
  return 2;
}
