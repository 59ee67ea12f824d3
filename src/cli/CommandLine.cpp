#include "CommandLine.h"

#include <QHash>
#include <QTextStream>
#include <cstdio>

#include "CliTexts.h"

namespace {

// The help's columns: names from the third, what they do from this one, lines up to the last.
constexpr qsizetype kDescriptionColumn = 38;
constexpr qsizetype kLineWidth = 120;

const char kEndOfOptions[] = "kończy opcje: dalej każdy argument jest nazwą pliku, także zaczynający się od -";

QString optionNames(const QCommandLineOption& option) {
  QStringList names;
  for (const QString& name : option.names())
    names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
  QString text = names.join(QStringLiteral(", "));
  if (!option.valueName().isEmpty()) text += QLatin1Char(' ') + option.valueName();
  return text;
}

// One row of the help: `name`, then `description` wrapped at word ends in its own column.
QString helpRow(const QString& name, const QString& description) {
  QString row = QStringLiteral("  ") + name;
  const QString indent(kDescriptionColumn, QLatin1Char(' '));
  if (row.size() >= kDescriptionColumn - 1) row += QLatin1Char('\n') + indent;
  row = row.leftJustified(kDescriptionColumn);
  qsizetype column = kDescriptionColumn;
  bool first = true;
  for (const QString& word : description.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    if (!first && column + 1 + word.size() > kLineWidth) {
      row += QLatin1Char('\n') + indent;
      column = kDescriptionColumn;
      first = true;
    }
    if (!first) {
      row += QLatin1Char(' ');
      ++column;
    }
    row += word;
    column += word.size();
    first = false;
  }
  return row + QLatin1Char('\n');
}

}  // namespace

CommandLine::CommandLine(const Command& command, QStringList usage)
    : command_(command),
      usage_(std::move(usage)),
      help_(QStringList{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("pokazuje ten tekst")) {
  // Options may come between the names, as they always could.
  parser_.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
  parser_.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
}

void CommandLine::addOption(const QCommandLineOption& option, Repeat repeat, const QString& missingValue) {
  parser_.addOption(option);
  entries_.append({option, repeat, missingValue});
}

void CommandLine::addArgument(const QString& syntax, const QString& description) {
  parser_.addPositionalArgument(syntax, description);
  arguments_.append({syntax, description});
}

std::optional<int> CommandLine::parse(const QStringList& args) {
  addOption(help_, Repeat::Allowed);  // last, so the help lists it after the command's own
  // The parser skips the first argument as the program's name.
  const bool parsed = parser_.parse(QStringList{QStringLiteral("orbanta-cli")} + args);
  bool inLetters = false;
  const QString fault = parsed ? QString() : firstFault(args, &inLetters);
  // "-hk" asks for no help: it is an unknown option, as it always was.
  if (parser_.isSet(help_) && !inLetters) {
    QTextStream(stdout) << helpText();
    return 0;
  }
  if (!parsed) return wrongCall(fault.isEmpty() ? parser_.errorText() : fault);
  if (const QString twice = repeatedOption(); !twice.isEmpty()) return wrongCall(clitext::givenTwice(twice));
  return std::nullopt;
}

const CommandLine::Entry* CommandLine::find(const QString& name) const {
  for (const Entry& e : entries_)
    if (e.option.names().contains(name)) return &e;
  return nullptr;
}

// The parser tells its faults in English: the first one, found again
// walking the arguments as the parser does, in Polish. *inLetters tells
// one in single letters after one dash.
QString CommandLine::firstFault(const QStringList& args, bool* inLetters) const {
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == QLatin1String("--")) break;
    if (!a.startsWith(QLatin1Char('-')) || a.size() == 1) continue;
    if (!a.startsWith(QLatin1String("--"))) {
      // Single letters, as "-h": each must be an option without a value.
      for (const QChar c : a.mid(1)) {
        const Entry* e = find(QString(c));
        if (e == nullptr || !e->option.valueName().isEmpty()) {
          *inLetters = true;
          return clitext::unknownOption(a);
        }
      }
      continue;
    }
    const QString name = a.mid(2).section(QLatin1Char('='), 0, 0);
    const bool withValue = a.contains(QLatin1Char('='));
    const Entry* e = name.size() > 1 ? find(name) : nullptr;
    if (e == nullptr || (e->option.valueName().isEmpty() && withValue)) return clitext::unknownOption(a);
    if (e->option.valueName().isEmpty() || withValue) continue;
    if (++i >= args.size())
      return e->missingValue.isEmpty() ? clitext::needsValue(QStringLiteral("--") + name) : e->missingValue;
  }
  return {};
}

// The first option given once more than it may be, by its long name.
QString CommandLine::repeatedOption() const {
  QHash<const Entry*, int> times;
  for (const QString& name : parser_.optionNames()) {
    const Entry* e = find(name);
    if (e == nullptr || e->repeat == Repeat::Allowed) continue;
    if (++times[e] > 1) return QStringLiteral("--") + e->option.names().constLast();
  }
  return {};
}

int CommandLine::wrongCall(const QString& error) const {
  QTextStream err(stderr);
  if (!error.isEmpty()) err << "orbanta-cli " << command_.name << ": " << error << '\n';
  for (const QString& line : usage_) err << clitext::kUsage << line << '\n';
  return 2;
}

QString CommandLine::helpText() const {
  QStringList lines = QString::fromUtf8(command_.usage).split(QLatin1Char('\n'));
  const QString first = lines.takeFirst();
  const qsizetype gap = first.indexOf(QLatin1String("  "));
  QString text = QString::fromUtf8(clitext::kUsage) + (gap < 0 ? first : first.left(gap)) + QStringLiteral("\n\n");
  if (gap >= 0) lines.prepend(first.mid(gap));
  for (const QString& line : lines) text += line.trimmed() + QLatin1Char('\n');
  text += QStringLiteral("\nOpcje:\n");
  for (const Entry& e : entries_) text += helpRow(optionNames(e.option), e.option.description());
  text += helpRow(QStringLiteral("--"), QString::fromUtf8(kEndOfOptions));
  if (!arguments_.isEmpty()) text += QStringLiteral("\nArgumenty:\n");
  for (const Argument& a : arguments_) text += helpRow(a.syntax, a.description);
  return text;
}
