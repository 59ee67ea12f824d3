#pragma once

#include <QCommandLineOption>
#include <QIODevice>
#include <QString>
#include <functional>

#include "CommandLine.h"
#include "reports/OutputTarget.h"

namespace sheets {
class Workbook;
}

// Where a table goes: standard output (CSV, for programs and pipes; "-" as
// the file's name names it too) or a file, CSV or a spreadsheet (XLSX) with
// typed cells.

enum class OutputFormat { Csv, Xlsx };

struct OutputChoice {
  QString path;  // empty: standard output; "-": a spreadsheet to standard output
  OutputFormat format = OutputFormat::Csv;
};

inline constexpr const char* kOutputUsage = "[--output PLIK.csv|PLIK.xlsx|-] [--format csv|xlsx]";

// "--output FILE" and "--format csv|xlsx" of the commands that write a table.
class OutputOptions {
 public:
  explicit OutputOptions(CommandLine& line);
  // The format is the one named, else the file name's (".xlsx": a
  // spreadsheet), else CSV. Without --output a table goes to standard
  // output as CSV; "--output -" sends it there too, a spreadsheet when
  // "--format xlsx" asks for one. False with the reason in *error.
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

// Writes the spreadsheet to the chosen file or standard output, as writeDocument does.
bool saveSpreadsheet(sheets::Workbook& book, const OutputChoice& choice, const QString& databasePath, QString* error);

// "-" as the name of an output file: standard output, as other tools take it.
bool isStandardOutputName(const QString& path);

// Why a document (a PDF, a spreadsheet) may not be written at `target`, to
// be told before a long run: what reports::outputRefusal says of a file,
// and for "-" a terminal on standard output, which shows no PDF or
// spreadsheet. Empty when it may.
QString documentRefusal(const reports::OutputTarget& target);

// Writes a document by `write` (at the target it is given, as
// reports::writeDocumentFile does) to the file `target` names, or for "-"
// into a temporary file first and then, whole, to standard output (a pipe,
// a redirection). False with the reason in *error.
bool writeDocument(const reports::OutputTarget& target,
                   const std::function<bool(const reports::OutputTarget&, QString*)>& write, QString* error);
