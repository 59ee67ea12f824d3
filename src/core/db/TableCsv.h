#pragma once

#include <QIODevice>

class TTable;

// Writes the rows a table object shows (within its filter and master range)
// as CSV in the format of exportCsv: byte order mark, a header of the
// table's fields, the rows in key order. Rows are read a page at a time and
// never held; the current row does not move. Throws DbError when the
// database fails; answers false when `out` refused to be written.
bool exportVisibleCsv(TTable& table, QIODevice& out);
