#pragma once

#include <QString>
#include <QStringList>

#include "school/Choice.h"

// Takes "--name VALUE" or "--name=VALUE" out of `args` ("--" ends the
// options); answers whether it was there. The last one given counts.
bool takeValueOption(QStringList& args, const QString& name, QString* value, bool* given, QString* error);
// Takes a flag "--name" out of `args`.
bool takeFlag(QStringList& args, const QString& name);

// Takes the options that choose children out of `args`: --pesel, --imie,
// --nazwisko (as search reads them), --szkola, --szkola-nr, --kod,
// --wojewodztwo, --od YYYY-MM-DD, --do YYYY-MM-DD. False with the reason in
// *error for a missing or malformed value.
bool takeChoiceOptions(QStringList& args, school::Choice* choice, QString* error);

// The usage text of those options.
inline constexpr const char* kChoiceUsage =
    "[--pesel TEXT] [--imie TEXT] [--nazwisko TEXT] [--szkola KIND] [--szkola-nr N] [--kod CODE] "
    "[--wojewodztwo PROVINCE] [--od YYYY-MM-DD] [--do YYYY-MM-DD]";
