#pragma once

#include <QString>

// The filter text of a person search from the three search texts as the
// edits hold them: the PESEL digits (wherever they stand among the mask's
// blanks), the first name and the surname, each a case-insensitive
// "begins with" condition, joined in that order. A PESEL text that is empty
// or all eleven blanks, and an empty name, add no condition; no condition at
// all gives the empty text, which lets every person through.
QString personSearchFilter(const QString& peselText, const QString& firstName, const QString& surname);

// A value in single quotes for a filter text, each quote in it written twice.
QString quotedFilterValue(const QString& value);
