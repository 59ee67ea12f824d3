/*
 * Runs the command line program to its end and hands back its exit status and both output streams;
 * a failed start or a run over a minute is a test failure and leaves the status at -1.
 */
#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>

// One run of the built orbanta-cli.
struct CliRun {
  int status = -1;
  QByteArray out;
  QString err;
};

inline CliRun runCli(const QStringList& args) {
  QProcess p;
  p.start(QStringLiteral(ORBANTA_CLI_PATH), args);
  CliRun run;
  if (!p.waitForFinished(60000)) {
    p.kill();
    p.waitForFinished();
    ADD_FAILURE() << "orbanta-cli did not finish";
    return run;
  }
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  run.status = p.exitCode();
  run.out = p.readAllStandardOutput();
  run.err = QString::fromUtf8(p.readAllStandardError());
  return run;
}
