#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

// Runs one of poppler's PDF tools (pdfinfo, pdftotext, pdftoppm; poppler-utils,
// which scripts/install-deps.sh installs) and answers its standard output; a
// tool missing or failing fails the test.
inline QByteArray runPdfTool(const char* tool, const QStringList& args) {
  const QString exe = QStandardPaths::findExecutable(QLatin1String(tool));
  if (exe.isEmpty()) {
    ADD_FAILURE() << tool << " is missing: scripts/install-deps.sh installs poppler-utils";
    return {};
  }
  QProcess p;
  p.start(exe, args);
  EXPECT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  return p.readAllStandardOutput();
}

// The same, its output read as UTF-8 text.
inline QString pdfToolText(const char* tool, const QStringList& args) {
  return QString::fromUtf8(runPdfTool(tool, args));
}
