#pragma once

#include <QString>

// The phrases every command of orbanta-cli says alike, in Polish as the
// program's windows.
namespace clitext {

// Starts the usage line printed after a wrong call.
inline constexpr char kUsage[] = "Użycie: orbanta-cli ";

QString unknownOption(const QString& option);
QString unexpectedArgument(const QString& argument);
QString needsValue(const QString& option);
QString givenTwice(const QString& option);
QString missingOption(const QString& option);
QString unknownSystem(const QString& name);
QString standardOutputFailed();

}  // namespace clitext
