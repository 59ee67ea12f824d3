#pragma once

#include <QString>

namespace reports {

// A file name made of `stem` that every system can store: the characters
// Windows forbids in a name (<>:"/\|?* and control characters) become '_',
// runs of spaces become one, dots and spaces at either end go, a name
// Windows keeps for a device (CON, NUL, COM1...) gets '_' after it, and the
// stem stays short enough for a path under the home folder. Polish letters
// stay. `fallback` stands in when nothing is left. No extension is added.
QString safeFileStem(const QString& stem, const QString& fallback);

// The name a single person's report is offered under, so that reports of
// different children, systems and days do not overwrite one another:
// "Nazwisko Imię Audimo 2005-03-01.pdf".
QString personReportFileName(const QString& surname, const QString& firstName, const QString& program,
                             const QString& day);

}  // namespace reports
