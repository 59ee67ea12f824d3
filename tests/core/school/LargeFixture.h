#pragma once

#include <QString>
#include <QStringList>

// A database of 42,000 children, more than one statement binds values: 40,000
// go to "P" nr 1, 00-001, every 21st to "G" nr 2. A few are examined in each
// system (every 97th twice in hearing, every 89th in vision, every 83rd in
// speech), some with a finding and some with a code no table knows.
inline constexpr int kChildren = 42000;
bool inOtherSchool(int i);
// "L000042" for the 43rd child.
QString idOf(int i);
// The 40,000 children of "P" nr 1, from the last to the first.
QStringList selectedIds();
void writeLargeDatabase(const QString& path);
// Debian's SQLite binds up to 250,000 values in one statement; SQLite as its
// authors build it, and as Qt bundles it on Windows, 32,766. Every SQLite
// connection the test program opens gets that limit as the engine opens it;
// answers how many have been opened (and limited) since it was last asked.
int limitBoundValuesAsSQLiteDoes();
