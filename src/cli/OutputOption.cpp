/*
 * Turns the output options of a command into a path and a format, then delivers a CSV table,
 * spreadsheet or PDF to a file or to standard output. OutputOptions::read settles the choice once
 * the command line is parsed, and an empty path from there on means CSV on standard output, while
 * "-" remains only for a spreadsheet. The refusal functions can be asked before any work is done.
 * CSV goes through writeCsvOutput as a stream, whereas documents go through writeDocument, which
 * hands a real file path to the writer it is given.
 */
#include "OutputOption.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <cstdio>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

#include "CliTexts.h"
#include "Output.h"
#include "reports/PagePainter.h"
#include "results/SystemErrorText.h"
#include "sheets/Workbook.h"

namespace {

reports::DocumentKind kindOf(OutputFormat format) {
  return format == OutputFormat::Xlsx ? reports::DocumentKind::Xlsx : reports::DocumentKind::Csv;
}

}  // namespace

// Both options must be registered before the line is parsed, so this object is built first. It
// keeps a reference to `line`, which has to outlive it.
OutputOptions::OutputOptions(CommandLine& line)
    : line_(line),
      output_(QStringLiteral("output"),
              QStringLiteral("zapisuje plik: arkusz z typami komórek, gdy nazwa kończy się na .xlsx, a w innym razie "
                             "CSV; - to standardowe wyjście; bez tej opcji CSV idzie na standardowe wyjście"),
              QStringLiteral("PLIK")),
      format_(QStringLiteral("format"), QStringLiteral("csv albo xlsx, gdy nazwa pliku nie wybiera"),
              QStringLiteral("csv|xlsx")) {
  line.addOption(output_);
  line.addOption(format_);
}

// Call it after a successful parse. On false, `choice` may already be partly filled and should not
// be used.
bool OutputOptions::read(OutputChoice* choice, QString* error) const {
  const QCommandLineParser& parser = line_.parser();
  const bool hasOutput = parser.isSet(output_), hasFormat = parser.isSet(format_);
  choice->path = parser.value(output_);
  const QString format = parser.value(format_);
  // An empty name given explicitly is refused here, since an empty path would otherwise pass for a
  // missing --output and send the table to standard output.
  if (hasOutput && choice->path.isEmpty()) {
    *error = QStringLiteral("opcja --output wymaga nazwy pliku");
    return false;
  }
  const bool toStandardOutput = isStandardOutputName(choice->path);
  // A named format wins over the file name: "--output a.xlsx --format csv" gives CSV in a.xlsx.
  if (hasFormat) {
    if (format == QLatin1String("xlsx")) {
      choice->format = OutputFormat::Xlsx;
    } else if (format == QLatin1String("csv")) {
      choice->format = OutputFormat::Csv;
    } else {
      *error = QStringLiteral("nieznany format „%1” (csv albo xlsx)").arg(format);
      return false;
    }
  } else {
    // The ending is compared without regard to case, so "Wyniki.XLSX" is a spreadsheet; "-" has no
    // such ending and gives CSV.
    choice->format =
        choice->path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive) ? OutputFormat::Xlsx : OutputFormat::Csv;
  }
  // Reached by "--format xlsx" without --output. With "--output -" the path is not empty, so the
  // same format passes.
  if (choice->format == OutputFormat::Xlsx && choice->path.isEmpty()) {
    *error = QStringLiteral(
        "arkusz XLSX zapisuje się do pliku (--output PLIK.xlsx) albo, z --output -, do potoku; na wyjście idzie CSV");
    return false;
  }
  // CSV on standard output is written as without --output.
  if (toStandardOutput && choice->format == OutputFormat::Csv) choice->path.clear();
  return true;
}

QString outputFileRefusal(const OutputChoice& choice, const QString& databasePath) {
  if (choice.path.isEmpty()) return {};
  return documentRefusal({choice.path, kindOf(choice.format), databasePath});
}

bool saveSpreadsheet(sheets::Workbook& book, const OutputChoice& choice, const QString& databasePath, QString* error) {
  return writeDocument(
      {choice.path, reports::DocumentKind::Xlsx, databasePath},
      [&book](const reports::OutputTarget& target, QString* why) { return book.save(target, why); }, error);
}

