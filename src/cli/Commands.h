#pragma once

#include <QStringList>

// Subcommands of orbanta-cli, as main's table lists them.
struct Command {
  const char* name;
  // The first line up to two spaces: the synopsis; after them and on the next
  // lines: what the command does. Shown by the tool's help and the command's.
  const char* usage;
  // Takes the arguments after the command's name; answers the exit status.
  int (*run)(const Command& command, const QStringList& args);
};

int runParse(const Command& command, const QStringList& args);
int runImport(const Command& command, const QStringList& args);
int runExport(const Command& command, const QStringList& args);
int runHistory(const Command& command, const QStringList& args);
int runSearch(const Command& command, const QStringList& args);
int runReport(const Command& command, const QStringList& args);
int runReports(const Command& command, const QStringList& args);
int runLetters(const Command& command, const QStringList& args);
int runReferrals(const Command& command, const QStringList& args);
int runStats(const Command& command, const QStringList& args);
int runSync(const Command& command, const QStringList& args);
