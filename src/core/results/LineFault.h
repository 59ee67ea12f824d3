#pragma once

#include <QString>
#include <QStringView>

// What no result line may hold whatever its format: a NUL character (byte
// 0). No screening program writes one, a server's text column cannot take
// it, and SQLite's text functions, the searches and the report pages stop at
// it, so a result stored with one would read differently in every place. The
// three parsers refuse such a line; the import and `orbanta-cli parse` say
// why with this text.

// Whether the line holds a NUL character.
bool holdsNul(QStringView line);

// The reason a line is refused for its characters, in Polish; empty when
// nothing in it is refused so.
QString lineCharacterFault(QStringView line);
