#pragma once

#include <QString>

// The format code of a result line: its first two characters ("KS" hearing,
// "KW" vision, "KM" speech, or anything else), or "!ERROR!" when the line is
// shorter than two characters.
QString formatCode(const QString& line);
