#pragma once

#include <QStringList>

// Subcommands of orbanta-cli; each takes the arguments after its name and
// answers the process exit status.
int runParse(const QStringList& args);
int runImport(const QStringList& args);
int runExport(const QStringList& args);
int runHistory(const QStringList& args);
int runSearch(const QStringList& args);
int runReport(const QStringList& args);
int runReports(const QStringList& args);
int runReferrals(const QStringList& args);
int runStats(const QStringList& args);
