// How every command of orbanta-cli reads its options: the help of each, an
// unknown option, an option given twice and "--" ending the options.

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include "core/import/ResultLines.h"
#include "support/CliRun.h"
#include "support/TestEnvironment.h"

namespace {

// Three loops below run over this array: each name must stand in the tool's own help, have help in
// Polish and refuse unknown options. A name added here is tested in all three at once. The table
// of exact options in the first test is separate and needs its own row.
const char* const kCommands[] = {"parse",  "import",  "export",    "history", "search",
                                 "report", "reports", "referrals", "stats"};

// Shared by the expectations for reports, referrals and stats, which all take the whole set. The
// search command has three of these names too, but its row spells them out because it takes no
// others.
const QStringList kChoice = {
    QStringLiteral("--pesel"),       QStringLiteral("--imie"),      QStringLiteral("--nazwisko"),
    QStringLiteral("--szkola"),      QStringLiteral("--szkola-nr"), QStringLiteral("--kod"),
    QStringLiteral("--wojewodztwo"), QStringLiteral("--od"),        QStringLiteral("--do")};

// Turns plain literals into a list that can be joined with + to shared groups, as in the table of
// the first test.
QStringList options(std::initializer_list<const char*> names) {
  QStringList out;
  for (const char* n : names) out << QLatin1String(n);
  return out;
}

// The options a command's help lists: the long name of each row under "Opcje:".
QSet<QString> listedOptions(const QString& help) {
  QSet<QString> listed;
  // The first section() keeps what follows the heading, the second cuts that at the first blank
  // line, so rows of a later part of the help are not counted as options. Without the heading the
  // first call yields an empty string, and the result is an empty set.
  const QString section = help.section(QStringLiteral("\nOpcje:\n"), 1).section(QStringLiteral("\n\n"), 0, 0);
  // MultilineOption lets ^ match at every line, not just at the start of the text. A row has
  // exactly two leading spaces, so a description continued on a deeper indented line does not
  // match. "  -h, --help" gives "--help" and "  --by wojewodztwo" gives "--by", as the space ends
  // the name. The * rather than + lets the bare "--" row match too.
  static const QRegularExpression row(QStringLiteral("^  (?:-h, )?(--[a-z-]*)"), QRegularExpression::MultilineOption);
  for (auto it = row.globalMatch(section); it.hasNext();) listed.insert(it.next().captured(1));
  return listed;
}

TEST(CommandLine, TheHelpOfEachCommandListsExactlyItsOptions) {
  const QStringList output = options({"--output", "--format"});
  // Each row leaves out "--help" and "--", which every command has and the loop adds. That is why
  // parse, with no option of its own, has an empty list.
  const struct {
    const char* command;
    QStringList options;
  } cases[] = {
      {"parse", {}},
      {"import", options({"--database"})},
      {"export", options({"--database"}) + output},
      {"history", options({"--database", "--since", "--mixups"}) + output},
      {"search", options({"--database", "--pesel", "--imie", "--nazwisko"})},
      {"report", options({"--database", "--system", "--id", "--nr", "--output"})},
      {"reports", options({"--database", "--system", "--all-results", "--output"}) + kChoice},
      {"referrals", options({"--database", "--system"}) + kChoice + output},
      {"stats", options({"--database", "--by"}) + kChoice + output},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    // Both spellings must give the same help, on standard output and with status 0.
    for (const char* help : {"--help", "-h"}) {
      const CliRun run = runCli({QLatin1String(c.command), QLatin1String(help)});
      EXPECT_EQ(run.status, 0) << run.err.toStdString();
      // Only the platform's own notes, if any (report and reports start a GUI application).
      EXPECT_FALSE(run.err.contains(QStringLiteral("orbanta-cli"))) << run.err.toStdString();
      const QString text = QString::fromUtf8(run.out);
      EXPECT_TRUE(text.startsWith(QStringLiteral("Użycie: orbanta-cli %1 ").arg(QLatin1String(c.command))))
          << text.toStdString();
      // Comparing sets fails in both directions: when the help lacks an expected option and when
      // it lists one that is not in the table. The order of the rows does not matter.
      QSet<QString> expected(c.options.begin(), c.options.end());
      expected << QStringLiteral("--help") << QStringLiteral("--");
      EXPECT_EQ(listedOptions(text), expected) << text.toStdString();
    }
  }
  // Each option with what it does: the help reads the parser's descriptions.
  const QString stats = QString::fromUtf8(runCli({QStringLiteral("stats"), QStringLiteral("--help")}).out);
  // The bars are escaped because they are literal text of the value's name, not alternatives. The
  // padding followed by \w demands a description after the name. Without the Unicode properties
  // option \w matches ASCII only, so a description starting with a letter such as "Ż" would fail
  // here.
  EXPECT_TRUE(stats.contains(QRegularExpression(QStringLiteral("\n  --by wojewodztwo\\|szkola\\|plec +\\w"))))
      << stats.toStdString();
  EXPECT_TRUE(stats.contains(QRegularExpression(QStringLiteral("\n  --od RRRR-MM-DD +\\w")))) << stats.toStdString();
}

TEST(CommandLine, TheToolsHelpStillListsEveryCommand) {
  const CliRun run = runCli({QStringLiteral("--help")});
  EXPECT_EQ(run.status, 0);
  const QString text = QString::fromUtf8(run.out);
  // The line end and two spaces tie the name to the start of a row, and the space after it ends
  // the name. Without that last space the row of "reports" would also satisfy the search for
  // "report".
  for (const char* command : kCommands)
    EXPECT_TRUE(text.contains(QStringLiteral("\n  %1 ").arg(QLatin1String(command)))) << command;
}

// The help speaks Polish as every message does: the headings, what each
// command and option does and the names of their values; only the names of
// commands, options and the values they take stay as they are.
TEST(CommandLine, TheHelpIsPolish) {
  // The match is case-sensitive and takes whole words: a value called OUTPUT is refused, while the
  // option --output passes. Without the Unicode properties option a Polish letter is no word
  // character for \b, so "or" standing right beside one would count as a word.
  static const QRegularExpression english(
      QStringLiteral("\\b(Usage|Options|Arguments|Commands|the|of|or|and|with|show|shows|print|prints|write|writes|"
                     "FILE|TEXT|PATH|TABLE|ADDRESS|KIND|CODE|PROVINCE|YYYY-MM-DD|CHOICE|OUTPUT|COMMAND)\\b"));
  // The tool's own help and that of sync come first, as neither is covered by kCommands, which is
  // appended below.
  QList<QStringList> calls{{QStringLiteral("--help")}, {QStringLiteral("sync"), QStringLiteral("--help")}};
  for (const char* command : kCommands) calls.append({QLatin1String(command), QStringLiteral("--help")});
  for (const QStringList& call : calls) {
    SCOPED_TRACE(call.join(QLatin1Char(' ')).toStdString());
    const CliRun run = runCli(call);
    EXPECT_EQ(run.status, 0);
    const QString text = QString::fromUtf8(run.out);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Użycie: orbanta-cli "))) << text.toStdString();
    // Only the first English word is found and reported; after it is translated, a further one may
    // show up in the next run.
    const QRegularExpressionMatch found = english.match(text);
    EXPECT_FALSE(found.hasMatch()) << "\"" << found.captured().toStdString() << "\" in\n" << text.toStdString();
  }
  const QString tool = QString::fromUtf8(runCli({QStringLiteral("--help")}).out);
  EXPECT_TRUE(tool.contains(QStringLiteral("\nPolecenia:\n"))) << tool.toStdString();
  EXPECT_TRUE(tool.contains(QStringLiteral("\nKod wyjścia: 0"))) << tool.toStdString();
  const QString parse = QString::fromUtf8(runCli({QStringLiteral("parse"), QStringLiteral("--help")}).out);
  EXPECT_TRUE(parse.contains(QStringLiteral("\nArgumenty:\n  PLIK...   "))) << parse.toStdString();
}

TEST(CommandLine, AnUnknownOptionIsRefusedByEveryCommand) {
  for (const char* command : kCommands) {
    // The forms cover a long name, a long name with a value, a single letter, and a letter bundled
    // behind the valid -h. In "-hk" the known letter must not win: status 2 and an empty standard
    // output show that no help was printed.
    for (const char* option : {"--kolor", "--kolor=czerwony", "-k", "-hk"}) {
      const QString arg = QLatin1String(option);
      SCOPED_TRACE(std::string(command) + " " + option);
      const CliRun run = runCli({QLatin1String(command), arg});
      EXPECT_EQ(run.status, 2);
      EXPECT_TRUE(run.out.isEmpty());
      // The two-argument arg() fills both %1 with the command and %2 with the argument exactly as
      // typed, so "--kolor=czerwony" is quoted with its value. The usage line must follow the
      // message directly.
      EXPECT_TRUE(run.err.contains(QStringLiteral("orbanta-cli %1: nieznana opcja „%2”\nUżycie: orbanta-cli %1 ")
                                       .arg(QLatin1String(command), arg)))
          << run.err.toStdString();
    }
  }
  // A flag given a value is no option of the command either.
  for (const QStringList& call : {QStringList{QStringLiteral("history"), QStringLiteral("--mixups=tak")},
                                  QStringList{QStringLiteral("reports"), QStringLiteral("--all-results=1")}}) {
    const CliRun run = runCli(call);
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.err.contains(QStringLiteral("nieznana opcja „%1”").arg(call[1]))) << run.err.toStdString();
  }
}