bool isStandardOutputName(const QString& path) { return path == QLatin1String("-"); }

namespace {

bool standardOutputIsTerminal() {
#ifdef Q_OS_WIN
  return _isatty(_fileno(stdout)) != 0;
#else
  return isatty(fileno(stdout)) != 0;
#endif
}

// The file's content, a piece at a time, on standard output.
bool copyToStandardOutput(const QString& path, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    *error = QStringLiteral("Nie można odczytać pliku tymczasowego: %1").arg(systemerror::polish(file.errorString()));
    return false;
  }
  constexpr qint64 kPiece = 1 << 20;
  // Memory use stays at one piece: a file of 2.5 MiB goes out as 1 MiB, 1 MiB and 0.5 MiB.
  while (!file.atEnd()) {
    const QByteArray piece = file.read(kPiece);
    // An empty piece before the end of the file means the read failed, which is how the message
    // below tells a read error from a write error.
    if (piece.isEmpty() || !writeStandardOutput(piece)) {
      *error =
          piece.isEmpty()
              ? QStringLiteral("Nie można odczytać pliku tymczasowego: %1").arg(systemerror::polish(file.errorString()))
              : clitext::standardOutputFailed();
      return false;
    }
  }
  return true;
}

}  // namespace

QString documentRefusal(const reports::OutputTarget& target) {
  if (!isStandardOutputName(target.path)) return reports::outputRefusal(target);
  // CSV is readable text, so only the other kinds are refused on a terminal.
  if (target.kind == reports::DocumentKind::Csv || !standardOutputIsTerminal()) return {};
  return QStringLiteral(
             "%1 nie trafia na terminal: skieruj standardowe wyjście do pliku albo programu (> PLIK, "
             "| PROGRAM) albo podaj nazwę pliku po --output")
      .arg(target.kind == reports::DocumentKind::Pdf ? QStringLiteral("Plik PDF") : QStringLiteral("Arkusz XLSX"));
}

bool writeDocument(const reports::OutputTarget& target,
                   const std::function<bool(const reports::OutputTarget&, QString*)>& write, QString* error) {
  if (!isStandardOutputName(target.path)) return write(target, error);
  // Asked again here, so the rule holds even when the caller did not ask beforehand.
  if (const QString refusal = documentRefusal(target); !refusal.isEmpty()) {
    *error = refusal;
    return false;
  }
  // Made whole first, so that a failure leaves no half document in the pipe.
  const QTemporaryDir made;
  if (!made.isValid()) {
    *error = QStringLiteral("Nie można utworzyć folderu tymczasowego: %1").arg(made.errorString());
    return false;
  }
  const QString path = made.filePath(QStringLiteral("dokument"));
  // The copy runs only if the write succeeded, and must end before `made` goes out of scope, which
  // deletes the folder. The kind travels in the target because the temporary name has no ending to
  // show it.
  return write({path, target.kind, target.databasePath}, error) && copyToStandardOutput(path, error);
}

bool writeCsvOutput(const OutputChoice& choice, const QString& databasePath,
                    const std::function<bool(QIODevice&)>& write, QString* error) {
  // "-" is not tested here: read has already turned it into an empty path for CSV.
  if (choice.path.isEmpty()) {
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly) || !write(out) || !out.flush()) {
      out.flush();
      *error = clitext::standardOutputFailed();
      return false;
    }
    return true;
  }
  // Made beside in a temporary file first, so a large table is never held
  // and the chosen file is replaced only when the table is whole.
  QTemporaryFile made;
  if (!made.open()) {
    *error = QStringLiteral("Nie można utworzyć pliku tymczasowego: %1").arg(systemerror::polish(made.errorString()));
    return false;
  }
  // Flushing brings a late write error, such as a full disk, to light before the chosen file is
  // touched.
  if (!write(made) || !made.flush()) {
    *error = QStringLiteral("Nie można zapisać pliku tymczasowego: %1").arg(systemerror::polish(made.errorString()));
    return false;
  }
  return reports::writeDocumentFile(made, {choice.path, reports::DocumentKind::Csv, databasePath}, error);
}
