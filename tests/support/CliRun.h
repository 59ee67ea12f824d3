#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <memory>

// Running the built orbanta-cli from a test (suites declared with
// orbanta_test(... CLI) know where it is).

struct CliOptions {
  QString workingDirectory;    // empty: the test's own
  QString standardOutputFile;  // empty: read back into CliRun::out
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  int timeoutMs = 120000;  // past this the run is killed and the test fails
};

struct CliRun {
  int status = -1;  // the exit code; -1 when it crashed or was killed
  QByteArray out;
  QString err;
};

// Starts orbanta-cli without waiting, for runs that must overlap.
inline std::unique_ptr<QProcess> startCli(const QStringList& args, const CliOptions& options = {}) {
  auto p = std::make_unique<QProcess>();
  if (!options.workingDirectory.isEmpty()) p->setWorkingDirectory(options.workingDirectory);
  if (!options.standardOutputFile.isEmpty()) p->setStandardOutputFile(options.standardOutputFile);
  p->setProcessEnvironment(options.environment);
  p->start(QStringLiteral(ORBANTA_CLI_PATH), args);
  return p;
}

// Waits for a started run; a run that does not end in time is killed and fails the test.
inline CliRun finishCli(QProcess& p, int timeoutMs = CliOptions{}.timeoutMs) {
  CliRun run;
  // waitForFinished() also answers false for a process that ended before it
  // was called, which a loaded Windows machine shows now and then.
  if (!p.waitForFinished(timeoutMs) && p.state() != QProcess::NotRunning) {
    p.kill();
    p.waitForFinished();
    ADD_FAILURE() << "orbanta-cli " << p.arguments().join(QLatin1Char(' ')).toStdString() << " did not finish";
  }
  if (p.error() == QProcess::FailedToStart)
    ADD_FAILURE() << "orbanta-cli did not start: " << p.errorString().toStdString();
  run.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  run.out = p.readAllStandardOutput();
  run.err = QString::fromUtf8(p.readAllStandardError());
  return run;
}

inline CliRun runCli(const QStringList& args, const CliOptions& options = {}) {
  const std::unique_ptr<QProcess> p = startCli(args, options);
  return finishCli(*p, options.timeoutMs);
}