// The usage after a wrong call names the values as the help does, Polish letters included.
TEST(CommandLine, TheUsageAfterAWrongCallKeepsItsPolishLetters) {
  // These three take --wojewodztwo, whose value name has a Polish letter while the option itself
  // is plain ASCII. The wrong option is used just to get the usage onto standard error.
  for (const char* command : {"stats", "reports", "referrals"}) {
    SCOPED_TRACE(command);
    const CliRun run = runCli({QLatin1String(command), QStringLiteral("--kolor")});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.err.contains(QStringLiteral("[--wojewodztwo WOJEWÓDZTWO]"))) << run.err.toStdString();
    const QString help = QString::fromUtf8(runCli({QLatin1String(command), QStringLiteral("--help")}).out);
    EXPECT_TRUE(help.contains(QStringLiteral("WOJEWÓDZTWO"))) << help.toStdString();
  }
}

TEST(CommandLine, AnOptionGivenTwiceIsRefusedButTheSystemMayBeRepeated) {
  TestEnvironment env;
  // No file is ever made at this path. The refused calls must leave it that way, and the accepted
  // ones at the end need it to be missing.
  const QString db = env.root() + QStringLiteral("/brak.sqlite");
  // The rows mix the spellings "--x value" and "--x=value", flags and options with a value. Equal
  // values are refused like different ones (--pesel 85 twice, --by plec then szkola), and the two
  // need not be neighbours: --all-results has --output between its two uses.
  const struct {
    QStringList call;
    const char* option;
  } cases[] = {
      {{QStringLiteral("import"), QStringLiteral("--database"), db, QStringLiteral("--database=") + db, env.root()},
       "--database"},
      {{QStringLiteral("export"), QStringLiteral("--format=csv"), QStringLiteral("--format"), QStringLiteral("csv"),
        QStringLiteral("person")},
       "--format"},
      {{QStringLiteral("history"), QStringLiteral("--mixups"), QStringLiteral("--mixups")}, "--mixups"},
      {{QStringLiteral("search"), QStringLiteral("--pesel"), QStringLiteral("85"), QStringLiteral("--pesel"),
        QStringLiteral("85")},
       "--pesel"},
      {{QStringLiteral("report"), QStringLiteral("--id"), QStringLiteral("A"), QStringLiteral("--id=B")}, "--id"},
      {{QStringLiteral("reports"), QStringLiteral("--all-results"), QStringLiteral("--output"), QStringLiteral("a.pdf"),
        QStringLiteral("--all-results")},
       "--all-results"},
      {{QStringLiteral("referrals"), QStringLiteral("--od=2005-01-01"), QStringLiteral("--od=2005-01-01")}, "--od"},
      {{QStringLiteral("stats"), QStringLiteral("--by"), QStringLiteral("plec"), QStringLiteral("--by=szkola")},
       "--by"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call.join(QLatin1Char(' ')).toStdString());
    const CliRun run = runCli(c.call);
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.contains(QStringLiteral("orbanta-cli %1: opcja %2 podana dwa razy\nUżycie: orbanta-cli %1 ")
                                     .arg(c.call.first(), QLatin1String(c.option))))
        << run.err.toStdString();
  }
  // The import row names this path, so the refusal has to come before a database is created there.
  EXPECT_FALSE(QFileInfo::exists(db));

  // --system repeated is read as it is: the call goes on to the database, which is missing.
  for (const char* command : {"referrals", "reports"}) {
    // Both a second system and the same one again are given: hearing, speech, hearing. The status
    // is 2 here as well, but for the missing database, so only the messages tell this outcome from
    // a refused repetition.
    const CliRun run =
        runCli({QLatin1String(command), QStringLiteral("--database"), db, QStringLiteral("--system"),
                QStringLiteral("hearing"), QStringLiteral("--system=speech"), QStringLiteral("--system"),
                QStringLiteral("hearing"), QStringLiteral("--output"), env.root() + QStringLiteral("/x.pdf")});
    EXPECT_EQ(run.status, 2) << command;
    EXPECT_FALSE(run.err.contains(QStringLiteral("dwa razy"))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("nie ma takiego pliku"))) << run.err.toStdString();
  }
}

