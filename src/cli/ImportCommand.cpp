#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTextStream>

#include "CliTexts.h"
#include "CommandLine.h"
#include "Commands.h"
#include "DatabaseOption.h"
#include "Output.h"
#include "db/DbConnection.h"
#include "db/DbError.h"
#include "import/ArchiveCleanup.h"
#include "import/BatchImport.h"
#include "import/UnreadableNameTexts.h"
#include "results/UnreadableNames.h"

// orbanta-cli import [--database FILE] PATH...: imports result files like the
// batch import of the main window. Each PATH is a file, or a folder whose
// *.txt files are taken sorted by name. Every message the program would show
// in a box goes to standard error as "<file>: <message>"; the summary goes to
// standard output. Exit status 0 when every file was dealt with and none was
// bad, 1 when some were bad or the batch stopped before some, 2
// for a wrong call or a database that cannot be opened.

namespace {

enum Status { kAllImported = 0, kSomeBad = 1, kWrongCall = 2 };

// The boxes the window would show become lines on standard error naming
// the file in hand.
class ConsoleLines {
 public:
  QString currentFile;

  void print(const QString& text) const {
    printError(printable(QDir::toNativeSeparators(currentFile)) + QStringLiteral(": ") + printable(text));
  }
};

// Names the files left for their names, prints the summary and answers the exit status.
int report(const BatchCounts& counts, const QStringList& unreadableNames, ConsoleLines& console) {
  for (const QString& path : unreadableNames) {
    console.currentFile = path;
    console.print(unreadableNameReason());
  }
  QString summary = importSummaryText(counts);
  if (!unreadableNames.isEmpty()) summary += QLatin1Char('\n') + unreadableNamesSummaryLine(unreadableNames.size());
  if (!writeStandardOutput((summary + QLatin1Char('\n')).toUtf8())) {
    printError(QStringLiteral("orbanta-cli import: ") + clitext::standardOutputFailed());
    return kSomeBad;
  }
  // A batch that stopped before some files did not import them all.
  return counts.bad > 0 || counts.waiting > 0 || !unreadableNames.isEmpty() ? kSomeBad : kAllImported;
}

}  // namespace

int runImport(const Command& command, const QStringList& args) {
  CommandLine line(command, {QStringLiteral("import [--database PLIK] ŚCIEŻKA...")});
  const DatabaseOption databaseOption(line);
  line.addArgument(QStringLiteral("ŚCIEŻKA..."),
                   QStringLiteral("pliki wyników albo foldery, z których brane są pliki *.txt"));
  if (const std::optional<int> end = line.parse(args)) return *end;
  QString database, error;
  if (!databaseOption.read(&database, &error)) return line.wrongCall(error);
  const QStringList paths = line.positionalArguments();
  if (paths.isEmpty()) return line.wrongCall(QStringLiteral("nie podano pliku ani folderu"));

  QStringList files;
  QStringList unreadableNames;
  QSet<QString> seen;  // a file named twice (alone and in its folder) is imported once
  const QDir here = QDir::current();
  const auto add = [&](const QString& file) {
    const QString key = QDir::cleanPath(here.absoluteFilePath(file));
    if (!seen.contains(key)) {
      seen.insert(key);
      files << file;
    }
  };
  for (const QString& path : paths) {
    const QFileInfo info(path);
    if (info.isDir()) {
      // An empty list from a folder that cannot be read would look like nothing to do.
      if (!info.isReadable() || !info.isExecutable())
        return line.wrongCall(QStringLiteral("nie można odczytać folderu: %1").arg(printable(path)));
      for (const QString& file : resultFilesIn(path)) add(file);
      // Left out of the list above: named and counted below, never passed over in silence.
      unreadableNames << resultFilesWithUnreadableNames(path);
    } else if (info.exists()) {
      add(path);
    } else if (path.contains(QChar::ReplacementCharacter)) {
      // The system gave a name that is not UTF-8, and it reached here changed.
      return line.wrongCall(printable(path) + QStringLiteral(": ") + unreadableNameReason());
    } else {
      return line.wrongCall(QStringLiteral("nie ma takiego pliku ani folderu: %1").arg(printable(path)));
    }
  }

  // A script would rather wait for another import's commit than fail.
  const std::unique_ptr<DbConnection> db = openDatabase(database, "import", DbConnection::kWriterWaitMs);
  if (!db) return kWrongCall;

  ConsoleLines console;
  BatchHooks hooks;
  // A box is shown after the commit before it, whose notices name other files.
  QString started;
  hooks.starting = [&](const QString& path) { console.currentFile = started = path; };
  hooks.box = [&](BoxKind, const QString& text) {
    console.currentFile = started;
    console.print(text);
  };
  hooks.storeFailed = [&](const QString& path, const QString& reason) {
    console.currentFile = path;
    if (!reason.isEmpty()) console.print(reason);
  };
  hooks.unreadable = [&](const QString& path, const QString& reason) {
    console.currentFile = path;
    console.print(reason);
  };
  hooks.notice = [&](const QString& path, const QString& text) {
    console.currentFile = path;
    console.print(text);
  };
  BatchCounts counts;
  try {
    counts = importBatch(*db, files, hooks);
  } catch (const DbError& e) {
    QTextStream(stderr) << "orbanta-cli import: " << e.message() << '\n';
    return kWrongCall;
  }

  return report(counts, unreadableNames, console);
}
