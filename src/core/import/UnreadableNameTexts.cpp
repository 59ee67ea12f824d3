/*
 * Words what is told of files with unreadable names, singly or for a whole import.
 */
#include "import/UnreadableNameTexts.h"

#include "import/ImportNotices.h"

QString unreadableNameFault() {
  return QStringLiteral("nazwy tego pliku nie da się odczytać (nie jest zapisana w UTF-8), więc nie można go otworzyć");
}

QString unreadableNameReason() {
  return unreadableNameFault() +
         QStringLiteral("; nie zaimportowano go, pozostaje na miejscu (zmień jego nazwę, aby go zaimportować)");
}

QString unreadableNamesSummaryLine(qsizetype count) {
  // An empty text lets the caller leave the line out.
  if (count == 0) return {};
  return QStringLiteral("Liczba plików pominiętych, bo ich nazw nie da się odczytać: %1").arg(count);
}

QString unreadableNamesText(const QStringList& paths) {
  if (paths.isEmpty()) return {};
  // The names go in last, so a "%1" or "%2" inside a file name is not taken for a place to fill.
  return QStringLiteral(
             "Nazw tych plików nie da się odczytać (nie są zapisane w UTF-8), więc nie można ich otworzyć; nie "
             "zaimportowano ich, pozostają na miejscu (liczba: %1). Zmień ich nazwy, aby je zaimportować.\n\n%2")
      .arg(paths.size())
      .arg(notices::someFileNames(paths));
}
