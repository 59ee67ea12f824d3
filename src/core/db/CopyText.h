#pragma once

#include <QByteArray>
#include <QVariant>
#include <vector>

// Rows in the text form of the server's COPY: a line per row, its values
// apart by tabs, NULL as \N, and in a value the backslash, tab, line feed
// and carriage return written as \\, \t, \n and \r, so that no value can end
// its field or row. The text is UTF-8, the connection's encoding.
namespace copytext {
QByteArray rows(const std::vector<QVariantList>& rows);
}
