/*
 * Import tests derive from the fixture, write result files into its folder and run imports through
 * `db`. They then check the stored rows through `raw`, a second connection to the same database
 * file. The record maker stands in for the normal one to make an import run out of memory at a
 * chosen record.
 */
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <new>

#include "ResultLines.h"
#include "core/db/RawDb.h"
#include "db/DbConnection.h"
#include "import/ImportOneFile.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"

// A connection to a fresh database, a results folder and the boxes shown.
class ImportFixture : public ::testing::Test {
 public:
  QString file(const QString& name) const { return results + QLatin1Char('/') + name; }
  QString write(const QString& name, const QString& line, QDate date = QDate(2005, 3, 7)) {
    lines::writeResultFile(file(name), line, date);
    return file(name);
  }
  QString writeBytes(const QString& name, const QByteArray& bytes) {
    TestEnvironment::writeFile(file(name), bytes);
    return file(name);
  }
  bool exists(const QString& name) const { return QFile::exists(file(name)); }
  int rows(const char* table) {
    // The table name is pasted into the SQL because a placeholder cannot stand for an identifier.
    return raw.value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt();
  }
  // Everything in the four tables, to show a failure changed nothing.
  QString everything() {
    QString out;
    for (const char* table : {"person", "audimo", "visimo", "fonimo"})
      for (const QVariantList& row : raw.rows(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(table)))) {
        // The separator keeps values apart: 1, 23 and 12, 3 would otherwise both read 123.
        for (const QVariant& v : row) out += v.toString() + QLatin1Char('|');
        out += QLatin1Char('\n');
      }
    return out;
  }

  // Declaration order matters: `results` and `dbPath` are built from `env`, and both connections
  // from `dbPath`.
  TestEnvironment env;
  QString results = env.makeDir(QStringLiteral("wyniki"));
  QString dbPath = env.root() + QStringLiteral("/orbanta.sqlite");
  DbConnection db{dbPath, 50};
  RawDb raw{dbPath};
  ScriptedDialogs dialogs;
};

// Records whose creation fails from the `failAt`-th one on (0: the person).
class FailingRecords : public RecordMaker {
 public:
  explicit FailingRecords(int failAt) : failAt_(failAt) {}
  std::unique_ptr<TPerson> person() override {
    step();
    return RecordMaker::person();
  }
  std::unique_ptr<TAudimo> audimo() override {
    step();
    return RecordMaker::audimo();
  }
  std::unique_ptr<TVisimo> visimo() override {
    step();
    return RecordMaker::visimo();
  }
  std::unique_ptr<TFonimo> fonimo() override {
    step();
    return RecordMaker::fonimo();
  }

 private:
  void step() {
    // The count rises even when it throws, so later calls fail too. With failAt 1, the first call
    // passes (0 >= 1 is false) and the second throws.
    if (made_++ >= failAt_) throw std::bad_alloc();
  }
  int failAt_;
  int made_ = 0;
};
