/*
 * Builds the Polish fault phrases without printing them; CommandLine::wrongCall() adds the
 * program's name and the line end. Option names go in as they come, so callers pass them with
 * their dashes.
 */
#include "CliTexts.h"

namespace clitext {

namespace {
// The finished text is inserted by a single arg() call, so a "%1" typed by the user stays as
// typed.
QString quoted(const QString& text) { return QStringLiteral("„%1”").arg(text); }
}  // namespace

QString unknownOption(const QString& option) { return QStringLiteral("nieznana opcja %1").arg(quoted(option)); }

QString unexpectedArgument(const QString& argument) {
  return QStringLiteral("nieoczekiwany argument %1").arg(quoted(argument));
}

QString needsValue(const QString& option) { return QStringLiteral("opcja %1 wymaga wartości").arg(option); }

QString givenTwice(const QString& option) { return QStringLiteral("opcja %1 podana dwa razy").arg(option); }

QString missingOption(const QString& option) { return QStringLiteral("brak opcji %1").arg(option); }

QString unknownSystem(const QString& name) {
  return QStringLiteral("nieznany system %1 (hearing, vision albo speech)").arg(quoted(name));
}

QString standardOutputFailed() { return QStringLiteral("nie można pisać na standardowe wyjście"); }

}  // namespace clitext
