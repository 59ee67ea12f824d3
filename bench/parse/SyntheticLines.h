#pragma once

#include <QLocale>
#include <QStringList>

// Generated result lines for the benchmarks: well-formed lines of one format
// with varied identifiers, names (Polish letters among them), answers and
// entries. `decimalSeparator` is the one the hearing scores are written with.
QStringList syntheticAudimoLines(int count, QStringView decimalSeparator);
QStringList syntheticVisimoLines(int count);
QStringList syntheticFonimoLines(int count);
