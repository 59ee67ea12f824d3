#include "OutputOption.h"

#include <QFile>
#include <QTemporaryFile>
#include <cstdio>

#include "CliTexts.h"
#include "reports/PagePainter.h"
#include "results/SystemErrorText.h"

namespace {

reports::DocumentKind kindOf(OutputFormat format) {
  return format == OutputFormat::Xlsx ? reports::DocumentKind::Xlsx : reports::DocumentKind::Csv;
}

}  // namespace

OutputOptions::OutputOptions(CommandLine& line)
    : line_(line),
      output_(QStringLiteral("output"),
              QStringLiteral("write a file, a spreadsheet with typed cells when its name ends in .xlsx, else CSV; "
                             "without it CSV goes to standard output"),
              QStringLiteral("FILE")),
      format_(QStringLiteral("format"), QStringLiteral("csv or xlsx, where the file's name does not choose"),
              QStringLiteral("csv|xlsx")) {
  line.addOption(output_);
  line.addOption(format_);
}

bool OutputOptions::read(OutputChoice* choice, QString* error) const {
  const QCommandLineParser& parser = line_.parser();
  const bool hasOutput = parser.isSet(output_), hasFormat = parser.isSet(format_);
  choice->path = parser.value(output_);
  const QString format = parser.value(format_);
  if (hasOutput && choice->path.isEmpty()) {
    *error = QStringLiteral("opcja --output wymaga nazwy pliku");
    return false;
  }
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
    choice->format =
        choice->path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive) ? OutputFormat::Xlsx : OutputFormat::Csv;
  }
  if (choice->format == OutputFormat::Xlsx && choice->path.isEmpty()) {
    *error = QStringLiteral("arkusz XLSX zapisuje się do pliku (--output PLIK.xlsx); na wyjście idzie CSV");
    return false;
  }
  return true;
}

QString outputFileRefusal(const OutputChoice& choice, const QString& databasePath) {
  if (choice.path.isEmpty()) return {};
  return reports::outputRefusal({choice.path, kindOf(choice.format), databasePath});
}

bool writeCsvOutput(const OutputChoice& choice, const QString& databasePath,
                    const std::function<bool(QIODevice&)>& write, QString* error) {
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
  if (!write(made) || !made.flush()) {
    *error = QStringLiteral("Nie można zapisać pliku tymczasowego: %1").arg(systemerror::polish(made.errorString()));
    return false;
  }
  return reports::writeDocumentFile(made, {choice.path, reports::DocumentKind::Csv, databasePath}, error);
}
