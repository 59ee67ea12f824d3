#pragma once

#include <QCommandLineOption>
#include <QIODevice>
#include <QString>
#include <functional>

#include "CommandLine.h"

// Where a table goes: standard output (always CSV, for programs and pipes)
// or a file, CSV or a spreadsheet (XLSX) with typed cells.

enum class OutputFormat { Csv, Xlsx };

struct OutputChoice {
  QString path;  // empty: standard output
  OutputFormat format = OutputFormat::Csv;
};

inline constexpr const char* kOutputUsage = "[--output FILE.csv|FILE.xlsx] [--format csv|xlsx]";

// "--output FILE" and "--format csv|xlsx" of the commands that write a table.
class OutputOptions {
 public:
  explicit OutputOptions(CommandLine& line);
  // The format is the one named, else the file name's (".xlsx": a
  // spreadsheet), else CSV. A spreadsheet needs a file: standard output
  // stays CSV. False with the reason in *error.
  bool read(OutputChoice* choice, QString* error) const;

 private:
  const CommandLine& line_;
  QCommandLineOption output_;
  QCommandLineOption format_;
};

// Writes CSV, made by `write` into the device it is given, to standard
// output or to the chosen file. A file is written whole or not at all, never
// over the database or a file that is not the program's CSV. False with
// the reason in *error. DbError thrown by `write` passes through.
bool writeCsvOutput(const OutputChoice& choice, const QString& databasePath,
                    const std::function<bool(QIODevice&)>& write, QString* error);

// Why the chosen file may not be written, to be told before a long run; empty when it may.
QString outputFileRefusal(const OutputChoice& choice, const QString& databasePath);
