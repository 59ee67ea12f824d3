/*
 * Gathers system names from repeated and comma-joined values of one option, then answers in the
 * fixed order of school::kSystems instead of the order typed.
 */
#include "SystemsOption.h"

#include "CliTexts.h"

SystemsOption::SystemsOption(CommandLine& line)
    : line_(line),
      option_(QStringLiteral("system"),
              QStringLiteral("system: hearing (słuch), vision (wzrok) albo speech (mowa); kilka powtórzonych albo "
                             "jako hearing,speech; bez tej opcji wszystkie trzy"),
              QStringLiteral("hearing|vision|speech")) {
  line.addOption(option_, CommandLine::Repeat::Allowed);
}

bool SystemsOption::read(QList<school::System>* systems, QString* error) const {
  QList<school::System> named;
  for (const QString& value : line_.parser().values(option_))
    for (const QString& name : value.split(QLatin1Char(','))) {
      const std::optional<school::System> s = school::systemOfKey(name.trimmed());
      if (!s) {
        *error = clitext::unknownSystem(name);
        return false;
      }
      if (!named.contains(*s)) named << *s;
    }
  // Reached only when every name is known, so a failed read leaves *systems as it was.
  // "speech,hearing,speech" puts speech and hearing in named, and the walk gives hearing, speech.
  systems->clear();
  for (const school::System s : school::kSystems)
    if (named.isEmpty() || named.contains(s)) *systems << s;
  return true;
}
