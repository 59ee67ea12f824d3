#pragma once

#include <QStringList>

// First names and surnames of the synthetic children, many of them beginning
// with or holding Polish letters, so that person identifiers and searches meet
// characters outside ASCII.
namespace benchgen {

const QStringList& girlsNames();
const QStringList& boysNames();
// Surnames that have one form for both sexes.
const QStringList& commonSurnames();
// Surnames whose form follows the sex: the masculine form ends in "ski",
// "cki" or "dzki"; the feminine form is made by feminineSurname().
const QStringList& adjectiveSurnames();
QString feminineSurname(const QString& masculine);

}  // namespace benchgen