// After "--" every argument is a name, even one that starts with "-" or
// looks like an option of the command.
TEST(CommandLine, TwoDashesEndTheOptions) {
  TestEnvironment env;
  const QString db = env.root() + QStringLiteral("/orbanta.sqlite");
  // The name works as a test only when given relative to the working folder: an absolute path
  // would not start with a dash and could never be taken for an option.
  const QString name = QStringLiteral("-wynik.txt");
  lines::writeResultFile(env.root() + QLatin1Char('/') + name,
                         lines::vision(QStringLiteral("Ewa"), QStringLiteral("Nowak"), QStringLiteral("90020254321")));
  CliOptions here;
  here.workingDirectory = env.root();

  // Without "--" the same name is read as an option, and the call must fail before a database
  // appears. The import after it differs by the "--" alone, so its success is due to that.
  const CliRun refused = runCli({QStringLiteral("import"), QStringLiteral("--database"), db, name}, here);
  EXPECT_EQ(refused.status, 2);
  EXPECT_TRUE(refused.err.contains(QStringLiteral("nieznana opcja „-wynik.txt”"))) << refused.err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(db));

  const CliRun imported =
      runCli({QStringLiteral("import"), QStringLiteral("--database"), db, QStringLiteral("--"), name}, here);
  EXPECT_EQ(imported.status, 0) << imported.err.toStdString();
  EXPECT_TRUE(QString::fromUtf8(imported.out).startsWith(QStringLiteral("Liczba poprawnie wprowadzonych danych: 1,")))
      << imported.out.toStdString();
  // The import takes a file it has read out of the folder, which also shows that the right file
  // was found under this name.
  EXPECT_FALSE(QFileInfo::exists(env.root() + QLatin1Char('/') + name));

  // Each argument must fail as a name, not as an option: export looks for a table called
  // "-person", while search and history accept no names at all. Even "--help" after "--" prints no
  // help and ends with status 2.
  const struct {
    QStringList call;
    const char16_t* message;
  } names[] = {
      {{QStringLiteral("export"), QStringLiteral("--database"), db, QStringLiteral("--"), QStringLiteral("-person")},
       u"orbanta-cli export: nieznana tabela „-person”"},
      {{QStringLiteral("search"), QStringLiteral("--database"), db, QStringLiteral("--"), QStringLiteral("--pesel")},
       u"orbanta-cli search: nieoczekiwany argument „--pesel”"},
      {{QStringLiteral("history"), QStringLiteral("--"), QStringLiteral("--help")},
       u"orbanta-cli history: nieoczekiwany argument „--help”"},
  };
  for (const auto& c : names) {
    SCOPED_TRACE(c.call.join(QLatin1Char(' ')).toStdString());
    const CliRun run = runCli(c.call, here);
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.err.contains(QString::fromUtf16(c.message))) << run.err.toStdString();
  }
}

}  // namespace
