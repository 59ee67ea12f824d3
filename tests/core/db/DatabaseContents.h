#pragma once

#include <QString>
#include <QStringList>

// What a database holds, as lines of text, to compare two databases: on a
// file or on the server, as the address says.

// Its tables and their columns with types, defaults and keys, its indexes
// and triggers (and on the server the triggers' functions and the constraints).
QStringList schemaOf(const QString& alias);

// Every row of every table, each value with its type, in a fixed order.
QStringList rowsOf(const QString& alias);
