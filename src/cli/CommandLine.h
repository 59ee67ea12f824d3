#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "Commands.h"

// One command's arguments read by a QCommandLineParser of its own: the
// options it takes, "-h"/"--help" showing them, and "--" ending them. The
// help and a wrong call are told in Polish, as the program's windows speak;
// a wrong call is followed by the command's usage.
class CommandLine {
 public:
  enum class Repeat { Refused, Allowed };

  // `usage`: the lines shown after "Użycie: orbanta-cli " when a call is wrong.
  CommandLine(const Command& command, QStringList usage);

  // Adds an option of the command. One refused when given twice unless
  // allowed; `missingValue` replaces the common "needs a value" text.
  void addOption(const QCommandLineOption& option, Repeat repeat = Repeat::Refused, const QString& missingValue = {});
  // Names an argument after the options, for the help.
  void addArgument(const QString& syntax, const QString& description);

  // Reads the arguments after the command's name. Answers the exit status
  // when the command ends here (0 after the help, 2 after telling a wrong
  // call: an unknown option, a missing value, an option given twice), and
  // nothing when it is to run. Called once, after the options are added.
  std::optional<int> parse(const QStringList& args);

  // What was read, once parsed.
  const QCommandLineParser& parser() const { return parser_; }
  QStringList positionalArguments() const { return parser_.positionalArguments(); }

  // Tells a wrong call (when `error` is not empty) and the usage on
  // standard error; answers 2.
  int wrongCall(const QString& error) const;

  // The text of "COMMAND --help".
  QString helpText() const;

 private:
  struct Entry {
    QCommandLineOption option;
    Repeat repeat;
    QString missingValue;
  };
  struct Argument {
    QString syntax;
    QString description;
  };

  const Entry* find(const QString& name) const;
  QString firstFault(const QStringList& args, bool* inLetters) const;
  QString repeatedOption() const;

  const Command& command_;
  QStringList usage_;
  QCommandLineParser parser_;
  QCommandLineOption help_;
  QList<Entry> entries_;
  QList<Argument> arguments_;
};
