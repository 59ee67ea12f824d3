#pragma once

#include <QIODevice>

class KeysetPageReader;

// Writes the rows a reader lets through (within its filter and master range)
// as CSV in the format of exportCsv: byte order mark, a header of the
// table's fields, the rows in key order. Rows are read a page at a time and
// never held. Throws DbError when the
// database fails; answers false when `out` refused to be written.
bool exportVisibleCsv(KeysetPageReader& rows, QIODevice& out);
